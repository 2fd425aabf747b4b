// Start-up, close and the default error handler on the real main window.
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

#include "support/MainFormFixture.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "fs/Paths.h"
#include "support/UiTest.h"
#include "ui/BasicColourDialog.h"
#include "ui/CaptionButton.h"
#include "ui/HoverLabel.h"
#include "ui/StatusMemo.h"
#include "support/FindControl.h"

namespace tst_lifecycle {

using namespace orbitrove;
using ports::DialogKind;
using testing::MainFormFixture;
namespace keys = settings::keys;
namespace values = settings::values;

namespace {

// Drives the real main window through start-up, close and error handling, and compares what it
// shows, what it stores and which boxes it raises. Every test owns a fresh MainFormFixture. Values
// meant for start-up have to be stored before start() is called, because start-up reads them. Box
// reduces a recorded dialog to kind and text, Boxes converts the whole record in order, and
// toString makes a failed comparison readable. A spy on applicationEnding tells a close that went
// through from one that was refused.
struct Box {
    DialogKind kind;
    std::string text;
    bool operator==(const Box&) const = default;
};

// Keeps the order in which the boxes appeared, so a comparison also checks the sequence. The
// caption is dropped; tests that care about it read dialogs.shown themselves.
std::vector<Box> Boxes(const testing::RecordingDialogs& dialogs) {
    std::vector<Box> boxes;
    for (const auto& shown : dialogs.shown)
        boxes.push_back({shown.kind, shown.text});
    return boxes;
}

// Found by QCOMPARE through the argument's namespace.
char* toString(const std::vector<Box>& boxes) {
    QStringList items;
    for (const Box& box : boxes)
        items << QString("[%1] %2").arg(int(box.kind)).arg(QString::fromStdString(box.text));
    // QtTest releases the returned text with delete[], so it has to be a qstrdup copy. The buffer
    // behind qPrintable lives only until the end of this statement.
    return qstrdup(qPrintable(items.join(" | ")));
}

// Expected when start-up finds no SkyMap Pro. The tests that compare start-up boxes after
// installSkymap() or provision() expect it to be absent.
const Box kHostWarning{DialogKind::Warning, host::kVersionWarning};

// Reads the memo's own text(), which still holds "\r\n"; the widget's document holds line blocks
// instead.
QString Memo(ui::TMainForm& form) {
    return QString::fromStdString(testing::Control<ui::StatusMemo>(form, "OutputMemo")->text());
}

// Stored values as text, so that a failed comparison shows them.
QString Stored(const std::optional<std::uint32_t>& value) { return value ? QString::number(*value) : "<missing>"; }
// A stored empty string gives empty text, so it stays distinct from a value that is absent.
QString Stored(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : "<missing>";
}

}  // namespace

class TestLifecycle : public QObject {
    Q_OBJECT
private slots:
    void emptySettingsEndAtTheAppearanceValues();
    void closeSavesTheAppearanceAndTheNextStartRegisters();
    void storedDirectoryIsShownWithoutATest_data();
    void storedDirectoryIsShownWithoutATest();
    void bitmapKindIsRestoredAndSavedAsOne();
    void floppyChoicesStopAtTheFirstMissingValue();
    void downloadPathOfAnotherTypeEndsStartUpAtStepTwo();
    void closeCommandsAreRefusedWhileTheButtonIsDisabled();
    void systemCloseDuringAWaitingHandlerEndsAfterIt();
    void systemCloseWithNothingRunningEndsAtOnce();
    void failedSaveKeepsTheWindowOpen();
    void minimiseButton();
    void escapedErrorsGetTheApplicationBox_data();
    void escapedErrorsGetTheApplicationBox();
};

// With nothing stored, start-up gets as far as reading 'tc' and ends there. The error is reported
// in a box, and the window must still be shown.
void TestLifecycle::emptySettingsEndAtTheAppearanceValues() {
    MainFormFixture f;
    auto& form = f.start();
    QVERIFY(form.isVisible());
    QCOMPARE(Memo(form), QString("PLEASE SET DOWNLOAD PATH"));
    // Its last character, a quote mark, sorts before ".": no full stop.
    const std::vector<Box> expected{kHostWarning, {DialogKind::AppError, "Failed to get data for 'tc'"}};
    QCOMPARE(Boxes(f.dialogs), expected);
    // Box leaves the caption out, so it is checked here on the last box, the one for the failed
    // read.
    QCOMPARE(QString::fromStdString(f.dialogs.shown.back().caption), QString("Orbitrove"));
    // The empty key "FC" is left behind.
    QVERIFY(f.store.keyExists(keys::kFC));
    QVERIFY(settings::OpenHive(settings::RootKey::CurrentUser, f.store.locations())->values(keys::kFC).empty());
    // Step 4 ran before the failing step.
    QVERIFY(testing::Control<ui::BasicColourDialog>(form, "ColorDialog1")->basicOnly());
}

// The first start has no appearance values and ends early. The close then stores the values in
// use, so the second start gets past that point and reaches the registration.
void TestLifecycle::closeSavesTheAppearanceAndTheNextStartRegisters() {
    MainFormFixture f;
    f.installSkymap();
    f.storeDownloadPath(f.downloadDir());
    f.storeAsteroidType("SkyMap.cat");
    f.start();
    // Connected before the close, since a QSignalSpy records only what is emitted after its
    // construction.
    QSignalSpy ending(&f.form(), &ui::TMainForm::applicationEnding);
    QVERIFY(f.systemClose());
    QCOMPARE(ending.count(), 1);
    QVERIFY(!f.form().isVisible());
    // Stored() gives decimal text: 16711680 is 0xFF0000 and 8388736 is 0x800080.
    QCOMPARE(Stored(f.store.dword(keys::kFC, values::kTopColour)), QString("16711680"));
    QCOMPARE(Stored(f.store.dword(keys::kFC, values::kBottomColour)), QString("8388736"));
    QCOMPARE(Stored(f.store.dword(keys::kFC, values::kBackgroundKind)), QString("0"));

    // The record lives as long as the fixture, so the first start's boxes have to go before the
    // second start is judged.
    f.dialogs.shown.clear();
    f.start();
    QCOMPARE(Boxes(f.dialogs), std::vector<Box>{});
    // Step 6 registered the catalogues with SkyMap Pro.
    const std::string host = "Software\\SkyMap Software\\SkyMap Pro v9\\";
    QCOMPARE(Stored(f.store.string(host + "Comet", "Catalog")),
             QString::fromStdString(fs::JoinPath(f.downloadDir(), "comet.cat")));
    QCOMPARE(Stored(f.store.string(host + "EarthSat", "TLEFile")),
             QString::fromStdString(fs::JoinPath(f.downloadDir(), "satellite.tle")));
}

void TestLifecycle::storedDirectoryIsShownWithoutATest_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing directory") << true;
    QTest::newRow("directory gone") << false;
}

// Both rows expect the same memo text and no box: start-up shows the stored path without asking
// whether the directory exists.
void TestLifecycle::storedDirectoryIsShownWithoutATest() {
    QFETCH(bool, exists);
    MainFormFixture f;
    f.provision();
    const std::string path = exists ? f.downloadDir() : f.downloadDir() + "-gone";
    f.storeDownloadPath(path);
    auto& form = f.start();
    QCOMPARE(QString::fromStdString(form.downloadPath()), QString::fromStdString(path));
    QCOMPARE(Memo(form), QString::fromStdString("Current Download Directory is set to:\r\n" + path));
    // The widget shows the "\r\n" as one line break.
    const QTextDocument* shown = testing::Control<ui::StatusMemo>(form, "OutputMemo")->document();
    // One block for the heading and one for the path. If "\r" and "\n" each counted as a break,
    // there would be three.
    QCOMPARE(shown->blockCount(), 2);
    QCOMPARE(shown->lastBlock().text(), QString::fromStdString(path));
    QCOMPARE(Boxes(f.dialogs), std::vector<Box>{});
}

// The kind is held as a flag, so a stored 7 loads as true and is saved as 1. The colour makes the
// round trip unchanged.
void TestLifecycle::bitmapKindIsRestoredAndSavedAsOne() {
    MainFormFixture f;
    f.provision();
    f.store.setDword(keys::kFC, values::kTopColour, 0x00336699);
    f.store.setDword(keys::kFC, values::kBackgroundKind, 7);
    auto& form = f.start();
    QCOMPARE(Boxes(f.dialogs), std::vector<Box>{});
    QVERIFY(form.backgroundFill().bitmapKind);
    QCOMPARE(form.backgroundFill().topColour, 0x00336699u);
    QVERIFY(f.systemClose());
    QCOMPARE(Stored(f.store.dword(keys::kFC, values::kBackgroundKind)), QString("1"));
    QCOMPARE(Stored(f.store.dword(keys::kFC, values::kTopColour)), QString::number(0x00336699));
}

// Only the comet choice is stored, so the reading ends at 'SatSave'. The comet box has been ticked
// by then and the other two are left as they were.
void TestLifecycle::floppyChoicesStopAtTheFirstMissingValue() {
    MainFormFixture f;
    f.provisionAppearance();
    f.installSkymap();
    f.storeDownloadPath(f.downloadDir());
    f.store.setDword(keys::kFD, values::kCometSave, 1);
    auto& form = f.start();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(Boxes(f.dialogs), (std::vector<Box>{{DialogKind::AppError, "Failed to get data for 'SatSave'"}}));
    QVERIFY(testing::Control<QCheckBox>(form, "CometFloppyCheck")->isChecked());
    QVERIFY(!testing::Control<QCheckBox>(form, "SatelliteFloppyCheck")->isChecked());
    QVERIFY(!testing::Control<QCheckBox>(form, "AsteroidFloppyCheck")->isChecked());
    // Step 6 did not run.
    QCOMPARE(Stored(f.store.string("Software\\SkyMap Software\\SkyMap Pro v9\\Comet", "Catalog")), QString("<missing>"));
}

// The path is stored as a number where text is expected, which ends start-up before the memo is
// written.
void TestLifecycle::downloadPathOfAnotherTypeEndsStartUpAtStepTwo() {
    MainFormFixture f;
    f.provision();
    f.store.setDword(keys::kPath, values::kSetPath, 42);
    auto& form = f.start();
    QVERIFY(form.isVisible());
    QCOMPARE(Boxes(f.dialogs), (std::vector<Box>{{DialogKind::AppError, "Invalid data type for 'setpath'"}}));
    // Steps 3 to 6 did not run.
    QCOMPARE(Memo(form), QString());
    // basicOnly() is the trace of step 4: it is true in the empty-settings test, where that step
    // ran.
    QVERIFY(!testing::Control<ui::BasicColourDialog>(form, "ColorDialog1")->basicOnly());
}

// Tries three ways to close: the handler called directly, the menu action and a click on the
// button. Enabling the button again is enough to make the same menu action work.
void TestLifecycle::closeCommandsAreRefusedWhileTheButtonIsDisabled() {
    MainFormFixture f;
    f.provision();
    auto& form = f.start();
    QSignalSpy ending(&form, &ui::TMainForm::applicationEnding);
    f.store.setDword(keys::kFC, values::kTopColour, 5);  // a close would overwrite it
    auto* closeButton = testing::Control<ui::CaptionButton>(form, "CloseApp");
    closeButton->setEnabled(false);
    // A direct call passes by the widget's own refusal of clicks, so the handler itself has to
    // look at the button's state.
    form.CloseAppClick();
    testing::Control<QAction>(form, "Exitapplet1")->trigger();
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QVERIFY(form.isVisible());
    QCOMPARE(ending.count(), 0);
    // The 5 is still there, so no save ran either.
    QCOMPARE(Stored(f.store.dword(keys::kFC, values::kTopColour)), QString("5"));

    closeButton->setEnabled(true);
    testing::Control<QAction>(form, "Exitapplet1")->trigger();
    QCOMPARE(ending.count(), 1);
    QVERIFY(!form.isVisible());
    QCOMPARE(Stored(f.store.dword(keys::kFC, values::kTopColour)), QString("16711680"));
}

// A download waits inside the pump; the window manager's close arrives there. The save runs at
// once, the window stays for the handler (its abort included), and the applet ends after it.
void TestLifecycle::systemCloseDuringAWaitingHandlerEndsAfterIt() {
    MainFormFixture f;
    f.provision();
    f.storeDownloadPath(f.downloadDir() + "-gone");  // the command shows its warning and waits there
    f.store.setDword(keys::kFC, values::kTopColour, 0x00332211);  // the window starts with it
    auto& form = f.start();
    QSignalSpy ending(&form, &ui::TMainForm::applicationEnding);
    f.store.setDword(keys::kFC, values::kTopColour, 5);  // only the close's save writes it back
    // Set at the end of the lambda. A failed comparison in there returns from the lambda alone,
    // and the flag then stays false.
    bool checked = false;
    f.dialogs.onShow = [&](const testing::ShownDialog&) {
        // What the network client does while it waits: pump, with the close event queued.
        QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        form.pump();
        // The window's starting colour has replaced the 5, so the save ran inside pump(), before
        // the waiting handler returned.
        QCOMPARE(Stored(f.store.dword(keys::kFC, values::kTopColour)), QString::number(0x00332211));
        QVERIFY(form.isVisible());
        QVERIFY(form.endPending());
        QCOMPARE(ending.count(), 0);
        QCOMPARE(testing::ControlStates(form), testing::HttpCommandStates());
        checked = true;
    };
    // The click returns after the handler has finished, dialog included, so the ending can be
    // checked straight away.
    QTest::mouseClick(testing::Control<ui::HoverLabel>(form, "CometLoad"), Qt::LeftButton);
    QVERIFY(checked);
    QCOMPARE(ending.count(), 1);
    QVERIFY(!form.isVisible());
}

void TestLifecycle::systemCloseWithNothingRunningEndsAtOnce() {
    MainFormFixture f;
    f.provision();
    auto& form = f.start();
    QSignalSpy ending(&form, &ui::TMainForm::applicationEnding);
    // The system's close takes no notice of the button.
    testing::Control<ui::CaptionButton>(form, "CloseApp")->setEnabled(false);
    QVERIFY(f.systemClose());
    QCOMPARE(ending.count(), 1);
    QVERIFY(!form.isVisible());
}

void TestLifecycle::failedSaveKeepsTheWindowOpen() {
    MainFormFixture f;
    f.provision();
    auto& form = f.start();
    QSignalSpy ending(&form, &ui::TMainForm::applicationEnding);
    // Switched on after start(), so that only the closes meet the read-only store.
    f.store.locations().currentUserReadOnly = true;
    QVERIFY(!f.systemClose());
    QTest::mouseClick(testing::Control<ui::CaptionButton>(form, "CloseApp"), Qt::LeftButton);
    QVERIFY(form.isVisible());
    QCOMPARE(ending.count(), 0);
    // The count constructor gives two equal boxes, one for each attempt to close. Both saves stop
    // at 'tc'.
    const std::vector<Box> expected(2, Box{DialogKind::AppError, "Failed to set data for 'tc'"});
    QCOMPARE(Boxes(f.dialogs), expected);
}

void TestLifecycle::minimiseButton() {
    MainFormFixture f;
    f.provision();
    auto& form = f.start();
    QTest::mouseClick(testing::Control<ui::CaptionButton>(form, "MinApp"), Qt::LeftButton);
    // The window manager may apply the state later, so the check is repeated until it holds or
    // times out.
    QTRY_VERIFY(form.isMinimized());
}

// A full stop is added when the last character sorts after "." (46): "p" is 112 and gets one, the
// quote mark is 39 and does not, and "." itself is not doubled.
void TestLifecycle::escapedErrorsGetTheApplicationBox_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Cannot create file /x/tmp" << "Cannot create file /x/tmp.";
    QTest::newRow("ends in a quote mark") << "Failed to get data for 'tc'" << "Failed to get data for 'tc'";
    QTest::newRow("ends in a full stop") << "Done." << "Done.";
}

void TestLifecycle::escapedErrorsGetTheApplicationBox() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    MainFormFixture f;
    f.provision();
    auto& form = f.start();
    // guarded() catches the exception, shows its message in a box and returns false, so nothing
    // reaches the test.
    QVERIFY(!form.guarded([&] { throw std::runtime_error(message.toStdString()); }));
    QCOMPARE(Boxes(f.dialogs), (std::vector<Box>{{DialogKind::AppError, shown.toStdString()}}));
    QCOMPARE(QString::fromStdString(f.dialogs.shown.front().caption), QString("Orbitrove"));
    QVERIFY(form.isVisible());
}

ORBITROVE_UI_TEST(TestLifecycle)

}  // namespace tst_lifecycle
#include "tst_lifecycle.moc"
