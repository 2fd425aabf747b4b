// Linux mounts a floppy disk at /media/floppy.
#include "download/FloppyDrive.h"

namespace orbitrove::download {

std::string FloppyDriveRoot() { return "/media/floppy"; }

}  // namespace orbitrove::download
