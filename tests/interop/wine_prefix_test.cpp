// SkyMap Pro in a real Wine prefix: the applet's start-up detection and registration find it
// through the prefix's registry and register catalogue paths as Windows paths that Wine maps
// back to the files, with and without a wineserver running during the writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tools/RegToolHarness.h"
#include "RecordingDialogs.h"
#include "host/CatalogueRegistration.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "settings/posix/WinePrefix.h"
#include "settings/posix/WineServer.h"

namespace orbitrove::testing {
namespace wine_prefix_test {

namespace stdfs = std::filesystem;
using settings::RootKey;

const std::string kVersion = "SkyMap Pro v9";
const std::string kProgram = "C:\\Program Files\\SkyMap Pro 9\\SkyMap32.exe";

class WinePrefixInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (RunProcess({"wine", "--version"}, {}, std::chrono::seconds(60)).exitCode != 0) {
            skipReason_ = "Wine is not installed (no working `wine` on PATH): install Debian's wine package";
            return;
        }
        std::string pattern = (stdfs::temp_directory_path() / "orbitrove-wineprefix-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir_ = pattern;
        // The applet's own calls of wine inherit these: no debug output, no install dialogs.
        ::setenv("WINEDEBUG", "-all", 1);
        ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        ::setenv("DISPLAY", "", 1);

        // SkyMap Pro as its installer leaves it; the first call creates the prefix, which takes a while.
        std::vector<std::vector<std::string>> setup;
        for (const char* sub : {host::kAltAzGridKey, host::kCometKey, host::kAsteroidKey, host::kEarthSatKey})
            setup.push_back({"reg", "add", "HKCU\\" + host::HostKey(kVersion, sub), "/f"});
        setup.push_back({"reg", "add", std::string("HKLM\\") + host::kAppPathsKey, "/ve", "/d", kProgram, "/f"});
        for (const auto& args : setup) {
            auto result = wine(args);
            if (result.exitCode != 0) {
                prefixProblem_ = "wine " + args[1] + " " + args[2] + " failed: " + result.out + result.err;
                return;
            }
        }
        stdfs::create_directories(prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "Data");
        // The writes of the first test find no wineserver.
        EndWineServer();
        prefixReady_ = true;
    }

    // Ends the prefix's wineserver (which saves its registry to the files) and waits until it
    // is gone.
    static void EndWineServer() {
        RunProcess({"wineserver", "-k"}, environment(), std::chrono::seconds(60));
        RunProcess({"wineserver", "-w"}, environment(), std::chrono::seconds(60));
    }

    static void TearDownTestSuite() {
        if (dir_.empty())
            return;
        // Gone before its folder: a server left behind would serve the next prefix that gets the
        // folder's inode (Wine finds a prefix's server by device and inode), and fail it.
        EndWineServer();
        std::error_code ignored;
        stdfs::remove_all(dir_, ignored);
    }

    void SetUp() override {
        if (!skipReason_.empty())
            GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(prefixReady_) << prefixProblem_;
        store_.locations().winePrefix = prefix();
    }

    static stdfs::path prefix() { return dir_ / "prefix"; }

    static Environment environment() { return {{"WINEPREFIX", prefix().string()}}; }

    static ProcessResult wine(std::vector<std::string> args) {
        args.insert(args.begin(), "wine");
        return RunProcess(args, environment(), std::chrono::seconds(300));
    }

    // The value as `wine reg query` prints it: "    NAME    REG_SZ    DATA".
    static std::string queried(const std::string& key, const std::string& name) {
        auto result = wine({"reg", "query", "HKCU\\" + key, "/v", name});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        const std::string marker = "REG_SZ    ";
        auto at = result.out.find(marker);
        if (at == std::string::npos)
            return "(missing) " + result.out;
        auto end = result.out.find_first_of("\r\n", at);
        return result.out.substr(at + marker.size(), end - at - marker.size());
    }

    static std::string unixPathOf(const std::string& windowsPath) {
        auto result = wine({"winepath", "-u", windowsPath});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::string out = result.out;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    // Start-up as the window runs it, then the asteroid CHANGE with MPCORB.DAT chosen; the
    // downloads' files are put where they would be.
    void startAndRegister(const stdfs::path& downloads) {
        stdfs::create_directories(downloads);
        store_.setString(settings::keys::kPath, settings::values::kSetPath, downloads.string());
        store_.setString(settings::keys::kAst, settings::values::kAsteroidType, "SkyMap.cat");
        RecordingDialogs dialogs;
        const std::string version = host::CheckSkymapVersion(store_.locations(), dialogs);
        ASSERT_EQ(version, kVersion);
        std::string dataDirectory;
        host::CheckSkymapInstallPath(store_.locations(), dataDirectory, downloads.string(), dialogs);
        EXPECT_EQ(stdfs::path(dataDirectory), prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "Data");
        host::CatalogueRegistration registration(store_.locations(), version, dialogs);
        registration.registerDownloadDirectory();
        registration.asteroidTypeChosen("MPCORB.DAT", downloads.string());
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.texts().front();
        for (const stdfs::path& file : {downloads / "comet.cat", downloads / "satellite.tle",
                                     stdfs::path(dataDirectory) / "MPCORB.DAT"})
            WriteBytes(file, "catalogue\n");
    }

    // Wine shows each registered value as a Windows path that leads back to the file.
    void expectRegistered(const stdfs::path& downloads, const std::string& downloadsWindows) {
        const stdfs::path data = prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "Data";
        struct Expected {
            std::string key, name, windows;
            stdfs::path file;
        };
        for (const auto& e : std::vector<Expected>{
                 {host::HostKey(kVersion, host::kCometKey), host::kCatalogValue, downloadsWindows + "\\comet.cat",
                  downloads / "comet.cat"},
                 {host::HostKey(kVersion, host::kEarthSatKey), host::kTleFileValue,
                  downloadsWindows + "\\satellite.tle", downloads / "satellite.tle"},
                 {host::HostKey(kVersion, host::kAsteroidKey), host::kCatalogValue,
                  "C:\\Program Files\\SkyMap Pro 9\\Data\\MPCORB.DAT", data / "MPCORB.DAT"},
             }) {
            SCOPED_TRACE(e.key);
            const std::string stored = queried(e.key, e.name);
            EXPECT_EQ(stored, e.windows);
            EXPECT_EQ(stdfs::canonical(unixPathOf(stored)), stdfs::canonical(e.file));
        }
    }

    // Z: is the root: a download folder outside drive_c is reached through it.
    static std::string onZ(const stdfs::path& path) {
        std::string windows = "Z:" + path.string();
        for (char& c : windows)
            if (c == '/')
                c = '\\';
        return windows;
    }

    TempStore store_;

    static inline stdfs::path dir_;
    static inline std::string skipReason_;
    static inline bool prefixReady_ = false;
    static inline std::string prefixProblem_;
};

TEST_F(WinePrefixInterop, StartUpFindsSkymapAndRegistersWindowsPathsWithoutWineRunning) {
    EXPECT_EQ(settings::SelectWinePrefix(prefix().string()), prefix());
    ASSERT_FALSE(settings::WineServerRunning(prefix())) << "the registry files are written directly";
    const stdfs::path downloads = stdfs::canonical(dir_) / "My Catalogues";
    startAndRegister(downloads);
    // Orbitrove's own settings stayed in its store.
    EXPECT_EQ(wine({"reg", "query", std::string("HKCU\\") + settings::keys::kPath}).exitCode, 1);
    expectRegistered(downloads, onZ(downloads));
}

TEST_F(WinePrefixInterop, WritesReachARunningWineserverAndSurviveItsEnd) {
    // Inside drive_c this time, so the values differ from the first test's and name C:.
    const stdfs::path downloads = prefix() / "drive_c" / "catalogues";
    // The first test's queries left a wineserver that ends on its own soon: one that stays is wanted.
    EndWineServer();
    auto started = RunProcess({"wineserver", "-p"}, environment(), std::chrono::seconds(60));
    ASSERT_EQ(started.exitCode, 0) << started.err;
    ASSERT_TRUE(settings::WineServerRunning(prefix()));
    startAndRegister(downloads);
    ASSERT_TRUE(settings::WineServerRunning(prefix())) << "the writes went to a wineserver that ran throughout";
    expectRegistered(downloads, "C:\\catalogues");

    // Ending the wineserver makes it save its registry: the values were its own, not
    // overwritten by its save.
    EndWineServer();
    expectRegistered(downloads, "C:\\catalogues");
}

}  // namespace wine_prefix_test
}  // namespace orbitrove::testing
