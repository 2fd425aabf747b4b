// Drive A, where a floppy disk has always been on Windows.
#include "download/FloppyDrive.h"

namespace orbitrove::download {

std::string FloppyDriveRoot() { return "a:\\"; }

}  // namespace orbitrove::download
