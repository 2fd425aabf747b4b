// orbitrove-update registers into SkyMap Pro's Wine prefix as the applet does: a prefix of plain
// registry files (no wineserver, so the files are SkyMap Pro's registry), the catalogue path
// written as the Windows path Wine maps to the file.
#include "UpdaterFixture.h"

#include <sstream>

#include "update/cli/HostBackend.h"

namespace orbitrove::update::testing {
namespace wine_prefix_test {

const std::string kUserReg =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
    "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\AltAzGrid] 1797406331\n\n"
    "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\Asteroid] 1797406331\n\n"
    "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\Comet] 1797406331\n\n"
    "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\EarthSat] 1797406331\n\n";

class UpdaterWinePrefix : public UpdaterFixture {
protected:
    stdfs::path makePrefix() {
        const stdfs::path prefix = store_.dir() / "prefix";
        stdfs::create_directories(prefix / "dosdevices");
        stdfs::create_symlink("/", prefix / "dosdevices" / "z:");
        WriteFile(prefix / "user.reg", kUserReg);
        WriteFile(prefix / "system.reg", "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n");
        return prefix;
    }
};

TEST_F(UpdaterWinePrefix, SatelliteIsRegisteredAsTheWindowsPathOfTheFile) {
    const stdfs::path prefix = makePrefix();
    std::ostringstream note;
    std::string reason;
    ASSERT_TRUE(cli::ChooseHostSettings(prefix.string(), store_.locations(), note, reason)) << reason;
    EXPECT_EQ(note.str(), "");

    WriteFile(https_->folder() / "visual.tle", ElementSets(2000));
    https_->setRoutes(R"({"/tle": {"file": "visual.tle"}})");
    setSource(catalog::Kind::Satellite, https_->url("/tle"));
    const RunResult result = run({"satellite"});
    ASSERT_EQ(result.status, 0) << result.err;

    // Wine's file format doubles each backslash of the value.
    std::string windowsPath = "Z:" + (downloads_ / "satellite.tle").string();
    std::string escaped;
    for (char c : windowsPath)
        escaped += c == '/' ? std::string("\\\\") : std::string(1, c);
    EXPECT_NE(ReadFile(prefix / "user.reg").find("\"TLEFile\"=\"" + escaped + "\""), std::string::npos)
        << ReadFile(prefix / "user.reg");
    // Orbitrove's own settings stay in its own store.
    EXPECT_EQ(ReadFile(prefix / "user.reg").find("Vantrell"), std::string::npos);
}

TEST_F(UpdaterWinePrefix, FailedRegistrationSaysTheNewFileIsInPlace) {
    const stdfs::path prefix = makePrefix();
    // SkyMap Pro's satellite key missing: the registration's write fails.
    std::string userReg = kUserReg;
    const std::string satellites = "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\EarthSat] 1797406331\n\n";
    userReg.erase(userReg.find(satellites), satellites.size());
    WriteFile(prefix / "user.reg", userReg);
    std::ostringstream note;
    std::string reason;
    ASSERT_TRUE(cli::ChooseHostSettings(prefix.string(), store_.locations(), note, reason)) << reason;

    const std::string catalogue = ElementSets(2000);
    WriteFile(https_->folder() / "visual.tle", catalogue);
    https_->setRoutes(R"({"/tle": {"file": "visual.tle"}})");
    setSource(catalog::Kind::Satellite, https_->url("/tle"));
    const RunResult result = run({"satellite"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.find("old file kept"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("satellite.tle: failed (" + https_->url("/tle") + "): the new file is in place"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("SkyMap Pro v9\\EarthSat does not exist"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(downloads_ / "satellite.tle"), catalogue);
}

TEST_F(UpdaterWinePrefix, NamedPrefixWithoutSkymapProIsMentionedAndTheOwnStoreUsed) {
    const stdfs::path empty = store_.dir() / "empty-prefix";
    stdfs::create_directories(empty);
    std::ostringstream note;
    std::string reason;
    ASSERT_TRUE(cli::ChooseHostSettings(empty.string(), store_.locations(), note, reason)) << reason;
    EXPECT_NE(note.str().find("holds no SkyMap Pro settings"), std::string::npos) << note.str();
}

}  // namespace wine_prefix_test
}  // namespace orbitrove::update::testing
