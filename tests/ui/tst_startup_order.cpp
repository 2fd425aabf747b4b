// The start-up sequence as the window runs it: the host check first, before the window shows,
// the registration of the catalogue paths last.
#include <QApplication>
#include <QtTest>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "support/UiTest.h"
#include "ui/MainForm.h"
#include "ui/StatusMemo.h"
#include "support/FindControl.h"

namespace tst_startup_order {

using namespace orbitrove;
namespace keys = settings::keys;
namespace values = settings::values;

namespace {

const std::string kV9 = "SkyMap Pro v9";

bool AnyTopLevelShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

void ProvisionAppearance(testing::TempStore& store) {
    store.setDword(keys::kFC, values::kTopColour, 16711680);
    store.setDword(keys::kFC, values::kBottomColour, 8388736);
    store.setDword(keys::kFC, values::kBackgroundKind, 0);
}

void ProvisionSkymap(testing::TempStore& store) {
    for (const char* sub : {host::kAltAzGridKey, host::kCometKey, host::kAsteroidKey, host::kEarthSatKey})
        store.createKey(settings::RootKey::CurrentUser, host::HostKey(kV9, sub));
}

}  // namespace

class TestStartupOrder : public QObject {
    Q_OBJECT
private slots:
    void versionWarningComesBeforeTheWindowShows() {
        testing::TempStore store;
        ProvisionAppearance(store);
        testing::RecordingDialogs dialogs;
        bool shownWhileWindowVisible = true;
        dialogs.onShow = [&](const testing::ShownDialog&) { shownWhileWindowVisible = AnyTopLevelShown(); };

        ui::TMainForm form(store.locations(), dialogs);

        QCOMPARE(dialogs.texts(), std::vector<std::string>{host::kVersionWarning});
        QCOMPARE(dialogs.shown[0].kind, ports::DialogKind::Warning);
        QVERIFY(!shownWhileWindowVisible);
        QVERIFY(form.skymapVersion().empty());
        // The rest of the sequence ran after the warning was answered.
        QCOMPARE(testing::Control<ui::StatusMemo>(form, "OutputMemo")->text(), std::string("PLEASE SET DOWNLOAD PATH"));
    }

    void registrationIsTheLastStep() {
        testing::TempStore store;
        ProvisionSkymap(store);
        store.setString(keys::kPath, values::kSetPath, "/srv/sky");
        store.setString(keys::kAst, values::kAsteroidType, "SkyMap.cat");
        ProvisionAppearance(store);
        testing::RecordingDialogs dialogs;

        ui::TMainForm form(store.locations(), dialogs);

        QVERIFY(dialogs.shown.empty());
        QCOMPARE(form.skymapVersion(), kV9);
        QCOMPARE(store.string(host::HostKey(kV9, host::kCometKey), host::kCatalogValue), std::optional<std::string>("/srv/sky/comet.cat"));
        QCOMPARE(store.string(host::HostKey(kV9, host::kAsteroidKey), host::kCatalogValue), std::optional<std::string>("/srv/sky/SkyMap.cat"));
        QCOMPARE(store.string(host::HostKey(kV9, host::kEarthSatKey), host::kTleFileValue), std::optional<std::string>("/srv/sky/satellite.tle"));
    }

    void anEarlierFailureSkipsTheRegistration() {
        testing::TempStore store;
        ProvisionSkymap(store);
        store.setString(keys::kPath, values::kSetPath, "/srv/sky");
        testing::RecordingDialogs dialogs;  // no appearance values: the restore fails first

        ui::TMainForm form(store.locations(), dialogs);

        QCOMPARE(dialogs.texts(), std::vector<std::string>{"Failed to get data for 'tc'"});
        QCOMPARE(store.string(host::HostKey(kV9, host::kCometKey), host::kCatalogValue), std::nullopt);
    }

    void aRegistrationFailureComesAfterEverythingElse() {
        testing::TempStore store;
        ProvisionSkymap(store);
        settings::StoreLocations locations = store.locations();
        store.setString(keys::kPath, values::kSetPath, "/srv/sky");
        store.setDword(keys::kFC, values::kTopColour, 255);
        store.setDword(keys::kFC, values::kBottomColour, 0);
        store.setDword(keys::kFC, values::kBackgroundKind, 0);
        store.setDword(keys::kFD, values::kCometSave, 1);
        store.setDword(keys::kFD, values::kSatelliteSave, 0);
        store.setDword(keys::kFD, values::kAsteroidSave, 0);
        // Without "EarthSat" the last write of the registration fails.
        settings::OpenHive(settings::RootKey::CurrentUser, locations)->deleteKey(host::HostKey(kV9, host::kEarthSatKey));
        testing::RecordingDialogs dialogs;

        ui::TMainForm form(store.locations(), dialogs);

        QCOMPARE(dialogs.texts(), std::vector<std::string>{"Failed to set data for 'TLEFile'"});
        QCOMPARE(dialogs.shown[0].kind, ports::DialogKind::AppError);
        QCOMPARE(store.string(host::HostKey(kV9, host::kCometKey), host::kCatalogValue), std::optional<std::string>("/srv/sky/comet.cat"));
        // Steps before the registration all ran.
        QCOMPARE(testing::Control<ui::StatusMemo>(form, "OutputMemo")->text(), std::string("Current Download Directory is set to:\r\n/srv/sky"));
        QCOMPARE(ui::FromStoredColour(form.backgroundFill().topColour), QColor(255, 0, 0));
    }
};

ORBITROVE_UI_TEST(TestStartupOrder)

}  // namespace tst_startup_order
#include "tst_startup_order.moc"
