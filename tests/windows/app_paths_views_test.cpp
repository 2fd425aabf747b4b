// SkyMap Pro's App Paths entry as its installers leave it: SkyMap32.exe is a 32-bit program, so
// its installer writes the entry in the 32-bit registry view (Wow6432Node); a 64-bit installer
// would write the 64-bit view. The entries are written with Wine's own reg.exe, /reg:32 and
// /reg:64, and read back as the applet (full access) and the updater (read access) find them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "host/SkymapHost.h"

namespace {

namespace stdfs = std::filesystem;
using orbitrove::settings::Registry;
using orbitrove::testing::RecordingDialogs;
using orbitrove::testing::TempStore;

// Wine links the 32-bit view's App Paths key to the 64-bit one, where 64-bit Windows keeps two
// keys apart: the link is removed once, so that this prefix's views are apart too.
void SeparateAppPathsViews() {
    static bool separated = false;
    if (separated)
        return;
    HKEY link = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                                      REG_OPTION_OPEN_LINK, DELETE | KEY_WOW64_64KEY, &link);
    if (opened == ERROR_SUCCESS) {
        const LONG deleted = RegDeleteKeyW(link, L"");
        RegCloseKey(link);
        ASSERT_EQ(deleted, ERROR_SUCCESS);
    } else {
        ASSERT_EQ(opened, ERROR_FILE_NOT_FOUND);
    }
    separated = true;
}

// Writes the entry's default value in one view, as an installer would.
void AddAppPaths(const std::string& view, const stdfs::path& program) {
    ASSERT_NO_FATAL_FAILURE(SeparateAppPathsViews());
    const std::string command = std::string("reg add \"HKLM\\") + orbitrove::host::kAppPathsKey + "\" /ve /d \"" +
                                program.string() + "\" /f /reg:" + view + " >NUL 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(AppPathsViews, ThirtyTwoBitViewFirstThenSixtyFourBit) {
    const struct {
        const char* name;
        bool in32;
        bool in64;
        const char* found;  // the program folder whose Data directory is found; nullptr: the download path
    } cases[] = {
        {"32-bit view only", true, false, "skymap32"},
        {"64-bit view only", false, true, "skymap64"},
        {"both views", true, true, "skymap32"},
        {"neither", false, false, nullptr},
    };
    for (const auto& c : cases) {
        for (Registry::Access access : {Registry::Access::Full, Registry::Access::Read}) {
            SCOPED_TRACE(std::string(c.name) + (access == Registry::Access::Full ? ", applet" : ", updater"));
            TempStore store;
            for (const char* folder : {"skymap32", "skymap64"})
                stdfs::create_directories(store.dir() / folder / "Data");
            if (c.in32)
                AddAppPaths("32", store.dir() / "skymap32" / "SkyMap32.exe");
            if (c.in64)
                AddAppPaths("64", store.dir() / "skymap64" / "SkyMap32.exe");

            const std::string downloadPath = (store.dir() / "download").string();
            std::string dir = "unchanged";
            RecordingDialogs dialogs;
            orbitrove::host::CheckSkymapInstallPath(store.locations(), dir, downloadPath, dialogs, access);
            EXPECT_EQ(dir, c.found ? (store.dir() / c.found / "Data").string() : downloadPath);
            EXPECT_TRUE(dialogs.shown.empty());
        }
    }
}

// A user who may not write HKEY_LOCAL_MACHINE: the applet's full-access open fails and it falls
// back to the download path silently; the updater, which only reads, still finds the entry.
TEST(AppPathsViews, MachineStoreReadOnlyForThisUser) {
    TempStore store;
    stdfs::create_directories(store.dir() / "skymap" / "Data");
    AddAppPaths("32", store.dir() / "skymap" / "SkyMap32.exe");
    store.locations().localMachineReadOnly = true;
    const std::string downloadPath = (store.dir() / "download").string();
    for (Registry::Access access : {Registry::Access::Full, Registry::Access::Read}) {
        std::string dir;
        RecordingDialogs dialogs;
        orbitrove::host::CheckSkymapInstallPath(store.locations(), dir, downloadPath, dialogs, access);
        EXPECT_EQ(dir, access == Registry::Access::Full ? downloadPath : (store.dir() / "skymap" / "Data").string());
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

}  // namespace
