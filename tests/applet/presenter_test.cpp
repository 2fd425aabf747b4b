// The presenter against a recording view: the close rule, the guard, the pump's throttle, the
// download lock as the view sees it, the panels' and the menu's handlers, the progress calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "FakeView.h"
#include "TempStore.h"
#include "applet/AppletPresenter.h"
#include "settings/AppSettings.h"

namespace orbitrove::applet {
namespace presenter_test {

using ports::DialogKind;
using testing::FakeView;
using testing::TempStore;
namespace keys = settings::keys;
namespace values = settings::values;

download::BuiltinSettings NoHold() {
    download::BuiltinSettings builtins;
    builtins.endOfTransferHold = std::chrono::milliseconds(0);
    return builtins;
}

class PresenterTest : public ::testing::Test {
protected:
    TempStore store;
    FakeView view;
    AppletPresenter presenter{view, store.locations(), NoHold()};

    bool called(const std::string& call) const {
        return std::find(view.calls.begin(), view.calls.end(), call) != view.calls.end();
    }
};

TEST_F(PresenterTest, CloseWaitsForTheRunningHandlerAndErrorsReachTheDefaultHandler) {
    // Outside a handler the window may close at once; the view ends the program itself.
    EXPECT_TRUE(presenter.closeRequested());
    EXPECT_FALSE(called("end application"));

    // Inside one, the close is saved and held until the handler has returned.
    EXPECT_TRUE(presenter.guarded([&] {
        EXPECT_FALSE(presenter.closeRequested());
        EXPECT_TRUE(presenter.endPending());
        EXPECT_FALSE(called("hide"));
    }));
    EXPECT_FALSE(presenter.endPending());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"hide", "end application"}));
    EXPECT_EQ(store.dword(keys::kFC, values::kTopColour), 0xFF0000u);

    // The close command does nothing while its button is disabled (a running command).
    view.state(Control::CloseApp).enabled = false;
    EXPECT_TRUE(presenter.controlActivated(Control::Exitapplet1));
    EXPECT_FALSE(called("close"));
    view.state(Control::CloseApp).enabled = true;
    EXPECT_TRUE(presenter.controlActivated(Control::CloseApp));
    EXPECT_TRUE(called("close"));

    EXPECT_FALSE(presenter.guarded([] { throw std::runtime_error("Boom"); }));
    ASSERT_EQ(view.shown.shown.size(), 1u);
    EXPECT_EQ(view.shown.shown[0].kind, DialogKind::AppError);
    EXPECT_EQ(view.shown.shown[0].text, "Boom.");
}

TEST_F(PresenterTest, PumpProcessesEventsAtMostEveryFiveMilliseconds) {
    int hooks = 0;
    presenter.setPumpHook([&] { ++hooks; });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i)
        presenter.pump();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(hooks, 2000);
    EXPECT_GE(view.eventRounds, 1);
    EXPECT_LE(view.eventRounds, 1 + elapsed / std::chrono::milliseconds(5));
}

// A command that stops at its directory test (no download path) locks and unlocks the window.
TEST_F(PresenterTest, DownloadCommandsLockTheViewUntilTheyEnd) {
    struct Case {
        Control command;
        bool asteroidHidden;
    };
    for (const Case& c : {Case{Control::CometLoad, false}, Case{Control::SatelliteLoad, false},
                          Case{Control::AsteroidLoad, true}}) {
        SCOPED_TRACE(std::string(ControlName(c.command)));
        bool checked = false;
        view.shown.onShow = [&](const testing::ShownDialog& box) {
            checked = true;
            EXPECT_EQ(box.kind, DialogKind::Warning);
            EXPECT_FALSE(presenter.popupAutoPopup());
            for (Control locked : {Control::CloseApp, Control::URLConfig, Control::LocalConfig, Control::CometLoad,
                                   Control::SatelliteLoad})
                EXPECT_FALSE(view.state(locked).enabled) << ControlName(locked);
            EXPECT_EQ(view.state(Control::AsteroidLoad).visible, !c.asteroidHidden);
        };
        EXPECT_TRUE(presenter.controlActivated(c.command));
        EXPECT_TRUE(checked);
        EXPECT_TRUE(presenter.popupAutoPopup());
        for (Control control : {Control::CloseApp, Control::URLConfig, Control::LocalConfig, Control::CometLoad,
                                Control::SatelliteLoad, Control::AsteroidLoad}) {
            EXPECT_TRUE(view.state(control).enabled) << ControlName(control);
            EXPECT_TRUE(view.state(control).visible) << ControlName(control);
        }
    }
}

TEST_F(PresenterTest, TransferShowsOnTheBarAndEndsEmpty) {
    presenter.transferBegin(100, ports::UnknownLength::EndsFull);
    presenter.transferProgress(40);
    presenter.transferEnd();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"position 0", "range 100 full", "position 40", "end", "position 0"}));
}

TEST_F(PresenterTest, PanelHandlersStoreWhatTheViewShows) {
    // The asteroid type: another type hides the floppy box with its tick; the standard one shows
    // it again and ticks it when the stored choice says so, storing the tick.
    store.setDword(keys::kFD, values::kAsteroidSave, 1);
    view.setItemIndex(Control::AsteroidRadioGroup, 2);
    EXPECT_TRUE(presenter.controlActivated(Control::AsteroidRadioGroup));
    EXPECT_FALSE(view.state(Control::AsteroidFloppyCheck).visible);
    EXPECT_FALSE(view.state(Control::AsteroidFloppyCheck).checked);
    view.setItemIndex(Control::AsteroidRadioGroup, 0);
    EXPECT_TRUE(presenter.controlActivated(Control::AsteroidRadioGroup));
    EXPECT_TRUE(view.state(Control::AsteroidFloppyCheck).visible);
    EXPECT_TRUE(view.state(Control::AsteroidFloppyCheck).checked);
    EXPECT_EQ(store.dword(keys::kFD, values::kAsteroidSave), 1u);

    // A URL CHANGE stores the edit's text (under the key an install made) and closes the panel.
    store.createKey(settings::RootKey::CurrentUser, keys::kCometUrl);
    view.state(Control::URLConfigPanel).visible = true;
    view.setText(Control::CometURLEdit, "https://example.org/comets.txt");
    EXPECT_TRUE(presenter.controlActivated(Control::ChangeCometURLBtn));
    EXPECT_EQ(settings::ReadStoredCatalogUrl(store.locations(), catalog::Kind::Comet).url,
              "https://example.org/comets.txt");
    EXPECT_FALSE(view.state(Control::URLConfigPanel).visible);

    // The download path CHANGE: stored, the panel closed, the log and the window's path updated.
    const std::string directory = store.dir().string();
    view.state(Control::FileConfigPanel).visible = true;
    view.folder = directory;
    EXPECT_TRUE(presenter.controlActivated(Control::ChangeLocalConfigBtn));
    EXPECT_FALSE(view.state(Control::FileConfigPanel).visible);
    EXPECT_EQ(view.log.text(), "Current Download Directory is " + directory);
    EXPECT_EQ(presenter.downloadPath(), directory);
    EXPECT_EQ(view.shown.texts(), std::vector<std::string>{});
}

TEST_F(PresenterTest, BitmapAndColourItemsFollowTheBackgroundKind) {
    view.bitmapError = "Cannot open file sky.bmp";
    EXPECT_FALSE(presenter.controlActivated(Control::LoadSkyMapBitMap1));
    EXPECT_EQ(view.shown.texts(), std::vector<std::string>{"Cannot open file sky.bmp."});
    EXPECT_FALSE(presenter.backgroundFill().bitmapKind);
    EXPECT_TRUE(view.state(Control::LoadSkyMapBitMap1).enabled);

    view.bitmapError.reset();
    EXPECT_TRUE(presenter.controlActivated(Control::LoadSkyMapBitMap1));
    EXPECT_TRUE(called("load sky.bmp"));
    EXPECT_TRUE(presenter.backgroundFill().bitmapKind);
    EXPECT_FALSE(view.state(Control::LoadSkyMapBitMap1).enabled);
    EXPECT_TRUE(view.state(Control::UnloadSkyMapbitmap1).enabled);
    EXPECT_FALSE(view.state(Control::ChangeGradientcolour1).enabled);

    EXPECT_TRUE(presenter.controlActivated(Control::UnloadSkyMapbitmap1));
    EXPECT_FALSE(presenter.backgroundFill().bitmapKind);
    EXPECT_TRUE(view.state(Control::ChangeGradientcolour1).enabled);

    // A cancelled chooser leaves the colour; a chosen one replaces it.
    EXPECT_TRUE(presenter.controlActivated(Control::topcolour1));
    EXPECT_EQ(presenter.backgroundFill().topColour, 0xFF0000u);
    view.chosenColour = 0x123456;
    EXPECT_TRUE(presenter.controlActivated(Control::bottomcolour1));
    EXPECT_EQ(presenter.backgroundFill().bottomColour, 0x123456u);
}

}  // namespace presenter_test
}  // namespace orbitrove::applet
