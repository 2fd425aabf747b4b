#pragma once
// Whole files as strings, for arranging what the code under test reads and checking what it wrote.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orbitrove::testing {

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with bytes; its folder must exist.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace orbitrove::testing
