#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "validate/Validate.h"
#include "../validate/Fixtures.h"

namespace {

using namespace orbitrove::validate;
using namespace orbitrove::validate::fixtures;

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Catalogue folders under a user's profile carry the user's name, often not in the ANSI code
// page; and the check must see the bytes as they are (no "\r\n" folding, no end at a Ctrl-Z).
TEST(ValidateFileOnWindows, ReadsAUtf8PathInBinary) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / u8"Kometen Ångström 彗星";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "visual.tle";
    std::ofstream(path, std::ios::binary) << kIssName << "\r\n" << kIss1 << "\r\n" << kIss2 << "\r\n"
                                          << kIssName << "\r\n" << kIss1 << "\r\n" << kIss2 << "\r\n";
    const Outcome read = ValidateFile(Format::Tle, Utf8(path));
    EXPECT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(read.records, 2u);

    // Read in text mode the file would end at the Ctrl-Z, and the check would never see it.
    const std::filesystem::path stopped = dir / "stopped.tle";
    std::ofstream(stopped, std::ios::binary) << "ISS \x1a (ZARYA)\r\n" << kIss1 << "\r\n" << kIss2 << "\r\n";
    const Outcome binary = ValidateFile(Format::Tle, Utf8(stopped));
    EXPECT_FALSE(binary.ok);
    EXPECT_NE(binary.reason.find("0x1a"), std::string::npos) << binary.reason;
    std::filesystem::remove_all(dir);
}

}  // namespace
