#pragma once
// Paths are formed as directory, separator, file name, with the platform's separator.
#include <string>

namespace orbitrove::settings {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline std::string JoinPath(const std::string& directory, const std::string& fileName) {
    return directory + kPathSeparator + fileName;
}

}  // namespace orbitrove::settings
