// Must not compile: settings lies below ui.
#include "ui/MainForm.h"
