// The Windows notifier: what a run sends is shown when the run ends, with what earlier runs
// could not show first; what cannot be shown (nobody logged on) waits in the pending file for
// the next run that can. And one real balloon, which must not fail where there is no taskbar.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "update/cli/windows/BalloonNotifications.h"

namespace {

using namespace orbitrove::update::cli;

std::string TempFile(const char* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::filesystem::remove(path);
    return path.string();
}

// A desktop that can be switched off, recording what it was given to show.
struct FakeDesktop {
    bool available = false;
    std::vector<std::vector<Notification>> shown;
    NoticeDisplay display() {
        return [this](const std::vector<Notification>& notices) {
            if (available)
                shown.push_back(notices);
            return available;
        };
    }
};

std::vector<std::string> Summaries(const std::vector<Notification>& notices) {
    std::vector<std::string> summaries;
    for (const Notification& notice : notices)
        summaries.push_back(notice.summary);
    return summaries;
}

TEST(WindowsNotifications, WhatCannotBeShownWaitsForTheNextRunThatCan) {
    const std::string pending = TempFile("orbitrove-pending-notices.txt");
    FakeDesktop desktop;
    const Notification failed{"comet.cat could not be updated", "comet.cat: failed (http://a/c)\n\tHTTP 404 \\ gone", true};
    const Notification recovered{"satellite.tle is being updated again", "satellite.tle: updated", false};

    // Nobody logged on: the run's notices are kept, in order.
    PendingAwareNotifications(desktop.display(), pending)->send(failed);
    ASSERT_TRUE(std::filesystem::exists(pending));
    PendingAwareNotifications(desktop.display(), pending)->send(recovered);

    // A run with nothing new, still nobody to tell: the file stays as it is.
    PendingAwareNotifications(desktop.display(), pending);
    EXPECT_TRUE(desktop.shown.empty());

    // The next run that can show them shows them, once, and its own after them.
    desktop.available = true;
    {
        auto sender = PendingAwareNotifications(desktop.display(), pending);
        sender->send({"MPCORB.DAT could not be updated", "", true});
        EXPECT_TRUE(desktop.shown.empty()) << "shown when the run ends, not before";
    }
    ASSERT_EQ(desktop.shown.size(), 1u);
    EXPECT_EQ(Summaries(desktop.shown[0]), (std::vector<std::string>{failed.summary, recovered.summary,
                                                                      "MPCORB.DAT could not be updated"}));
    EXPECT_EQ(desktop.shown[0][0].body, failed.body);
    EXPECT_TRUE(desktop.shown[0][0].urgent);
    EXPECT_FALSE(desktop.shown[0][1].urgent);
    EXPECT_FALSE(std::filesystem::exists(pending));

    PendingAwareNotifications(desktop.display(), pending);
    EXPECT_EQ(desktop.shown.size(), 1u) << "nothing shown twice";
}

TEST(WindowsNotifications, TheFileKeepsEveryCharacterAndSkipsWhatIsNoNotice) {
    EXPECT_TRUE(NoticesFromText("garbage\n!\tonly a summary\n?\tx\ty\n").empty());
    const std::vector<Notification> notices{{"a\tb", "c\\nd\ne", true}, {"", "", false}};
    const auto back = NoticesFromText(NoticesText(notices));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].summary, "a\tb");
    EXPECT_EQ(back[0].body, "c\\nd\ne");
}

// The real thing: under Wine (no taskbar) it cannot be shown and is kept; on a desktop it shows.
TEST(WindowsNotifications, ARealBalloonDoesNotFail) {
    const bool shown = ShowBalloons({{"Orbitrove test", "A notification from the Windows tests.", false}},
                                    std::chrono::milliseconds(100));
    EXPECT_EQ(shown, FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr);
    DesktopNotifications()->send({"Orbitrove test", "Sent through the platform's sender.", false});
    if (!shown) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(PendingNoticesPath())));
    }
}

}  // namespace
