// First start of an installed applet: the shipped defaults fill in what is missing, keep what is
// there, and never write a store that already has every value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DefaultsProvisioning.h"
#include "TempStore.h"

namespace orbitrove::regtool {
namespace defaults_provisioning_test {

using settings::RootKey;

const char* const kDefaults =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Vantrell\\Orbitrove\\CometURL]\r\n"
    "\"current\"=\"http://comets.test/soft.txt\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Vantrell\\Orbitrove\\FC]\r\n"
    "\"tc\"=dword:00ff0000\r\n";

class FirstStart : public ::testing::Test {
protected:
    // An install under the scratch folder: <prefix>/bin beside <prefix>/share/orbitrove.
    std::filesystem::path Install(const std::string& text) {
        std::filesystem::path file = InstalledDefaultsFile(store_.dir() / "prefix" / "bin");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    Provisioning Provision(const std::filesystem::path& file) {
        return ProvisionMissingDefaults(file, errors_, store_.locations());
    }
    void MakeUserStoreReadOnly() { store_.locations().currentUserReadOnly = true; }

    testing::TempStore store_;
    std::ostringstream errors_;
};

TEST_F(FirstStart, EmptyStoreGetsTheInstalledDefaults) {
    EXPECT_EQ(Provision(Install(kDefaults)), Provisioning::Imported);
    EXPECT_EQ(store_.string("Software\\Vantrell\\Orbitrove\\CometURL", "current"), "http://comets.test/soft.txt");
    EXPECT_EQ(store_.dword("Software\\Vantrell\\Orbitrove\\FC", "tc"), 16711680u);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(FirstStart, MissingValuesAreAddedAndPresentOnesKept) {
    store_.setString("Software\\Vantrell\\Orbitrove\\CometURL", "current", "http://mine.test/comets.txt");
    EXPECT_EQ(Provision(Install(kDefaults)), Provisioning::Imported);
    EXPECT_EQ(store_.string("Software\\Vantrell\\Orbitrove\\CometURL", "current"), "http://mine.test/comets.txt");
    EXPECT_EQ(store_.dword("Software\\Vantrell\\Orbitrove\\FC", "tc"), 16711680u);
}

TEST_F(FirstStart, CompleteStoreIsNotWrittenEvenWhenReadOnly) {
    store_.setString("Software\\Vantrell\\Orbitrove\\CometURL", "current", "http://mine.test/comets.txt");
    store_.setDword("Software\\Vantrell\\Orbitrove\\FC", "tc", 255);
    MakeUserStoreReadOnly();
    EXPECT_EQ(Provision(Install(kDefaults)), Provisioning::Complete);
    EXPECT_EQ(errors_.str(), "");
    EXPECT_EQ(store_.dword("Software\\Vantrell\\Orbitrove\\FC", "tc"), 255u);
}

TEST_F(FirstStart, BuildTreeWithoutInstalledFileDoesNothing) {
    EXPECT_EQ(Provision(InstalledDefaultsFile(store_.dir() / "build")), Provisioning::NoDefaultsFile);
    EXPECT_FALSE(store_.keyExists("Software\\Vantrell"));
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(FirstStart, FailuresAreReportedAndWriteNothing) {
    // A damaged file: the import names the line, and nothing of the file is applied.
    EXPECT_EQ(Provision(Install(std::string(kDefaults) + "\"st\"=dword:zz\r\n")), Provisioning::Failed);
    EXPECT_NE(errors_.str().find("line 8"), std::string::npos) << errors_.str();
    EXPECT_FALSE(store_.keyExists("Software\\Vantrell"));

    // A store the user may not write, with values missing.
    errors_.str("");
    MakeUserStoreReadOnly();
    EXPECT_EQ(Provision(Install(kDefaults)), Provisioning::Failed);
    EXPECT_NE(errors_.str().find("Access is denied"), std::string::npos) << errors_.str();
}

}  // namespace defaults_provisioning_test
}  // namespace orbitrove::regtool
