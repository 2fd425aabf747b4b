// Must not compile: host lies below download.
#include "download/DownloadSession.h"
