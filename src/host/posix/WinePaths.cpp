#include "host/posix/WinePaths.h"

#include <cctype>
#include <vector>

#include "settings/posix/SqliteHive.h"
#include "settings/Stores.h"

namespace orbitrove::host {

namespace stdfs = std::filesystem;

namespace {

// The component of folder whose name equals name without regard to case; name when none does.
std::string MatchInFolder(const stdfs::path& folder, const std::string& name) {
    std::error_code error;
    if (stdfs::exists(folder / name, error))
        return name;
    const std::string folded = settings::FoldCase(name);
    for (stdfs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (settings::FoldCase(candidate) == folded)
            return candidate;
    }
    return name;
}

bool IsWithin(const stdfs::path& path, const stdfs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())  // the trailing empty component of "/"
            continue;
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

std::size_t Depth(const stdfs::path& folder) {
    std::size_t depth = 0;
    for (const auto& part : folder)
        depth += !part.empty();
    return depth;
}

}  // namespace

std::optional<std::string> WindowsPathFor(const stdfs::path& prefix, const std::string& linuxPath) {
    std::error_code error;
    stdfs::path file = stdfs::weakly_canonical(stdfs::absolute(linuxPath), error);
    if (error)
        return std::nullopt;
    std::optional<char> bestLetter;
    stdfs::path bestRoot;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        stdfs::path root = stdfs::canonical(prefix / "dosdevices" / (std::string(1, letter) + ":"), error);
        if (error || !IsWithin(file, root))
            continue;
        if (!bestLetter || Depth(root) > Depth(bestRoot)) {
            bestLetter = letter;
            bestRoot = root;
        }
    }
    if (!bestLetter)
        return std::nullopt;
    std::string windows = std::string(1, static_cast<char>(*bestLetter - 'a' + 'A')) + ":";
    stdfs::path rest = file.lexically_relative(bestRoot);
    for (const auto& part : rest)
        if (!part.empty() && part != ".")
            windows += "\\" + part.string();
    if (windows.size() == 2)
        windows += "\\";
    return windows;
}

std::optional<std::string> LinuxPathFor(const stdfs::path& prefix, const std::string& windowsPath) {
    if (windowsPath.size() < 2 || windowsPath[1] != ':' || !std::isalpha(static_cast<unsigned char>(windowsPath[0])) ||
        (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/'))
        return std::nullopt;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    std::error_code error;
    stdfs::path folder = stdfs::canonical(prefix / "dosdevices" / (std::string(1, letter) + ":"), error);
    if (error)
        return std::nullopt;
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 2; i <= windowsPath.size(); ++i) {
        if (i == windowsPath.size() || windowsPath[i] == '\\' || windowsPath[i] == '/') {
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += windowsPath[i];
        }
    }
    for (const std::string& name : parts)
        folder /= MatchInFolder(folder, name);
    return folder.string();
}

std::string CaseMatchedPath(const std::string& linuxPath) {
    stdfs::path path(linuxPath);
    if (!path.has_parent_path() || !path.has_filename())
        return linuxPath;
    return (path.parent_path() / MatchInFolder(path.parent_path(), path.filename().string())).string();
}

}  // namespace orbitrove::host
