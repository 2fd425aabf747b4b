#pragma once
// Unpacks every entry of an archive under its bare file name into a directory.
#include <string>

#include "ports/Dialogs.h"

namespace orbitrove::download {

// Replaces files of the same name; skips directory entries, links and names that are empty,
// "." or "..". Each entry goes to a temporary file first and is renamed over its target when
// complete. Reports its own failures in error boxes and returns normally.
void ExtractArchive(const std::string& archivePath, const std::string& baseDirectory, ports::Dialogs& dialogs);

}  // namespace orbitrove::download
