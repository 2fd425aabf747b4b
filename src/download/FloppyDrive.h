#pragma once
// Where the floppy copies go: the root of the system's floppy drive.
#include <string>

namespace orbitrove::download {

// Windows: drive A ("a:\"); Linux: the usual mount point of a floppy drive.
std::string FloppyDriveRoot();

}  // namespace orbitrove::download
