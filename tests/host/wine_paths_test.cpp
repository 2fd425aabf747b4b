// Paths across the boundary to a Wine prefix, on a prefix laid out as Wine lays it out: drive
// links in dosdevices, c: to drive_c, z: to the root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempStore.h"
#include "host/HostPaths.h"
#include "host/posix/WinePaths.h"

namespace orbitrove::host {
namespace {

namespace fs = std::filesystem;

class WinePaths : public ::testing::Test {
protected:
    void SetUp() override {
        top_ = fs::canonical(store_.dir());
        fs::create_directories(prefix() / "dosdevices");
        fs::create_directories(prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "DATA");
        fs::create_directories(top_ / "media" / "Sky Data");
        fs::create_symlink("../drive_c", prefix() / "dosdevices" / "c:");
        fs::create_symlink(top_ / "media", prefix() / "dosdevices" / "e:");
        fs::create_symlink(top_ / "media", prefix() / "dosdevices" / "d:");
        fs::create_symlink("/", prefix() / "dosdevices" / "z:");
        fs::create_symlink("/dev/ttyS0", prefix() / "dosdevices" / "com1");
    }

    fs::path prefix() const { return top_ / "prefix"; }

    testing::TempStore store_;
    fs::path top_;
};

TEST_F(WinePaths, LinuxFilesGetTheWindowsPathWineShows) {
    struct Case {
        fs::path linux;
        std::string windows;
    };
    for (const auto& c : std::vector<Case>{
             {prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "DATA" / "MPCORB.DAT",
              "C:\\Program Files\\SkyMap Pro 9\\DATA\\MPCORB.DAT"},
             {prefix() / "drive_c", "C:\\"},
             // Two drives for one folder: the lower letter, as Wine picks.
             {top_ / "media" / "Sky Data" / "comet.cat", "D:\\Sky Data\\comet.cat"},
             {top_ / "elsewhere" / "comet.cat", "Z:" + [&] {
                  std::string p = (top_ / "elsewhere" / "comet.cat").string();
                  for (char& ch : p)
                      if (ch == '/')
                          ch = '\\';
                  return p;
              }()},
             // Through a link the file's real folder counts.
             {prefix() / "dosdevices" / "c:" / "x.cat", "C:\\x.cat"},
         })
        EXPECT_EQ(WindowsPathFor(prefix(), c.linux.string()), c.windows) << c.linux;

    fs::remove(prefix() / "dosdevices" / "z:");
    EXPECT_EQ(WindowsPathFor(prefix(), (top_ / "elsewhere" / "comet.cat").string()), std::nullopt);
}

TEST_F(WinePaths, WindowsPathsFindTheirFilesWithoutRegardToCase) {
    const fs::path program = prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9";
    struct Case {
        std::string windows;
        std::optional<fs::path> linux;
    };
    for (const auto& c : std::vector<Case>{
             {"C:\\Program Files\\SkyMap Pro 9\\SkyMap32.exe", program / "SkyMap32.exe"},
             {"c:\\PROGRAM FILES\\skymap pro 9\\Data", program / "DATA"},
             {"C:/Program Files//SkyMap Pro 9/./x/../Data", program / "DATA"},
             {"E:\\sky data\\Comet.cat", top_ / "media" / "Sky Data" / "Comet.cat"},
             {"C:", prefix() / "drive_c"},
             {"Q:\\no drive", std::nullopt},
             {"\\\\server\\share\\x", std::nullopt},
             {"\"C:\\Program Files\\SkyMap Pro 9\\SkyMap32.exe\"", std::nullopt},
             {"relative\\path", std::nullopt},
         }) {
        auto linux = LinuxPathFor(prefix(), c.windows);
        EXPECT_EQ(linux ? std::optional<fs::path>(*linux) : std::nullopt, c.linux) << c.windows;
    }
}

TEST_F(WinePaths, HostPathsTranslateOnlyWithAPrefixInUse) {
    const std::string file = (prefix() / "drive_c" / "comet.cat").string();
    EXPECT_EQ(ToHostPath(store_.locations().winePrefix, file), file);
    EXPECT_EQ(FromHostPath(store_.locations().winePrefix, "C:\\comet.cat"), "C:\\comet.cat");
    store_.locations().winePrefix = prefix();
    EXPECT_EQ(ToHostPath(store_.locations().winePrefix, file), "C:\\comet.cat");
    EXPECT_EQ(FromHostPath(store_.locations().winePrefix, "C:\\comet.cat"), file);
    EXPECT_EQ(ResolveHostPath(store_.locations().winePrefix,
                              (prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "Data").string()),
              (prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "DATA").string());
    fs::remove(prefix() / "dosdevices" / "z:");
    EXPECT_THROW(ToHostPath(store_.locations().winePrefix, "/tmp/comet.cat"), HostPathError);
}

}  // namespace
}  // namespace orbitrove::host
