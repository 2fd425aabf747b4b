// A copy is written like any other file: staged beside its destination, then renamed over it.
#include <filesystem>
#include <fstream>
#include <vector>

#include "fs/Files.h"
#include "fs/StagingFile.h"

namespace orbitrove::fs {

namespace {

// Paths are UTF-8 on every platform; on Windows a narrow path would be read in the ANSI code page.
std::filesystem::path Utf8Path(const std::string& path) { return std::u8string(path.begin(), path.end()); }

}  // namespace

bool CopyFileReplacing(const std::string& from, const std::string& to) noexcept {
    try {
        std::ifstream in(Utf8Path(from), std::ios::binary);
        if (!in)
            return false;
        const std::filesystem::path target = Utf8Path(to);
        const std::u8string folder = target.has_parent_path() ? target.parent_path().u8string() : u8".";
        const std::u8string name = target.filename().u8string();
        StagingFile copy = StagingFile::NewBeside(std::string(folder.begin(), folder.end()),
                                                  std::string(name.begin(), name.end()));
        std::vector<char> buffer(1 << 16);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            copy.write(buffer.data(), static_cast<std::size_t>(in.gcount()));
        }
        if (in.bad())
            return false;
        copy.commitTo(to);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace orbitrove::fs
