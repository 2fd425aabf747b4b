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
namespace wine_paths_test {

namespace stdfs = std::filesystem;

// Translates file paths between Linux and Windows form, in both directions, and compares the
// results with paths built from the same temporary folder. SetUp lays out the folders and drive
// links anew for each test, so a test may change them freely. Two tests take the z: link away at
// their end; the checks that need it have to stand before that step.
class WinePaths : public ::testing::Test {
protected:
    void SetUp() override {
        // Canonical, because the translation follows links: a temporary folder that is itself
        // reached through a link would not match the expected paths.
        top_ = stdfs::canonical(store_.dir());
        stdfs::create_directories(prefix() / "dosdevices");
        stdfs::create_directories(prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "DATA");
        stdfs::create_directories(top_ / "media" / "Sky Data");
        // A relative link target counts from the folder holding the link, here dosdevices, not
        // from the working directory.
        stdfs::create_symlink("../drive_c", prefix() / "dosdevices" / "c:");
        // e: is made before d:, so the D: expected below cannot come from the order of creation.
        stdfs::create_symlink(top_ / "media", prefix() / "dosdevices" / "e:");
        stdfs::create_symlink(top_ / "media", prefix() / "dosdevices" / "d:");
        stdfs::create_symlink("/", prefix() / "dosdevices" / "z:");
        // An entry that is no drive letter, among the links the translation has to look through.
        stdfs::create_symlink("/dev/ttyS0", prefix() / "dosdevices" / "com1");
    }

    stdfs::path prefix() const { return top_ / "prefix"; }

    testing::TempStore store_;
    stdfs::path top_;
};

TEST_F(WinePaths, LinuxFilesGetTheWindowsPathWineShows) {
    struct Case {
        stdfs::path linux;
        std::string windows;
    };
    for (const auto& c : std::vector<Case>{
             {prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "DATA" / "MPCORB.DAT",
              "C:\\Program Files\\SkyMap Pro 9\\DATA\\MPCORB.DAT"},
             {prefix() / "drive_c", "C:\\"},
             // Two drives for one folder: the lower letter, as Wine picks.
             {top_ / "media" / "Sky Data" / "comet.cat", "D:\\Sky Data\\comet.cat"},
             {top_ / "elsewhere" / "comet.cat", "Z:" + [&] {
                  // The temporary folder's name differs from run to run, so the expected path is
                  // computed: /tmp/a/elsewhere/comet.cat becomes \tmp\a\elsewhere\comet.cat behind
                  // "Z:". The folder elsewhere is never created; a path need not exist to be
                  // translated.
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

    // Without z: no drive reaches this folder, which lies outside both drive_c and media.
    stdfs::remove(prefix() / "dosdevices" / "z:");
    EXPECT_EQ(WindowsPathFor(prefix(), (top_ / "elsewhere" / "comet.cat").string()), std::nullopt);
}

TEST_F(WinePaths, WindowsPathsFindTheirFilesWithoutRegardToCase) {
    const stdfs::path program = prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9";
    struct Case {
        std::string windows;
        std::optional<stdfs::path> linux;
    };
    // Names found on disk take the spelling stored there (Data gives DATA); names not found, such
    // as SkyMap32.exe, stay as asked. The folder x does not exist either, yet "x/.." cancels out.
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
        EXPECT_EQ(linux ? std::optional<stdfs::path>(*linux) : std::nullopt, c.linux) << c.windows;
    }
}

TEST_F(WinePaths, HostPathsTranslateOnlyWithAPrefixInUse) {
    const std::string file = (prefix() / "drive_c" / "comet.cat").string();
    EXPECT_EQ(ToHostPath(store_.locations().winePrefix, file), file);
    EXPECT_EQ(FromHostPath(store_.locations().winePrefix, "C:\\comet.cat"), "C:\\comet.cat");
    // Until here the store names no prefix, and both directions return their input unchanged.
    store_.locations().winePrefix = prefix();
    EXPECT_EQ(ToHostPath(store_.locations().winePrefix, file), "C:\\comet.cat");
    EXPECT_EQ(FromHostPath(store_.locations().winePrefix, "C:\\comet.cat"), file);
    // Takes a Linux path and corrects only the case of its names: Data to DATA.
    EXPECT_EQ(ResolveHostPath(store_.locations().winePrefix,
                              (prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "Data").string()),
              (prefix() / "drive_c" / "Program Files" / "SkyMap Pro 9" / "DATA").string());
    stdfs::remove(prefix() / "dosdevices" / "z:");
    // Where WindowsPathFor returns nullopt, ToHostPath throws.
    EXPECT_THROW(ToHostPath(store_.locations().winePrefix, "/tmp/comet.cat"), HostPathError);
}

}  // namespace wine_paths_test
}  // namespace orbitrove::host
