#pragma once
// Paths are formed as directory, separator, file name, with the platform's separator.
#include <string>

namespace orbitrove::fs {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The file-system root is the one directory kept with its separator ("/"): it gets no second one.
inline std::string JoinPath(const std::string& directory, const std::string& fileName) {
    if (!directory.empty() && directory.back() == kPathSeparator)
        return directory + fileName;
    return directory + kPathSeparator + fileName;
}

// The folder part of a path: "." for a bare name, the root kept as the root.
inline std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of(kPathSeparator == '/' ? "/" : "/\\");
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace orbitrove::fs
