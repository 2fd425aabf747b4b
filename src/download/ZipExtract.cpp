#include "download/ZipExtract.h"

namespace orbitrove::download {
// Placeholder until extraction lands.
void ExtractArchive(const std::string&, const std::string&, ports::Dialogs&) {}
}  // namespace orbitrove::download
