// The catalogue configuration panel and the download-path panel on the real main window, with a
// temporary registry and folders under /tmp.
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "support/UiTest.h"
#include "ui/CaptionButton.h"
#include "ui/DirectoryTree.h"
#include "ui/HoverLabel.h"
#include "ui/MainForm.h"
#include "ui/RadioGroup.h"
#include "ui/StatusMemo.h"
#include "support/FindControl.h"

namespace tst_panels {

using namespace orbitrove;
namespace keys = settings::keys;

namespace {

// Works the two configuration panels as a user would, by clicking their labels, boxes and edits,
// and compares the controls, the recorded dialogs and the stored values afterwards. init() gives
// every test a new store, recorder and folder. A test first arranges the store and then calls
// form(), which builds the window on first use, so what is stored before that call is seen by
// start-up and what is stored later only by the panels. The catalogue panel comes first, then the
// download-path panel; for both, CHANGE stores, CANCEL does not, and a failure leaves the panel
// open.
const std::string kV7 = "Software\\SkyMap Software\\SkyMap Pro v7";
// Stands for an absent value both in the data rows and in what stored() returns, so the two can be
// compared directly.
const QString kMissing = "<missing>";

// The prompts are ordinary text in the edits, so pressing CHANGE without typing stores them as the
// URL.
const QString kCometPrompt = "Please type comet URL here and press CHANGE";
const QString kSatellitePrompt = "Please type satellite URL here and press CHANGE";
// Shown when the URL key itself is absent, in a plain box. A key without its "current" value gives
// the prompt instead.
const QString kCometKeyError = "comet registry error ... contact the author";
const QString kSatelliteKeyError = "satellite registry error ... contact the author";

// Clicks the middle of the widget. The visibility check names the widget, so a failure tells which
// control was not on show.
void Click(QWidget* widget) {
    QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

}  // namespace

// The slots share these members, but init() and cleanup() replace them around every test and every
// data row, so the order of the tests does not matter.
class TestPanels : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TempStore> store_;
    std::unique_ptr<testing::RecordingDialogs> dialogs_;
    // Null until form() is called. The window is given the recorder by reference, so it must not
    // outlive dialogs_.
    std::unique_ptr<ui::TMainForm> form_;
    std::unique_ptr<QTemporaryDir> folder_;

    // Built on first use, after the test has arranged the store; start-up's boxes are forgotten.
    ui::TMainForm& form() {
        if (!form_) {
            // A setting that start-up should see has to be stored before the first call of form()
            // in a test; later calls return the same window.
            form_ = std::make_unique<ui::TMainForm>(store_->locations(), *dialogs_);
            form_->show();
            if (!QTest::qWaitForWindowExposed(form_.get()))
                qWarning("window not exposed");
            // Without SkyMap Pro or with missing values start-up raises boxes of its own. Dropping
            // them lets a test treat an empty record as "nothing went wrong since".
            dialogs_->shown.clear();
        }
        return *form_;
    }
    QString base() const { return folder_->path(); }

    // An empty stored string comes back as "" and an absent one as "<missing>", which several
    // tests rely on to tell them apart.
    QString stored(const std::string& key, const std::string& name) {
        const auto text = store_->string(key, name);
        return text ? QString::fromStdString(*text) : kMissing;
    }
    void setStored(const std::string& key, const std::string& name, const QString& text) {
        store_->setString(key, name, text.toStdString());
    }
    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& text : dialogs_->texts())
            texts << QString::fromStdString(text);
        return texts;
    }
    // Runs parallel to shownTexts(). Callers use value(0), which gives a default kind on an empty
    // list where an index would assert.
    QList<ports::DialogKind> shownKinds() const {
        QList<ports::DialogKind> kinds;
        for (const auto& shown : dialogs_->shown)
            kinds << shown.kind;
        return kinds;
    }
    // Both keys are filled, so that opening the catalogue panel raises neither of the registry
    // messages.
    void provisionUrls() {
        setStored(keys::kCometUrl, "current", "http://example.org/comet.cat");
        setStored(keys::kSatelliteUrl, "current", "http://example.org/satellite.tle");
    }
    // All three choices are written, because reading stops with an error box at the first one that
    // is missing. The comet and satellite choices are off.
    void provisionFloppyChoices(bool asteroid) {
        store_->setDword(keys::kFD, "ComSave", 0);
        store_->setDword(keys::kFD, "SatSave", 0);
        store_->setDword(keys::kFD, "AstSave", asteroid ? 1 : 0);
    }
    // A SkyMap Pro v7 whose catalogue paths can be registered.
    void provisionHost() {
        // The registration writes into these subkeys and does not make them itself: without
        // "Comet" it fails, as the registration error test below shows.
        for (const char* sub : {"AltAzGrid", "Comet", "Asteroid", "EarthSat"})
            store_->createKey(settings::RootKey::CurrentUser, kV7 + "\\" + sub);
    }

private slots:
    // Runs once, before the first init(). The mount table is static, so the setting holds for
    // every tree built later.
    void initTestCase() {
        // The folders under /tmp stand for a download drive, whatever /tmp is on this machine.
        ui::DirectoryTree::setMountTable(QString());
    }

    // Runs before every test and every data row. The window is not built here, so that the test
    // can still add to the store.
    void init() {
        store_ = std::make_unique<testing::TempStore>();
        // The appearance values, so that start-up runs to its end.
        store_->setDword(keys::kFC, "tc", 16711680);
        store_->setDword(keys::kFC, "bc", 8388736);
        store_->setDword(keys::kFC, "st", 0);
        dialogs_ = std::make_unique<testing::RecordingDialogs>();
        // The XXXXXX is replaced by a unique ending, so parallel runs do not share a folder. It is
        // removed when the object is destroyed.
        folder_ = std::make_unique<QTemporaryDir>("/tmp/orbitrove-panels-XXXXXX");
        QVERIFY(folder_->isValid());
    }
    // The window goes first, since it works with the recorder and the store. The folder goes last,
    // when nothing uses it any more.
    void cleanup() {
        form_.reset();
        dialogs_.reset();
        store_.reset();
        folder_.reset();
    }

    // ---- composition ----

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("text");
        const QString url = "URLConfigPanel", file = "FileConfigPanel";
        QTest::newRow("comet header") << "StaticText3" << url << "COMET CATALOGUE URL";
        QTest::newRow("comet change") << "ChangeCometURLBtn" << url << "CHANGE";
        QTest::newRow("comet floppy") << "CometFloppyCheck" << url << "Floppy Copy";
        QTest::newRow("satellite header") << "StaticText5" << url << "SATELLITE CATALOGUE URL";
        QTest::newRow("satellite change") << "ChangeSatelliteURLBTn" << url << "CHANGE";
        QTest::newRow("satellite floppy") << "SatelliteFloppyCheck" << url << "Floppy Copy";
        QTest::newRow("asteroid header") << "StaticText6" << url << "ASTEROID CATALOGUE TYPE";
        QTest::newRow("asteroid change") << "ChangeAsteroidBtn" << url << "CHANGE";
        QTest::newRow("asteroid floppy") << "AsteroidFloppyCheck" << url << "Floppy Copy";
        QTest::newRow("catalogue cancel") << "CancelURLConfigBtn" << url << "CANCEL";
        QTest::newRow("comet edit") << "CometURLEdit" << url << "";
        QTest::newRow("satellite edit") << "SatelliteURLEdit" << url << "";
        QTest::newRow("path prompt") << "StaticText2" << file << "Select new directory and press CHANGE";
        QTest::newRow("path change") << "ChangeLocalConfigBtn" << file << "CHANGE";
        QTest::newRow("path cancel") << "CancelFileConfigBtn" << file << "CANCEL";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, panel);
        QFETCH(QString, text);
        auto* control = form().findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), panel);
        // Reading "text" as a property lets one check serve labels, edits, check boxes and hover
        // labels alike.
        QCOMPARE(control->property("text").toString(), text);
        if (auto* box = qobject_cast<QCheckBox*>(control))
            QVERIFY(!box->isChecked());
    }

    // An open panel must hide the commands, the log and the frames around them, yet leave the two
    // caption buttons free, so that the window can still be closed or minimised.
    void panelsLieOverTheCommandsAndTheLog() {
        ui::TMainForm& f = form();
        // isHidden() asks about the widget itself, so the result does not depend on whether the
        // window is on screen.
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isHidden());
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->isHidden());
        for (QWidget* panel : {static_cast<QWidget*>(testing::Control<QWidget>(f, "URLConfigPanel")), static_cast<QWidget*>(testing::Control<QWidget>(f, "FileConfigPanel"))}) {
            for (QWidget* covered : {testing::Control<QFrame>(f, "Panel2"), testing::Control<QFrame>(f, "Panel5"),
                                     testing::Control<QFrame>(f, "Panel1")})
                QVERIFY(panel->geometry().contains(covered->geometry()));
            for (QWidget* free : {testing::Control<QWidget>(f, "CloseApp"), testing::Control<QWidget>(f, "MinApp")})
                QVERIFY(!panel->geometry().intersects(free->geometry()));
        }
        // Stacking: the later child lies above.
        const QObjectList order = f.children();
        // The expected order is Panel1, then the path panel, then the catalogue panel, so the
        // catalogue panel would lie on top if both were shown.
        QVERIFY(order.indexOf(testing::Control<QFrame>(f, "Panel1")) < order.indexOf(testing::Control<QWidget>(f, "FileConfigPanel")));
        QVERIFY(order.indexOf(testing::Control<QWidget>(f, "FileConfigPanel")) < order.indexOf(testing::Control<QWidget>(f, "URLConfigPanel")));

        auto* urlConfig = testing::Control<ui::HoverLabel>(f, "URLConfig");
        Click(urlConfig);
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isVisible());
        // The middle of the label that opened the panel must now belong to the panel, so a second
        // click there cannot reach the label.
        const QPoint opener = urlConfig->mapTo(&f, urlConfig->rect().center());
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isAncestorOf(f.childAt(opener)));
        // The catalogue panel has to be closed first, because it lies over the label that opens
        // the path panel.
        Click(testing::Control<ui::HoverLabel>(f, "CancelURLConfigBtn"));
        Click(testing::Control<ui::HoverLabel>(f, "LocalConfig"));
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->isVisible());
        auto* memo = testing::Control<ui::StatusMemo>(f, "OutputMemo");
        const QPoint log = memo->mapTo(&f, memo->rect().center());
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->isAncestorOf(f.childAt(log)));
        auto* close = testing::Control<ui::CaptionButton>(f, "CloseApp");
        QVERIFY(close->isVisible());
        // childAt() must find the button itself, which proves that no part of the open panel takes
        // its clicks.
        QCOMPARE(f.childAt(close->geometry().center()), static_cast<QWidget*>(close));
    }

    // Checks the catalogue panel before it has been opened, so these are the values the window is
    // built with.
    void catalogueControlsState() {
        ui::TMainForm& f = form();
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->title(), QString(" Select Download "));
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->count(), 3);
        const QStringList items{"standard SkyMap", "MPCORB", "ASTORB"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->item(i)->text(), items[i]);
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->itemIndex(), 0);
        QCOMPARE(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->toolTip(), QString("Asteroid Floppy Copy only works for standard SkyMap"));
        QVERIFY(!testing::Control<QLineEdit>(f, "CometURLEdit")->hasFrame());
        // No length limit: a URL is stored as typed.
        const QString longUrl = "http://example.org/" + QString(40000, 'x');
        // The text is 19 + 40000 = 40019 characters long. A QLineEdit stops at 32767 by default,
        // so this fails unless the limit has been raised.
        testing::Control<QLineEdit>(f, "CometURLEdit")->setText(longUrl);
        QCOMPARE(testing::Control<QLineEdit>(f, "CometURLEdit")->text(), longUrl);

        // Keyboard order inside the panel, the comet edit first.
        QList<QWidget*> order;
        // The focus chain is a ring through the whole window, so the loop ends on returning to the
        // panel or after five hits. Only widgets inside the panel that the Tab key can reach are
        // kept.
        for (QWidget* w = testing::Control<QWidget>(f, "URLConfigPanel")->nextInFocusChain(); w != testing::Control<QWidget>(f, "URLConfigPanel") && order.size() < 5;
             w = w->nextInFocusChain())
            if (testing::Control<QWidget>(f, "URLConfigPanel")->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                order << w;
        // The first radio item stands for the whole group, as the stop that follows the satellite
        // box.
        const QList<QWidget*> expected{testing::Control<QLineEdit>(f, "CometURLEdit"), testing::Control<QCheckBox>(f, "CometFloppyCheck"), testing::Control<QLineEdit>(f, "SatelliteURLEdit"),
                                       testing::Control<QCheckBox>(f, "SatelliteFloppyCheck"), testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->item(0)};
        QCOMPARE(order, expected);
    }

    // Compares palettes and fonts instead of pixels, so the result does not depend on the style or
    // on how fonts are drawn.
    void look() {
        ui::TMainForm& f = form();
        for (QLabel* header : {testing::Control<QLabel>(f, "StaticText3"), testing::Control<QLabel>(f, "StaticText5"), testing::Control<QLabel>(f, "StaticText6"), testing::Control<QLabel>(f, "StaticText2")}) {
            QCOMPARE(header->frameShadow(), QFrame::Sunken);
            QVERIFY(header->font().bold());
            // A label does not paint its Window colour unless it fills its background, so the
            // colour check below would mean little without this one.
            QVERIFY(header->autoFillBackground());
            QCOMPARE(header->palette().color(QPalette::Window), QColor(0, 200, 255));
        }
        for (QWidget* field : {static_cast<QWidget*>(testing::Control<QLineEdit>(f, "CometURLEdit")), static_cast<QWidget*>(testing::Control<QLineEdit>(f, "SatelliteURLEdit"))}) {
            QCOMPARE(field->palette().color(QPalette::Base), QColor(128, 128, 128));
            QCOMPARE(field->palette().color(QPalette::Text), QColor(255, 255, 0));
        }
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->palette().color(QPalette::Window), QColor(128, 128, 128));
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->item(1)->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        for (QCheckBox* box : {testing::Control<QCheckBox>(f, "CometFloppyCheck"), testing::Control<QCheckBox>(f, "SatelliteFloppyCheck"), testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")})
            QCOMPARE(box->palette().color(QPalette::WindowText), QColor(0, 128, 128));
        for (ui::HoverLabel* command : {testing::Control<ui::HoverLabel>(f, "ChangeCometURLBtn"), testing::Control<ui::HoverLabel>(f, "ChangeSatelliteURLBTn"), testing::Control<ui::HoverLabel>(f, "ChangeAsteroidBtn"),
                                        testing::Control<ui::HoverLabel>(f, "CancelURLConfigBtn"), testing::Control<ui::HoverLabel>(f, "ChangeLocalConfigBtn"), testing::Control<ui::HoverLabel>(f, "CancelFileConfigBtn")})
            QCOMPARE(command->hoverColour(), QColor(Qt::blue));
        // The panels must be opaque, or the commands and the log under them would show through.
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->autoFillBackground());
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->autoFillBackground());
    }

    // ---- catalogue configuration panel ----

    void openingFillsTheUrlEdits_data() {
        QTest::addColumn<QString>("comet");  // "<missing>" key absent, "<none>" key without "current"
        QTest::addColumn<QString>("satellite");
        QTest::addColumn<QString>("cometEdit");
        QTest::addColumn<QString>("satelliteEdit");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both stored") << "http://c/comet.cat" << "http://s/sat.tle" << "http://c/comet.cat"
                                     << "http://s/sat.tle" << QStringList{};
        QTest::newRow("no current values: prompts") << "<none>" << "<none>" << kCometPrompt << kSatellitePrompt
                                                    << QStringList{};
        QTest::newRow("empty value stays empty") << "" << "<none>" << "" << kSatellitePrompt << QStringList{};
        QTest::newRow("comet key missing") << kMissing << "http://s/sat.tle" << "kept" << "http://s/sat.tle"
                                           << QStringList{kCometKeyError};
        // A missing comet key must not stop the satellite part: both messages appear, comet first.
        QTest::newRow("both keys missing, both messages in order")
            << kMissing << kMissing << "kept" << "kept" << QStringList{kCometKeyError, kSatelliteKeyError};
    }
    void openingFillsTheUrlEdits() {
        QFETCH(QString, comet);
        QFETCH(QString, satellite);
        QFETCH(QString, cometEdit);
        QFETCH(QString, satelliteEdit);
        QFETCH(QStringList, messages);
        // Sets up one of the three cases for each URL. For "<missing>" nothing is done, so the key
        // stays absent.
        for (auto [key, value] : {std::pair{keys::kCometUrl, comet}, std::pair{keys::kSatelliteUrl, satellite}}) {
            if (value == "<none>")
                store_->createKey(settings::RootKey::CurrentUser, key);
            else if (value != kMissing)
                setStored(key, "current", value);
        }
        ui::TMainForm& f = form();
        // The marker text is set before the opening, so an edit that was left alone can be told
        // from one that was filled.
        testing::Control<QLineEdit>(f, "CometURLEdit")->setText("kept");
        testing::Control<QLineEdit>(f, "SatelliteURLEdit")->setText("kept");
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isVisible());
        QCOMPARE(testing::Control<QLineEdit>(f, "CometURLEdit")->text(), cometEdit);
        QCOMPARE(testing::Control<QLineEdit>(f, "SatelliteURLEdit")->text(), satelliteEdit);
        QCOMPARE(shownTexts(), messages);
        // These messages are plain boxes, unlike failed reads and writes, which come up as
        // application errors.
        for (ports::DialogKind kind : shownKinds())
            QCOMPARE(kind, ports::DialogKind::Plain);
        // The applet never creates the URL keys.
        QCOMPARE(store_->keyExists(keys::kCometUrl), comet != kMissing);
        QCOMPARE(store_->keyExists(keys::kSatelliteUrl), satellite != kMissing);
    }

    // Rows with an empty "typed" press CHANGE on whatever the opening put in the edit. There the
    // keys exist without a value, so the edit holds the prompt.
    void changeStoresOnlyItsOwnUrlAsTyped_data() {
        QTest::addColumn<bool>("comet");  // which CHANGE is pressed
        QTest::addColumn<bool>("currentStored");
        QTest::addColumn<QString>("typed");  // empty: the edit's content is left as the opening put it
        QTest::addColumn<QString>("expected");
        QTest::newRow("comet, blanks kept") << true << true << "  http://new/comet.cat " << "  http://new/comet.cat ";
        QTest::newRow("satellite") << false << true << "ftp://not-checked" << "ftp://not-checked";
        QTest::newRow("comet prompt stored as the URL") << true << false << "" << kCometPrompt;
        QTest::newRow("satellite prompt stored as the URL") << false << false << "" << kSatellitePrompt;
    }
    // Each CHANGE belongs to one URL. The other edit is altered too, and that text must neither be
    // stored nor survive the next opening.
    void changeStoresOnlyItsOwnUrlAsTyped() {
        QFETCH(bool, comet);
        QFETCH(bool, currentStored);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        if (currentStored) {
            provisionUrls();
        } else {
            store_->createKey(settings::RootKey::CurrentUser, keys::kCometUrl);
            store_->createKey(settings::RootKey::CurrentUser, keys::kSatelliteUrl);
        }
        // Read before the window acts. Without stored values this is "<missing>", and the later
        // comparison then proves that the value was not created.
        const QString otherBefore = stored(comet ? keys::kSatelliteUrl : keys::kCometUrl, "current");
        ui::TMainForm& f = form();
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        QLineEdit* own = comet ? testing::Control<QLineEdit>(f, "CometURLEdit") : testing::Control<QLineEdit>(f, "SatelliteURLEdit");
        QLineEdit* other = comet ? testing::Control<QLineEdit>(f, "SatelliteURLEdit") : testing::Control<QLineEdit>(f, "CometURLEdit");
        if (!typed.isEmpty())
            own->setText(typed);
        other->setText("http://edited/but/not/stored");
        Click(comet ? testing::Control<ui::HoverLabel>(f, "ChangeCometURLBtn") : testing::Control<ui::HoverLabel>(f, "ChangeSatelliteURLBTn"));
        QVERIFY(dialogs_->shown.empty());
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isHidden());
        QCOMPARE(stored(comet ? keys::kCometUrl : keys::kSatelliteUrl, "current"), expected);
        QCOMPARE(stored(comet ? keys::kSatelliteUrl : keys::kCometUrl, "current"), otherBefore);
        // The next opening refills the other edit from the settings.
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        // With values stored, the other edit shows its old URL again; without them it is back at
        // its prompt.
        QCOMPARE(other->text(), currentStored ? otherBefore : (comet ? kSatellitePrompt : kCometPrompt));
    }

    void changeWithoutItsUrlKeyKeepsThePanelOpen_data() {
        QTest::addColumn<bool>("comet");
        QTest::newRow("comet") << true;
        QTest::newRow("satellite") << false;
    }
    // CHANGE stores a value but does not make the key. The write fails, the error box appears, and
    // the panel stays open with the typed text still at hand.
    void changeWithoutItsUrlKeyKeepsThePanelOpen() {
        QFETCH(bool, comet);
        ui::TMainForm& f = form();
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        // With both keys absent the opening itself raises two messages, which are not the subject
        // here.
        dialogs_->shown.clear();
        (comet ? testing::Control<QLineEdit>(f, "CometURLEdit") : testing::Control<QLineEdit>(f, "SatelliteURLEdit"))->setText("http://x/y");
        Click(comet ? testing::Control<ui::HoverLabel>(f, "ChangeCometURLBtn") : testing::Control<ui::HoverLabel>(f, "ChangeSatelliteURLBTn"));
        QCOMPARE(shownTexts(), QStringList{"Failed to set data for 'current'"});
        QCOMPARE(shownKinds().value(0), ports::DialogKind::AppError);
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isVisible());
        QVERIFY(!store_->keyExists(keys::kCometUrl));
        QVERIFY(!store_->keyExists(keys::kSatelliteUrl));
    }

    // The floppy box is on show only while the standard type is selected. Its tick is loaded only
    // when the opening moves the selection to the standard type from another one.
    void openingSelectsTheStoredType_data() {
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<QString>("type");  // "<missing>": no value
        QTest::addColumn<bool>("astSave");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("floppyShown");
        QTest::addColumn<bool>("floppyTicked");
        QTest::newRow("MPCORB hides the floppy box") << 0 << "MPCORB.DAT" << true << 1 << false << false;
        QTest::newRow("ASTORB") << 0 << "ASTORB.DAT" << false << 2 << false << false;
        // The selection is already 0, so no change takes place and the stored choice of 1 is not
        // loaded: the box stays unticked.
        QTest::newRow("standard already selected: nothing changes") << 0 << "SkyMap.cat" << true << 0 << true << false;
        // Here the selection goes from 1 to 0. That change shows the box again and ticks it from
        // the stored choice.
        QTest::newRow("standard from MPCORB ticks the stored choice") << 1 << "SkyMap.cat" << true << 0 << true << true;
        QTest::newRow("standard from ASTORB, choice off") << 2 << "SkyMap.cat" << false << 0 << true << false;
        // The comparison is case-sensitive: "mpcorb.dat" matches no type, and the selection stays
        // at 2.
        QTest::newRow("letter case counts as none") << 2 << "mpcorb.dat" << true << 2 << false << false;
        QTest::newRow("nothing stored keeps the selection") << 1 << kMissing << true << 1 << false << false;
    }
    void openingSelectsTheStoredType() {
        QFETCH(int, startIndex);
        QFETCH(QString, type);
        QFETCH(bool, astSave);
        QFETCH(int, index);
        QFETCH(bool, floppyShown);
        QFETCH(bool, floppyTicked);
        provisionUrls();
        // With these two stored, start-up's reading of the choices gets as far as "AstSave", which
        // is left out until the window exists.
        store_->setDword(keys::kFD, "ComSave", 0);
        store_->setDword(keys::kFD, "SatSave", 0);
        if (type != kMissing)
            setStored(keys::kAst, "type", type);
        ui::TMainForm& f = form();
        // Puts the group in the row's starting position, so that the opening either has to move
        // the selection or finds it already there.
        testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->setItemIndex(startIndex);
        // Stored after start-up, so that only the opening can tick the box.
        store_->setDword(keys::kFD, "AstSave", astSave ? 1 : 0);
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        QVERIFY(dialogs_->shown.empty());
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->itemIndex(), index);
        QVERIFY(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->item(index)->isChecked());
        QCOMPARE(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->isVisible(), floppyShown);
        QCOMPARE(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->isChecked(), floppyTicked);
        QVERIFY(store_->keyExists(keys::kAst));  // the opening makes the key
        // Opening the panel must not write the type, not even to correct a spelling it does not
        // know.
        QCOMPARE(stored(keys::kAst, "type"), type);
        QCOMPARE(testing::Control<QLineEdit>(f, "CometURLEdit")->text(), QString("http://example.org/comet.cat"));
    }

    // Shows the order of the opening: the panel is shown, the type is selected, the floppy choice
    // is read, and the URLs are filled last. The failed read falls in the middle, so the earlier
    // steps stand and the edits keep their old text.
    void missingAstSaveStopsTheOpening() {
        provisionUrls();
        setStored(keys::kAst, "type", "SkyMap.cat");
        ui::TMainForm& f = form();
        testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->setItemIndex(1);
        testing::Control<QLineEdit>(f, "CometURLEdit")->setText("old comet");
        testing::Control<QLineEdit>(f, "SatelliteURLEdit")->setText("old satellite");
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        QCOMPARE(shownTexts(), QStringList{"Failed to get data for 'AstSave'"});
        QCOMPARE(shownKinds().value(0), ports::DialogKind::AppError);
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isVisible());
        // Moved from 1 to 0 before the read failed, which also brought the floppy box back.
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->itemIndex(), 0);
        QVERIFY(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->isVisible());
        QCOMPARE(testing::Control<QLineEdit>(f, "CometURLEdit")->text(), QString("old comet"));
        QCOMPARE(testing::Control<QLineEdit>(f, "SatelliteURLEdit")->text(), QString("old satellite"));
    }

    void floppyBoxFollowsTheSelection_data() {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked reappears ticked") << true;
        QTest::newRow("unticked reappears unticked") << false;
    }
    // Choosing another type hides the floppy box but does not untick it, so going back to the
    // standard type shows it with the same state.
    void floppyBoxFollowsTheSelection() {
        QFETCH(bool, ticked);
        provisionUrls();
        provisionFloppyChoices(false);
        ui::TMainForm& f = form();
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        if (ticked)
            Click(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck"));
        // Unticked, the value is the 0 stored by provisionFloppyChoices(); ticked, the click has
        // already written 1.
        QCOMPARE(store_->dword(keys::kFD, "AstSave"), std::optional<std::uint32_t>(ticked ? 1 : 0));
        Click(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->item(1));
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->itemIndex(), 1);
        QVERIFY(!testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->isVisible());
        QCOMPARE(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->isChecked(), ticked);
        Click(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->item(0));
        QVERIFY(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->isVisible());
        QCOMPARE(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->isChecked(), ticked);
        QVERIFY(dialogs_->shown.empty());
        QCOMPARE(stored(keys::kAst, "type"), kMissing);  // only the asteroid CHANGE stores the type
    }

    void floppyBoxesStoreTheirOwnChoiceAtOnce_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::newRow("comet") << "CometFloppyCheck" << "ComSave";
        QTest::newRow("satellite") << "SatelliteFloppyCheck" << "SatSave";
        QTest::newRow("asteroid") << "AsteroidFloppyCheck" << "AstSave";
    }
    // A tick is stored at the moment of the click, without CHANGE. Each box writes its own value
    // and leaves the other two absent.
    void floppyBoxesStoreTheirOwnChoiceAtOnce() {
        QFETCH(QString, box);
        QFETCH(QString, value);
        provisionUrls();
        ui::TMainForm& f = form();
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        auto* check = f.findChild<QCheckBox*>(box);
        Click(check);
        QVERIFY(store_->keyExists(keys::kFD));
        for (const char* name : {"ComSave", "SatSave", "AstSave"})
            QCOMPARE(store_->dword(keys::kFD, name),
                     name == value ? std::optional<std::uint32_t>(1) : std::optional<std::uint32_t>());
        // The second click writes 0 and does not remove the value, so "off" stays distinct from
        // "never chosen".
        Click(check);
        QCOMPARE(store_->dword(keys::kFD, value.toStdString()), std::optional<std::uint32_t>(0));
        // CANCEL does not take the choice back.
        Click(testing::Control<ui::HoverLabel>(f, "CancelURLConfigBtn"));
        QCOMPARE(store_->dword(keys::kFD, value.toStdString()), std::optional<std::uint32_t>(0));
        QVERIFY(dialogs_->shown.empty());
    }

    // Any non-zero number counts as ticked. The 7 ticks its box, and the box's change handler
    // stores 1 in its place. The satellite box was unticked already, so its 0 stays.
    void startUpTicksTheStoredChoices() {
        store_->setDword(keys::kFD, "ComSave", 1);
        store_->setDword(keys::kFD, "SatSave", 0);
        store_->setDword(keys::kFD, "AstSave", 7);
        ui::TMainForm& f = form();
        QVERIFY(testing::Control<QCheckBox>(f, "CometFloppyCheck")->isChecked());
        QVERIFY(!testing::Control<QCheckBox>(f, "SatelliteFloppyCheck")->isChecked());
        QVERIFY(testing::Control<QCheckBox>(f, "AsteroidFloppyCheck")->isChecked());
        // A box changed by the start-up writes its new state back.
        QCOMPARE(store_->dword(keys::kFD, "AstSave"), std::optional<std::uint32_t>(1));
        QCOMPARE(store_->dword(keys::kFD, "SatSave"), std::optional<std::uint32_t>(0));
    }

    void cancelStoresNothing_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("reopened");
        // Cancelling does not reset the controls. With no type stored, the next opening has
        // nothing to select, so ASTORB at index 2 stays; in the second row the stored type moves
        // the selection back to 1.
        QTest::newRow("no type stored: ASTORB stays selected") << kMissing << 2;
        QTest::newRow("stored type selected again") << "MPCORB.DAT" << 1;
    }
    // Changes the type and both edits, cancels, and checks that the store is as before. The edits
    // get their stored text back at the next opening.
    void cancelStoresNothing() {
        QFETCH(QString, type);
        QFETCH(int, reopened);
        provisionUrls();
        provisionFloppyChoices(false);
        if (type != kMissing)
            setStored(keys::kAst, "type", type);
        ui::TMainForm& f = form();
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        Click(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->item(2));
        testing::Control<QLineEdit>(f, "CometURLEdit")->setText("http://typed/comet");
        testing::Control<QLineEdit>(f, "SatelliteURLEdit")->setText("http://typed/satellite");
        Click(testing::Control<ui::HoverLabel>(f, "CancelURLConfigBtn"));
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isHidden());
        QCOMPARE(stored(keys::kAst, "type"), type);
        QCOMPARE(stored(keys::kCometUrl, "current"), QString("http://example.org/comet.cat"));
        QCOMPARE(stored(keys::kSatelliteUrl, "current"), QString("http://example.org/satellite.tle"));
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        QCOMPARE(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->itemIndex(), reopened);
        QCOMPARE(testing::Control<QLineEdit>(f, "CometURLEdit")->text(), QString("http://example.org/comet.cat"));
        QVERIFY(dialogs_->shown.empty());
    }

    // In the last row the host's program path has the wrong type, so the registration cannot be
    // completed.
    void asteroidChangeRegistersAndStoresTheType_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("hostError");
        QTest::newRow("MPCORB") << 1 << false;
        QTest::newRow("standard") << 0 << false;
        QTest::newRow("host error: nothing stored, panel open") << 2 << true;
    }
    // The registration comes before the type is stored. An error in the registration therefore
    // leaves the old setting untouched and the panel open.
    void asteroidChangeRegistersAndStoresTheType() {
        QFETCH(int, index);
        QFETCH(bool, hostError);
        provisionUrls();
        provisionFloppyChoices(false);
        provisionHost();
        // The registered catalogue path starts with this directory, since no program path is set
        // in the rows that succeed.
        setStored(keys::kPath, "setpath", base());
        if (hostError)  // SkyMap Pro's program path of the wrong type
            store_->setDword(settings::RootKey::LocalMachine, host::kAppPathsKey, "", 1);
        ui::TMainForm& f = form();
        // Proves that start-up detected the provisioned version. Without it the absence of boxes
        // further down would say nothing about the registration.
        QCOMPARE(f.skymapVersion(), std::string("SkyMap Pro v7"));
        Click(testing::Control<ui::HoverLabel>(f, "URLConfig"));
        Click(testing::Control<ui::RadioGroup>(f, "AsteroidRadioGroup")->item(index));
        // Leaves only the boxes raised by CHANGE itself.
        dialogs_->shown.clear();
        Click(testing::Control<ui::HoverLabel>(f, "ChangeAsteroidBtn"));
        const QString type = QString::fromStdString(host::AsteroidTypeForIndex(index));
        // The error row ends here, because the checks below describe a change that went through.
        if (hostError) {
            QCOMPARE(shownTexts(), QStringList{"Invalid data type for ''"});
            QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isVisible());
            QCOMPARE(stored(keys::kAst, "type"), kMissing);
            return;
        }
        QVERIFY(dialogs_->shown.empty());
        QVERIFY(testing::Control<QWidget>(f, "URLConfigPanel")->isHidden());
        QCOMPARE(stored(keys::kAst, "type"), type);
        // Without SkyMap Pro's program path its data directory is the download directory.
        QCOMPARE(stored(kV7 + "\\Asteroid", "Catalog"), base() + "/" + type);
    }

    // ---- download-path panel ----

    void openingSelectsTheStoredDirectory_data() {
        QTest::addColumn<QString>("stored");  // "@" is the test folder; "<missing>" nothing stored
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("error");
        QTest::newRow("existing") << "@/sub" << "@/sub" << "";
        // Neither "gone" nor "gone/deeper" exists, so the search goes up to the test folder, the
        // first parent that does.
        QTest::newRow("vanished: nearest existing parent") << "@/gone/deeper" << "@" << "";
        // When not even the first folder of the path exists, there is no parent to fall back on:
        // the selection stays and an error names the full path.
        QTest::newRow("first folder missing") << "/orbitrove-no-such-drive/x" << "/tmp"
                                              << "The /orbitrove-no-such-drive/x directory does not exist.";
        QTest::newRow("relative path: unchanged") << "relative/sub" << "/tmp" << "";
        QTest::newRow("nothing stored: unchanged") << kMissing << "/tmp" << "";
    }
    // This row variable hides the member function stored() inside the test, so stored values are
    // compared through the form here.
    void openingSelectsTheStoredDirectory() {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        QFETCH(QString, error);
        QVERIFY(QDir(base()).mkpath("sub"));
        stored.replace("@", base());
        ui::TMainForm& f = form();
        // Stored after the window was built, so start-up has not seen it. The panel therefore has
        // to read the setting anew at each opening.
        if (stored != kMissing)
            setStored(keys::kPath, "setpath", stored);
        testing::Control<ui::DirectoryTree>(f, "PathDir")->selectDirectory("/tmp");  // the tree's selection before the opening
        Click(testing::Control<ui::HoverLabel>(f, "LocalConfig"));
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->isVisible());
        QCOMPARE(testing::Control<ui::DirectoryTree>(f, "PathDir")->selectedDirectory(), selected.replace("@", base()));
        QCOMPARE(shownTexts(), error.isEmpty() ? QStringList{} : QStringList{error});
        if (!error.isEmpty())
            QCOMPARE(shownKinds().value(0), ports::DialogKind::AppError);
        // Opening alone already takes over the stored path as it is, even if it is relative or its
        // directory is gone. With nothing stored it stays empty.
        QCOMPARE(QString::fromStdString(f.downloadPath()), stored == kMissing ? QString() : stored);
    }

    void pathChangeStoresTheSelectedDirectory_data() {
        QTest::addColumn<bool>("version");
        QTest::newRow("SkyMap Pro detected: paths registered again") << true;
        QTest::newRow("no SkyMap Pro") << false;
    }
    // One CHANGE has four effects: the path is stored, the log names it, downloadPath() returns
    // it, and with SkyMap Pro present the three catalogue paths are written again.
    void pathChangeStoresTheSelectedDirectory() {
        QFETCH(bool, version);
        QVERIFY(QDir(base()).mkpath("new"));
        setStored(keys::kPath, "setpath", base());
        // The asteroid catalogue's file name comes from this type, which gives "/SkyMap.cat" in
        // the path expected below.
        setStored(keys::kAst, "type", "SkyMap.cat");
        if (version)
            provisionHost();
        ui::TMainForm& f = form();
        Click(testing::Control<ui::HoverLabel>(f, "LocalConfig"));
        // The opening has selected the old directory, so the new one seen later can only come from
        // the selection made next.
        QCOMPARE(testing::Control<ui::DirectoryTree>(f, "PathDir")->selectedDirectory(), base());
        const QString chosen = base() + "/new";
        testing::Control<ui::DirectoryTree>(f, "PathDir")->selectDirectory(chosen);
        Click(testing::Control<ui::HoverLabel>(f, "ChangeLocalConfigBtn"));
        QVERIFY(dialogs_->shown.empty());
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->isHidden());
        QCOMPARE(stored(keys::kPath, "setpath"), chosen);
        QCOMPARE(QString::fromStdString(testing::Control<ui::StatusMemo>(f, "OutputMemo")->text()), "Current Download Directory is " + chosen);
        QCOMPARE(QString::fromStdString(f.downloadPath()), chosen);
        if (version) {
            QCOMPARE(stored(kV7 + "\\Comet", "Catalog"), chosen + "/comet.cat");
            QCOMPARE(stored(kV7 + "\\Asteroid", "Catalog"), chosen + "/SkyMap.cat");
            QCOMPARE(stored(kV7 + "\\EarthSat", "TLEFile"), chosen + "/satellite.tle");
        } else {
            // Without a detected version nothing may be written for SkyMap Pro, not even its
            // parent key.
            QVERIFY(!store_->keyExists("Software\\SkyMap Software"));
        }
    }

    // An empty selection is accepted like any other: an empty value is stored, which is not the
    // same as a missing one, the log line ends after "is ", and the panel closes without a box.
    void pathChangeWithNothingSelectedStoresEmpty() {
        ui::TMainForm& f = form();
        Click(testing::Control<ui::HoverLabel>(f, "LocalConfig"));
        QVERIFY(testing::Control<ui::DirectoryTree>(f, "PathDir")->selectedDirectory().isEmpty());
        Click(testing::Control<ui::HoverLabel>(f, "ChangeLocalConfigBtn"));
        QVERIFY(dialogs_->shown.empty());
        QCOMPARE(stored(keys::kPath, "setpath"), QString(""));
        QCOMPARE(QString::fromStdString(testing::Control<ui::StatusMemo>(f, "OutputMemo")->text()), QString("Current Download Directory is "));
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->isHidden());
    }

    // The path is stored first, the registration follows, and the log, the path in use and the
    // closing of the panel come last. The error stops the sequence in between, so the store has
    // the new path while the window goes on with its old state.
    void pathChangeWithARegistrationErrorKeepsThePanelOpen() {
        // SkyMap Pro v7 with its guard but without the comet subkey.
        store_->createKey(settings::RootKey::CurrentUser, kV7 + "\\AltAzGrid");
        ui::TMainForm& f = form();
        // Taken before the attempt, so the test does not depend on which text start-up left in the
        // log.
        const std::string statusBefore = testing::Control<ui::StatusMemo>(f, "OutputMemo")->text();
        Click(testing::Control<ui::HoverLabel>(f, "LocalConfig"));
        testing::Control<ui::DirectoryTree>(f, "PathDir")->selectDirectory(base());
        Click(testing::Control<ui::HoverLabel>(f, "ChangeLocalConfigBtn"));
        QCOMPARE(shownTexts(), QStringList{"Failed to set data for 'Catalog'"});
        QCOMPARE(stored(keys::kPath, "setpath"), base());  // stored before the registration failed
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->isVisible());
        QCOMPARE(testing::Control<ui::StatusMemo>(f, "OutputMemo")->text(), statusBefore);
        // No path was stored when the window started, and the failed change did not set one.
        QVERIFY(f.downloadPath().empty());
    }

    // Selecting a directory in the tree has no effect until CHANGE is pressed: after CANCEL both
    // the stored path and the one in use are the old ones.
    void pathCancelStoresNothing() {
        setStored(keys::kPath, "setpath", base());
        ui::TMainForm& f = form();
        Click(testing::Control<ui::HoverLabel>(f, "LocalConfig"));
        testing::Control<ui::DirectoryTree>(f, "PathDir")->selectDirectory("/tmp");
        Click(testing::Control<ui::HoverLabel>(f, "CancelFileConfigBtn"));
        QVERIFY(testing::Control<QWidget>(f, "FileConfigPanel")->isHidden());
        QCOMPARE(stored(keys::kPath, "setpath"), base());
        QCOMPARE(QString::fromStdString(f.downloadPath()), base());
        // The tree keeps its state until the next opening selects the stored directory again.
        QCOMPARE(testing::Control<ui::DirectoryTree>(f, "PathDir")->selectedDirectory(), QString("/tmp"));
        // Opening again puts the stored directory back in place of the abandoned "/tmp".
        Click(testing::Control<ui::HoverLabel>(f, "LocalConfig"));
        QCOMPARE(testing::Control<ui::DirectoryTree>(f, "PathDir")->selectedDirectory(), base());
    }
};

ORBITROVE_UI_TEST(TestPanels)

}  // namespace tst_panels
#include "tst_panels.moc"
