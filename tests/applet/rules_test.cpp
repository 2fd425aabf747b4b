// The presenter's toolkit-free rules: the progress fraction, the background's bands, and which
// top-level folders the mount table leaves out of the folder tree.
#include <gtest/gtest.h>

#include <fstream>

#include "TempStore.h"
#include "applet/BackgroundFill.h"
#include "applet/FolderListing.h"
#include "applet/ProgressFraction.h"
#include "applet/posix/MountTable.h"

namespace orbitrove::applet {
namespace rules_test {

TEST(ProgressFractionTest, ShowsWhatTheTransferReached) {
    struct Case {
        const char* name;
        std::int32_t maximum;
        bool fullAtEndWhenUnknown;
        std::int32_t position;
        bool ended;
        double shown;
    };
    const Case cases[] = {
        {"half", 200, false, 100, false, 0.5},
        {"past the maximum", 100, false, 250, false, 1.0},
        {"unknown length", 0, false, 5000, false, 0.0},
        {"unknown length ends empty", 0, false, 5000, true, 0.0},
        {"unknown length ends full", 0, true, 5000, true, 1.0},
        {"known length ends full", 100, false, 10, true, 1.0},
        {"negative position", 100, false, -5, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressFraction fraction;
        fraction.setMaximum(c.maximum, c.fullAtEndWhenUnknown);
        fraction.setPosition(c.position);
        if (c.ended)
            fraction.end();
        EXPECT_DOUBLE_EQ(fraction.shown(), c.shown);
    }
    // A new position after the end leaves the full bar.
    ProgressFraction fraction;
    fraction.setMaximum(0, true);
    fraction.end();
    fraction.setPosition(0);
    EXPECT_DOUBLE_EQ(fraction.shown(), 0.0);
}

TEST(BackgroundFillTest, BandsStepEvenlyFromTopToBottom) {
    BackgroundFill fill;  // blue to purple
    EXPECT_EQ(fill.bandColour(0), (Rgb{0, 0, 255}));
    EXPECT_EQ(fill.bandColour(BackgroundFill::kBands - 1), (Rgb{128, 0, 128}));
    // Halfway down: red steps up 64, blue down 127 * 11 / 22 = 63.5, rounded away from zero to 64.
    EXPECT_EQ(fill.bandColour(11), (Rgb{64, 0, 191}));
    fill.topColour = ToColour({10, 20, 30});
    fill.bottomColour = fill.topColour;
    EXPECT_EQ(fill.bandColour(7), (Rgb{10, 20, 30}));
    EXPECT_EQ(ToColour(ToRgb(0x00336699)), 0x00336699u);

    // Edges: the first at 0, the last at the height, band heights within one row of each other.
    for (int height : {0, 22, 23, 500, 501}) {
        EXPECT_EQ(BackgroundFill::bandTop(0, height), 0);
        EXPECT_EQ(BackgroundFill::bandTop(BackgroundFill::kBands, height), height);
        int lowest = height, highest = 0;
        for (int band = 0; band < BackgroundFill::kBands; ++band) {
            const int rows = BackgroundFill::bandTop(band + 1, height) - BackgroundFill::bandTop(band, height);
            lowest = std::min(lowest, rows);
            highest = std::max(highest, rows);
        }
        EXPECT_LE(highest - lowest, 1) << height;
    }
}

TEST(FolderListingTest, MountTableLeavesOutRamAndRemovableMedia) {
    testing::TempStore scratch;
    const std::string table = (scratch.dir() / "mounts").string();
    std::ofstream(table) << "/dev/vda / ext4 rw,relatime 0 0\n"
                            "tmpfs /tmp tmpfs rw,nosuid 0 0\n"
                            "none /scratch ramfs rw 0 0\n"
                            "tmpfs /dev/shm tmpfs rw 0 0\n"
                            "tmpfs /home/user/cache tmpfs rw 0 0\n"
                            "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                            "/dev/fd0 /floppy vfat rw 0 0\n"
                            "/dev/sdb1 /mnt/USB\\040STICK vfat rw,uhelper=udisks2 0 0\n"
                            "/dev/vdb /srv ext4 rw 0 0\n"
                            "/dev/vdc /data\\040disk ext4 rw 0 0\n"
                            "garbage\n";
    const std::set<std::string> expected{"tmp", "scratch", "media", "floppy", "mnt"};
    EXPECT_EQ(UnofferedTopLevelFolders(table), expected);
    EXPECT_TRUE(UnofferedTopLevelFolders((scratch.dir() / "no-such-table").string()).empty());
    EXPECT_TRUE(UnofferedTopLevelFolders("").empty());

    FolderListing::setMountTable(table);
    const FolderListing listing;
    FolderListing::setMountTable("");
    EXPECT_EQ(listing.roots(), std::vector<std::string>{"/"});
    for (const char* name : {"tmp", "proc", "sys", "dev", "run", ".hidden", ""})
        EXPECT_FALSE(listing.listed(name, true)) << name;
    for (const char* name : {"usr", "data disk"})
        EXPECT_TRUE(listing.listed(name, true)) << name;
    // Below the root only hidden folders are left out.
    EXPECT_TRUE(listing.listed("tmp", false));
    EXPECT_FALSE(listing.listed(".cache", false));

    // A directory's folders in name order, ignoring case; files and hidden folders left out.
    const auto base = scratch.dir() / "tree";
    for (const char* name : {"b", "A", "c", ".hidden"})
        std::filesystem::create_directories(base / name);
    std::ofstream(base / "file");
    EXPECT_EQ(listing.folders(base.string(), false), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_TRUE(listing.folders((base / "missing").string(), false).empty());
}

}  // namespace rules_test
}  // namespace orbitrove::applet
