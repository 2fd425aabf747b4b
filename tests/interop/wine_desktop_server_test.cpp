// SkyMap Pro's prefix with a wineserver started as a desktop session starts one: with
// /run/user/UID there (every login under systemd-logind), Debian's Wine keeps the server's
// socket folder and lock in /run/user/UID/wine. Registrations made meanwhile, by the library the
// applet and the updater share and by orbitrove-reg, must go to the wineserver and outlive its
// end; a stopped wineserver must not hold a registration for ever.
//
// Where the machine has no /run/user/UID, the test makes one in a mount namespace of its own (as
// root), so the system's /run stays as it was; elsewhere it is skipped with the reason.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tools/RegToolHarness.h"
#include "host/SkymapHost.h"
#include "settings/Registry.h"
#include "settings/posix/WineHive.h"
#include "settings/posix/WinePrefix.h"
#include "settings/posix/WineServer.h"

namespace orbitrove::testing {
namespace wine_desktop_server_test {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

const std::string kVersion = "SkyMap Pro v9";

// /run/user/UID as a login makes it; empty when it is there, else why it cannot be.
std::string MakeRuntimeFolder(const stdfs::path& runtime) {
    std::error_code ignored;
    if (stdfs::is_directory(runtime, ignored))
        return {};
    if (::geteuid() != 0)
        return runtime.string() + " is missing and only root may make one in a mount namespace of its own";
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("cannot make a mount namespace: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", runtime.parent_path().c_str(), "tmpfs", 0, "mode=755") != 0)
        return std::string("cannot mount a tmpfs on ") + runtime.parent_path().string() + ": " + std::strerror(errno);
    if (::mkdir(runtime.c_str(), 0700) != 0)
        return std::string("cannot make ") + runtime.string() + ": " + std::strerror(errno);
    return {};
}

class WineDesktopServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (RunProcess({"wine", "--version"}, {}, 60s).exitCode != 0) {
            skipReason_ = "Wine is not installed (no working `wine` on PATH): install Debian's wine package";
            return;
        }
        runtime_ = stdfs::path("/run/user") / std::to_string(::getuid());
        skipReason_ = MakeRuntimeFolder(runtime_);
        if (!skipReason_.empty())
            return;
        std::string pattern = (stdfs::temp_directory_path() / "orbitrove-desktopwine-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        ::setenv("WINEDEBUG", "-all", 1);
        ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        ::setenv("DISPLAY", "", 1);
        for (const char* sub : {host::kAltAzGridKey, host::kCometKey, host::kEarthSatKey}) {
            const auto made = wine({"reg", "add", "HKCU\\" + host::HostKey(kVersion, sub), "/f"});
            if (made.exitCode != 0) {
                prefixProblem_ = "wine reg add failed: " + made.out + made.err;
                return;
            }
        }
        stopServer();
        prefixReady_ = true;
    }

    static void TearDownTestSuite() {
        if (dir_.empty())
            return;
        stopServer();
        std::error_code ignored;
        stdfs::remove_all(dir_, ignored);
    }

    void SetUp() override {
        if (!skipReason_.empty())
            GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(prefixReady_) << prefixProblem_;
        // A server that stays until it is told to end, as a running SkyMap Pro keeps one. One
        // asked to start while the last one is still on its way out may give way to it: asked again.
        std::string said;
        for (int attempt = 0; attempt < 3 && serverProcess() <= 0; ++attempt) {
            const auto started = RunProcess({"wineserver", "-p"}, environment(), 60s);
            said += started.out + started.err;
            for (const auto end = std::chrono::steady_clock::now() + 10s;
                 serverProcess() <= 0 && std::chrono::steady_clock::now() < end;)
                std::this_thread::sleep_for(50ms);
        }
        // The starter seen before the server it forks: the server itself is waited for too.
        pid_t server = -1;
        for (const auto end = std::chrono::steady_clock::now() + 10s;
             (server = serverProcess()) <= 0 && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(50ms);
        ASSERT_GT(server, 0) << "no wineserver started for " << prefix() << ": " << said;
    }
    void TearDown() override { stopServer(); }

    static stdfs::path prefix() { return dir_ / "prefix"; }
    static Environment environment() { return {{"WINEPREFIX", prefix().string()}}; }
    static ProcessResult wine(std::vector<std::string> args) {
        args.insert(args.begin(), "wine");
        return RunProcess(args, environment(), 300s);
    }
    // Ends the wineserver, which saves its registry into the files first. `wineserver -w` may
    // return while the server is still on its way out, and a server started then would give way
    // to it: its lock is watched until it is free (Wine offers no event for that).
    static void stopServer() {
        RunProcess({"wineserver", "-k"}, environment(), 60s);
        RunProcess({"wineserver", "-w"}, environment(), 60s);
        for (const auto end = std::chrono::steady_clock::now() + 60s;
             settings::WineServerRunning(prefix()) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(50ms);
    }
    static std::string queried(const std::string& key, const std::string& name) {
        const auto result = wine({"reg", "query", "HKCU\\" + key, "/v", name});
        const auto at = result.out.find("REG_SZ    ");
        if (result.exitCode != 0 || at == std::string::npos)
            return "(missing) " + result.out + result.err;
        return result.out.substr(at + 10, result.out.find_first_of("\r\n", at) - at - 10);
    }
    // The wineserver's process: the one of ours working in the prefix's socket folder.
    static pid_t serverProcess() {
        const std::string name = settings::WineServerFolderName(prefix());
        DIR* processes = ::opendir("/proc");
        pid_t found = -1;
        while (const dirent* entry = processes ? ::readdir(processes) : nullptr) {
            std::error_code error;
            const stdfs::path cwd = stdfs::read_symlink(stdfs::path("/proc") / entry->d_name / "cwd", error);
            std::string comm;
            if (!error && cwd.filename() == name) {
                std::ifstream(stdfs::path("/proc") / entry->d_name / "comm") >> comm;
                if (comm.rfind("wineserver", 0) == 0)
                    found = std::atoi(entry->d_name);
            }
        }
        if (processes)
            ::closedir(processes);
        return found;
    }

    static inline stdfs::path dir_, runtime_;
    static inline std::string skipReason_, prefixProblem_;
    static inline bool prefixReady_ = false;
};

TEST_F(WineDesktopServer, RegistrationsReachAServerInRunUserAndOutliveItsEnd) {
    EXPECT_TRUE(stdfs::exists(runtime_ / "wine" / settings::WineServerFolderName(prefix()) / "lock"))
        << "this Wine keeps its wineserver elsewhere; the test shows less than it means to";
    ASSERT_TRUE(settings::WineServerRunning(prefix()));

    // As the applet and the updater register: through the registry on the prefix.
    settings::StoreLocations locations = settings::StoreLocations::fromEnvironment();
    locations.currentUser = dir_ / "own" / "HKEY_CURRENT_USER.db";
    locations.localMachine = dir_ / "own" / "HKEY_LOCAL_MACHINE.db";
    locations.winePrefix = prefix();
    const std::string comet = host::HostKey(kVersion, host::kCometKey);
    {
        settings::Registry registry(locations);
        ASSERT_TRUE(registry.openKey(comet, false));
        registry.writeString(host::kCatalogValue, "C:\\catalogues\\comet.cat");
    }
    // And as orbitrove-reg does.
    const std::string earthSat = host::HostKey(kVersion, host::kEarthSatKey);
    const auto added = RunProcess({ORBITROVE_REG_TOOL, "--wine-prefix", prefix().string(), "add", "HKCU\\" + earthSat,
                                   "/v", host::kTleFileValue, "/d", "C:\\catalogues\\satellite.tle", "/f"},
                                  {{"XDG_CONFIG_HOME", (dir_ / "config").string()}}, 300s);
    ASSERT_EQ(added.exitCode, 0) << added.out << added.err;

    ASSERT_TRUE(settings::WineServerRunning(prefix())) << "the server ran throughout";
    stopServer();
    EXPECT_EQ(queried(comet, host::kCatalogValue), "C:\\catalogues\\comet.cat");
    EXPECT_EQ(queried(earthSat, host::kTleFileValue), "C:\\catalogues\\satellite.tle");
}

TEST_F(WineDesktopServer, AStoppedServerEndsTheCallAtItsDeadline) {
    const pid_t server = serverProcess();
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    settings::WineCalls calls;
    calls.deadline = 5s;
    settings::WineHive hive(prefix(), settings::RootKey::CurrentUser, settings::kWineUserScope, calls);
    try {
        hive.value(host::HostKey(kVersion, host::kCometKey), host::kCatalogValue);
        ADD_FAILURE() << "read a registry that a stopped wineserver holds";
    } catch (const settings::HiveError& error) {
        EXPECT_NE(std::string(error.what()).find("wine reg export HKEY_CURRENT_USER\\Software\\SkyMap Software did not "
                                                 "finish within 5 s (the prefix's wineserver may be stopped"),
                  std::string::npos)
            << error.what();
    }
    ::kill(server, SIGCONT);
}

}  // namespace wine_desktop_server_test
}  // namespace orbitrove::testing
