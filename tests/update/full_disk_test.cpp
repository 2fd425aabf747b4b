// A disk that fills up mid-transfer: the program, run in a mount namespace of its own with
// a tiny tmpfs as the download directory, keeps the old catalogue and leaves nothing behind.
#include "UpdaterFixture.h"

#include <cstdio>

namespace orbitrove::update::testing {
namespace full_disk_test {

// This file's runs of the updater, as a suite of their own.
using FullDiskRun = UpdaterFixture;

std::string Capture(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    status = pipe ? ::pclose(pipe) : -1;
    return output;
}

TEST_F(FullDiskRun, FullDiskKeepsTheOldFile) {
    int probe = 0;
    Capture("unshare -r -m true 2>/dev/null", probe);
    if (probe != 0)
        GTEST_SKIP() << "no user and mount namespaces here (unshare -r -m)";

    WriteFile(https_->folder() / "big", std::string(1 << 20, 'c'));
    https_->setRoutes(R"({"/c": {"file": "big"}})");
    setSource(catalog::Kind::Comet, https_->url("/c"));
    // The store must be where the program looks: under XDG_CONFIG_HOME.
    const stdfs::path config = store_.dir() / "config";
    stdfs::create_directories(config / "orbitrove" / "registry");
    stdfs::copy_file(store_.locations().currentUser, config / "orbitrove" / "registry" / "HKEY_CURRENT_USER.db");

    const std::string d = "'" + downloads_.string() + "'";
    const stdfs::path script = store_.dir() / "full-disk.sh";
    WriteFile(script, "mount -t tmpfs -o size=64k tmpfs " + d + " || exit 9\n"
                      "printf 'old comets' > " + d + "/comet.cat\n"
                      "'" ORBITROVE_UPDATE_TOOL "' comet --json --ca-file '" + certificates_.caFile.string() + "'\n"
                      "echo \"status $?\"\n"
                      "cat " + d + "/comet.cat; echo; ls -A " + d + "\n");
    int status = 0;
    const std::string output = Capture("XDG_CONFIG_HOME='" + config.string() + "' XDG_CONFIG_DIRS='" +
                                           (store_.dir() / "xdg").string() + "' unshare -r -m sh '" +
                                           script.string() + "' 2>&1",
                                       status);
    EXPECT_NE(output.find("\"outcome\":\"failed\""), std::string::npos) << output;
    EXPECT_NE(output.find("No space left on device"), std::string::npos) << output;
    EXPECT_NE(output.find("status 1\nold comets\ncomet.cat\n"), std::string::npos) << output;
}

}  // namespace full_disk_test
}  // namespace orbitrove::update::testing
