// The main window's background, its popup menu and the appearance commands, on the real window.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "settings/AppSettings.h"
#include "support/UiTest.h"
#include "ui/BasicColourDialog.h"
#include "ui/MainForm.h"
#include "ui/StarChart.h"
#include "ui/StatusMemo.h"
#include "support/FindControl.h"
#include "support/MainFormFixture.h"

namespace tst_appearance {

using namespace orbitrove;
namespace keys = orbitrove::settings::keys;

namespace {

// A column and a row that no control covers: the background shows there from top to bottom
// and from left to right.
constexpr int kFreeColumn = 5;
constexpr int kFreeRow = 10;

// The three DWORDs of a stored look: tc is the top colour and bc the bottom one, both as
// 0x00BBGGRR; st is 0 for the gradient, and the tests expect the bitmap for 1 and 7.
struct StoredLook {
    std::uint32_t tc;
    std::uint32_t bc;
    std::uint32_t st;
};

// A window started on its own temporary store; with a look, "FC" holds it before the start.
struct Applet {
    // The window is given the store's locations and the dialogs, so both are declared before it:
    // members are destroyed in reverse order, and the window goes first.
    testing::TempStore store;
    testing::RecordingDialogs dialogs;
    std::unique_ptr<ui::TMainForm> form;

    // The look has to be in the store before the window is constructed, as the tests make no later
    // call to load it. Without a look nothing is written, which is the first-run case.
    explicit Applet(std::optional<StoredLook> look = std::nullopt) {
        if (look) {
            store.setDword(keys::kFC, "tc", look->tc);
            store.setDword(keys::kFC, "bc", look->bc);
            store.setDword(keys::kFC, "st", look->st);
        }
        form = std::make_unique<ui::TMainForm>(store.locations(), dialogs);
    }

    // grab() renders the window with its children even when it is not shown, so most tests can
    // skip show(). RGB32 gives every shot one opaque pixel format to compare in.
    QImage shot() const { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Load, Unload, Gradient colour.
    QList<bool> menuStates() const {
        // A submenu is greyed out through its menuAction(), the entry that stands for it in the
        // parent menu.
        return {testing::Control<QAction>(*form, "LoadSkyMapBitMap1")->isEnabled(), testing::Control<QAction>(*form, "UnloadSkyMapbitmap1")->isEnabled(),
                testing::Control<QMenu>(*form, "ChangeGradientcolour1")->menuAction()->isEnabled()};
    }

    // Other kinds of dialog are left out, so an empty list means that no application error was
    // shown, not that no dialog was.
    QStringList appErrors() const {
        QStringList texts;
        for (const auto& shown : dialogs.shown)
            if (shown.kind == ports::DialogKind::AppError)
                texts.push_back(QString::fromStdString(shown.text));
        return texts;
    }
};

struct Band {
    QRgb colour;
    int height;
};

// The runs of one colour down the free column.
std::vector<Band> BandsDown(const QImage& image) {
    // A pixel is compared with the last band alone, so a colour that comes back further down
    // starts a new band. Rows of colours A, A, B, A give heights 2, 1 and 1.
    std::vector<Band> bands;
    for (int y = 0; y < image.height(); ++y) {
        // pixel() returns RGB32 values with an alpha byte of 0xFF; the mask leaves the bare
        // colour.
        const QRgb pixel = image.pixel(kFreeColumn, y) & 0xFFFFFF;
        if (bands.empty() || bands.back().colour != pixel)
            bands.push_back({pixel, 0});
        ++bands.back().height;
    }
    return bands;
}

// 23 bands of equal height to within a pixel, from top to bottom, each channel within half a
// step of the straight line between them.
void CheckGradient(const QImage& image, const QColor& top, const QColor& bottom) {
    const std::vector<Band> bands = BandsDown(image);
    // This has to come before front() and back(): a failed comparison returns, so neither is
    // called on an empty list.
    QCOMPARE(int(bands.size()), 23);
    QCOMPARE(QColor(bands.front().colour), top);
    QCOMPARE(QColor(bands.back().colour), bottom);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        // The window is 500 pixels high, and 500 / 23 is about 21.7, so the bands cannot all be
        // equal: 17 of 22 rows and 6 of 21 make up the 500.
        QVERIFY2(bands[i].height == 21 || bands[i].height == 22, qPrintable(QString("band %1").arg(i)));
        const QColor shown(bands[i].colour);
        // Band 0 has to match the top and band 22 the bottom; between them the tolerance of 0.5
        // accepts rounding either way. From blue to purple, the blue channel of band 11 is 255 -
        // 127 * 11 / 22 = 191.5, so 191 and 192 both pass, while red is 128 * 11 / 22 = 64
        // exactly.
        const auto near = [i](int actual, int from, int to) {
            return std::abs(actual - (from + (to - from) * double(i) / 22.0)) <= 0.5;
        };
        QVERIFY2(near(shown.red(), top.red(), bottom.red()) && near(shown.green(), top.green(), bottom.green()) &&
                     near(shown.blue(), top.blue(), bottom.blue()),
                 qPrintable(QString("band %1 is %2").arg(i).arg(shown.name())));
    }
}

// The picture, tiled from the top-left corner, shows along the free row and column.
void CheckTiled(const QImage& image, const QImage& tile) {
    // Brought to the format of the shot, so that whole pixel values, alpha byte included, can be
    // compared.
    const QImage expected = tile.convertToFormat(QImage::Format_RGB32);
    // The modulo repeats the tile: with a tile 100 wide, window column 230 must show tile column
    // 30. One row and one column are enough to catch a wrong origin or a wrong period in either
    // direction.
    for (int x = 0; x < image.width(); ++x)
        QCOMPARE(image.pixel(x, kFreeRow), expected.pixel(x % expected.width(), kFreeRow % expected.height()));
    for (int y = 0; y < image.height(); ++y)
        QCOMPARE(image.pixel(kFreeColumn, y), expected.pixel(kFreeColumn % expected.width(), y % expected.height()));
}

// A picture in which every pixel of a 100 x 100 tile differs, so the repeat shows.
QImage TestTile() {
    // Red gives the column and green the row, so a shifted or transposed tile is noticed. The
    // largest value is 99 * 2 + 30 = 228, which stays within a byte. Pixel (3, 0), for example, is
    // (36, 30, 250).
    QImage tile(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            tile.setPixel(x, y, qRgb(x * 2 + 30, y * 2 + 30, (x + y) % 3 == 0 ? 250 : 20));
    return tile;
}

// A 32-bit bitmap whose header gives an alpha mask, every pixel the colour with alpha 0.
QByteArray TransparentBitmap(int side, QRgb colour) {
    QByteArray bytes;
    // Writes the lowest byte first, as the bitmap format requires: put(108, 4) appends 6C 00 00
    // 00.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    // The pixels start after the 14-byte file header and the 108-byte info header, at offset 122.
    // Rows of four-byte pixels need no padding, so a side of 10 gives 400 bytes of pixels and a
    // file of 522.
    const int infoSize = 108, pixelOffset = 14 + infoSize, imageSize = side * side * 4;
    bytes.append("BM");
    put(pixelOffset + imageSize, 4);
    put(0, 4);
    put(pixelOffset, 4);
    put(infoSize, 4);
    // Width, then height. A positive height means that rows are stored from the bottom up, which
    // makes no difference here because all pixels are alike.
    put(side, 4);
    put(side, 4);
    put(1, 2);   // planes
    put(32, 2);  // bits per pixel
    put(3, 4);   // bit fields
    put(imageSize, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    put(0x00FF0000, 4);  // red, green, blue and alpha masks
    put(0x0000FF00, 4);
    put(0x000000FF, 4);
    put(0xFF000000, 4);
    put(0x73524742, 4);  // sRGB
    // The fields written since infoSize take 60 bytes: 40 for the basic header, 16 for the masks
    // and 4 for the colour space. The remaining 48 stay zero; a field added above has to be taken
    // off here, or the pixels miss their offset.
    bytes.append(QByteArray(infoSize - 60, '\0'));
    // The mask clears the alpha byte that qRgb() sets to 0xFF. A reader that honours the alpha
    // mask sees fully transparent pixels.
    for (int i = 0; i < side * side; ++i)
        put(colour & 0x00FFFFFF, 4);
    return bytes;
}

// Makes a temporary folder the process's current directory for one test.
struct CurrentDirectory {
    // previous is initialised before the constructor body changes the directory, so it holds the
    // old one. The destructor body runs before dir is destroyed, so the process has left the
    // folder by the time it is removed.
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    CurrentDirectory() { QDir::setCurrent(dir.path()); }
    ~CurrentDirectory() { QDir::setCurrent(previous); }
    QString file(const QString& name) const { return dir.filePath(name); }
};

// Plays the user at the colour chooser once it is up.
void AnswerChooser(ui::BasicColourDialog* chooser, std::function<void(ui::BasicColourDialog*)> answer) {
    // Call this before triggering the command: trigger() returns once the chooser has closed, so
    // the answer has to come from a timer running inside the chooser's own event loop. The answer
    // is captured by copy because it runs after this function has returned.
    auto* poll = new QTimer(chooser);
    QObject::connect(poll, &QTimer::timeout, chooser, [chooser, poll, answer] {
        if (!chooser->isVisible())
            return;
        // Stopped before answering, since the simulated clicks may process events and another tick
        // would answer twice. deleteLater() is needed because this code runs inside the timer's
        // own signal.
        poll->stop();
        poll->deleteLater();
        answer(chooser);
    });
    poll->start(5);
}

// Gives -1 for a colour outside the grid, the same value selectedIndex() has when no cell is
// selected.
int BasicIndex(const QColor& colour) {
    const auto& colours = ui::BasicColourDialog::basicColours();
    for (int i = 0; i < int(colours.size()); ++i)
        if (colours[i] == colour)
            return i;
    return -1;
}

// The ends of the first-run gradient. Many tests store the same pair as 0xFF0000 and 0x800080:
// blue is the high byte there, and purple reads the same in both byte orders.
const QColor kBlue(0, 0, 255);
const QColor kPurple(128, 0, 128);

}  // namespace

class TestAppearance : public QObject {
    Q_OBJECT
private slots:
    // Load and Unload are both enabled here, unlike after a successful restore, where just one of
    // them is. That tells the untouched design state from a stored gradient that happens to have
    // the same colours.
    void firstRunShowsTheDesignedGradient() {
        Applet applet;  // no stored look: the restore fails and the design state stays
        CheckGradient(applet.shot(), kBlue, kPurple);
        QCOMPARE(applet.menuStates(), (QList<bool>{true, true, true}));
        QVERIFY(!applet.form->backgroundFill().bitmapKind);
    }

    // The kind decides the menu: a gradient can be recoloured or replaced by a picture, while a
    // bitmap can just be unloaded.
    void restoreShowsTheStoredKind_data() {
        QTest::addColumn<uint>("st");
        QTest::addColumn<bool>("chart");
        QTest::addColumn<QList<bool>>("menu");
        QTest::newRow("gradient") << 0u << false << QList<bool>{true, false, true};
        QTest::newRow("bitmap") << 1u << true << QList<bool>{false, true, false};
        QTest::newRow("any other value is the bitmap") << 7u << true << QList<bool>{false, true, false};
    }
    void restoreShowsTheStoredKind() {
        QFETCH(uint, st);
        QFETCH(bool, chart);
        QFETCH(QList<bool>, menu);
        // Stored as 0x00BBGGRR: red at the top, green at the bottom.
        Applet applet(StoredLook{0x0000FF, 0x00FF00, st});
        QCOMPARE(applet.menuStates(), menu);
        if (chart) {
            // The chart is as large as the window, so CheckTiled compares it without a repeat. The
            // stored red and green must not show anywhere along the two lines.
            const QImage& builtIn = ui::StarChart();
            QCOMPARE(builtIn.size(), QSize(500, 500));
            QCOMPARE(builtIn.depth(), 24);
            CheckTiled(applet.shot(), builtIn);
        } else {
            CheckGradient(applet.shot(), QColor(255, 0, 0), QColor(0, 255, 0));
        }
    }

    // The command looks for sky.bmp in the current directory, so the folder is switched and the
    // tile saved before the first load. Loading a second time after the unload shows that the
    // command can be repeated in one run.
    void loadAndUnloadRoundTrip() {
        CurrentDirectory here;
        const QImage tile = TestTile();
        QVERIFY(tile.save(here.file("sky.bmp"), "BMP"));
        {
            Applet applet(StoredLook{0xFF0000, 0x800080, 0});
            testing::Control<QAction>(*applet.form, "LoadSkyMapBitMap1")->trigger();
            QCOMPARE(applet.appErrors(), QStringList());
            QCOMPARE(applet.menuStates(), (QList<bool>{false, true, false}));
            CheckTiled(applet.shot(), tile);  // five across and five down

            // Unloading brings back the stored gradient, which shows that loading a picture leaves
            // the two colours alone.
            testing::Control<QAction>(*applet.form, "UnloadSkyMapbitmap1")->trigger();
            QCOMPARE(applet.menuStates(), (QList<bool>{true, false, true}));
            CheckGradient(applet.shot(), kBlue, kPurple);

            testing::Control<QAction>(*applet.form, "LoadSkyMapBitMap1")->trigger();
            CheckTiled(applet.shot(), tile);

            // The run ends with the bitmap: the next start shows the built-in chart, not sky.bmp.
            QVERIFY(applet.form->FormClose());
            // 99 stands for a missing value: it matches neither kind, so an unwritten "st" fails
            // the comparison.
            QCOMPARE(applet.store.dword(keys::kFC, "st").value_or(99), 1u);
            // Shares the store with the first window, which is still alive. The file sky.bmp is
            // still in the current directory too, so seeing the chart proves that the start does
            // not pick the file up.
            ui::TMainForm next(applet.store.locations(), applet.dialogs);
            QCOMPARE(next.backgroundFill().bitmapKind, true);
            QVERIFY(!testing::Control<QAction>(next, "LoadSkyMapBitMap1")->isEnabled());
            CheckTiled(next.grab().toImage().convertToFormat(QImage::Format_RGB32), ui::StarChart());
        }
    }

    // The alpha bytes of a 32-bit bitmap do not make the background see-through.
    void loadedBitmapCoversTheWindow() {
        CurrentDirectory here;
        QFile file(here.file("sky.bmp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TransparentBitmap(10, qRgb(10, 200, 30)));
        file.close();
        Applet applet(StoredLook{0xFF0000, 0x800080, 0});
        testing::Control<QAction>(*applet.form, "LoadSkyMapBitMap1")->trigger();
        QCOMPARE(applet.appErrors(), QStringList());
        const QImage shot = applet.shot();
        // The tile is 10 pixels high, so row 10 is already in its second repeat and row 499 is the
        // last of the window. If the alpha counted, the gradient would show through at both.
        QCOMPARE(QColor(shot.pixel(kFreeColumn, kFreeRow)), QColor(10, 200, 30));
        QCOMPARE(QColor(shot.pixel(kFreeColumn, 499)), QColor(10, 200, 30));
    }

    // Contents in angle brackets are markers for a case the test builds itself; other text is
    // written to the file as it stands. The two messages separate a name that cannot be opened as
    // a file from a file that opens but does not hold a usable bitmap.
    void loadFailureChangesNothing_data() {
        QTest::addColumn<QString>("content");  // empty: no file at all
        QTest::addColumn<QString>("message");
        const QString cannotOpen = "Cannot open file sky.bmp.";
        const QString notValid = "Bitmap image is not valid.";
        QTest::newRow("missing") << QString() << cannotOpen;
        QTest::newRow("folder of that name") << QString("<folder>") << cannotOpen;
        QTest::newRow("text") << QString("not a picture") << notValid;
        // A sound picture in the wrong format: the contents decide, not the file name, and being
        // readable as some other image type is not enough.
        QTest::newRow("png under that name") << QString("<png>") << notValid;
        QTest::newRow("empty file") << QString("<empty>") << notValid;
        QTest::newRow("truncated bitmap") << QString("<truncated>") << notValid;
    }
    void loadFailureChangesNothing() {
        QFETCH(QString, content);
        QFETCH(QString, message);
        CurrentDirectory here;
        const QString path = here.file("sky.bmp");
        // Puts the case in place under the name the command will look for. An empty content
        // matches no branch and leaves the folder without the file.
        if (content == "<folder>") {
            QVERIFY(QDir(here.dir.path()).mkdir("sky.bmp"));
        } else if (content == "<png>") {
            QVERIFY(TestTile().save(path, "PNG"));
        } else if (content == "<truncated>") {
            QVERIFY(TestTile().save(path, "BMP"));
            QFile file(path);
            // The file still begins as a bitmap, but 100 bytes cannot hold the 10,000 pixels it
            // announces.
            QVERIFY(file.resize(100));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Opening for writing has already created the file, so skipping the write leaves it
            // with a length of zero.
            if (content != "<empty>")
                file.write(content.toUtf8());
        }
        // Starts from a gradient and takes the shot and the menu states before the command, so
        // that "nothing changed" is checked against this window and not against fixed values.
        Applet applet(StoredLook{0xFF0000, 0x800080, 0});
        const QImage before = applet.shot();
        const QList<bool> menuBefore = applet.menuStates();

        testing::Control<QAction>(*applet.form, "LoadSkyMapBitMap1")->trigger();

        QCOMPARE(applet.appErrors(), QStringList{message});
        QVERIFY(!applet.form->backgroundFill().bitmapKind);
        QCOMPARE(applet.menuStates(), menuBefore);
        QVERIFY(applet.shot() == before);
    }

    // Each command starts the chooser from its own end of the gradient.
    void colourChooser_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("preselected");
        QTest::addColumn<int>("answer");  // a cell to choose, or -1 for Cancel
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        const int red = BasicIndex(QColor(255, 0, 0));
        QTest::newRow("top, cancelled") << "topcolour1" << BasicIndex(kBlue) << -1 << kBlue << kPurple;
        QTest::newRow("bottom, cancelled") << "bottomcolour1" << BasicIndex(kPurple) << -1 << kBlue << kPurple;
        QTest::newRow("top, red") << "topcolour1" << BasicIndex(kBlue) << red << QColor(255, 0, 0) << kPurple;
        QTest::newRow("bottom equal to top") << "bottomcolour1" << BasicIndex(kPurple) << BasicIndex(kBlue) << kBlue
                                             << kBlue;
    }
    void colourChooser() {
        QFETCH(QString, command);
        QFETCH(int, preselected);
        QFETCH(int, answer);
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        Applet applet(StoredLook{0xFF0000, 0x800080, 0});
        // The chooser already exists as a child of the window before any command runs, which is
        // what allows the answer to be arranged in advance.
        ui::BasicColourDialog* chooser = testing::Control<ui::BasicColourDialog>(*applet.form, "ColorDialog1");
        // Neither a cell nor -1 for no selection, so the comparison below fails if the answer did
        // not run.
        int shownSelection = -2;
        int buttons = 0;
        AnswerChooser(chooser, [&](ui::BasicColourDialog* dialog) {
            shownSelection = dialog->selectedIndex();
            buttons = int(dialog->findChildren<QPushButton*>().size());
            if (answer < 0) {
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
                return;
            }
            // The cell's rectangle is in the grid's coordinates, so the click goes to the grid and
            // not to the dialog. It selects the colour; the click on OK then accepts it.
            QTest::mouseClick(dialog->grid(), Qt::LeftButton, {}, dialog->cellRect(answer).center());
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        applet.form->findChild<QAction*>(command)->trigger();

        QCOMPARE(shownSelection, preselected);
        QCOMPARE(buttons, 2);  // OK and Cancel: no way to define custom colours
        QCOMPARE(ui::FromStoredColour(applet.form->backgroundFill().topColour), top);
        QCOMPARE(ui::FromStoredColour(applet.form->backgroundFill().bottomColour), bottom);
        QCOMPARE(applet.menuStates(), (QList<bool>{true, false, true}));
        // Equal ends make all 23 bands one colour, and BandsDown joins neighbours of the same
        // colour into a single run, so CheckGradient would fail on the count.
        if (top == bottom) {
            const std::vector<Band> bands = BandsDown(applet.shot());
            QCOMPARE(int(bands.size()), 1);
            QCOMPARE(QColor(bands.front().colour), top);
        } else {
            CheckGradient(applet.shot(), top, bottom);
        }
    }

    // A colour outside the grid: nothing is highlighted and OK keeps it.
    void chooserKeepsAColourOutsideTheGrid() {
        // In 0x00BBGGRR order, 0x123456 is red 0x56, green 0x34 and blue 0x12, as the last
        // comparison expects.
        Applet applet(StoredLook{0x123456, 0x800080, 0});
        auto* chooser = testing::Control<ui::BasicColourDialog>(*applet.form, "ColorDialog1");
        AnswerChooser(chooser, [](ui::BasicColourDialog* dialog) {
            QCOMPARE(dialog->selectedIndex(), -1);
            // Nothing in the grid has been clicked, so accepting with Return has to hand back the
            // colour the chooser was started with.
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        testing::Control<QAction>(*applet.form, "topcolour1")->trigger();
        QCOMPARE(ui::FromStoredColour(applet.form->backgroundFill().topColour), QColor(0x56, 0x34, 0x12));
    }

    // Each target gets two rows, one with the window idle and one while a command waits; in the
    // second the menu must stay closed. The title differs: a request there opens nothing even when
    // idle.
    void popupOpensWhereTheRequestReachesTheWindow_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("autoPopup");
        QTest::addColumn<bool>("opens");
        for (const char* target : {"MainForm", "CometLoad", "Panel2", "OutputMemo", "StaticText1"}) {
            QTest::addRow("%s", target) << QString(target) << true << true;
            QTest::addRow("%s during a download", target) << QString(target) << false << false;
        }
        QTest::newRow("title") << QString("LMDLabel1") << true << false;
    }
    void popupOpensWhereTheRequestReachesTheWindow() {
        QFETCH(QString, target);
        QFETCH(bool, autoPopup);
        QFETCH(bool, opens);
        Applet applet;
        applet.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(applet.form.get()));
        // findChild() searches below the window and would not find the window itself, so
        // "MainForm" is handled apart.
        QWidget* receiver =
            target == "MainForm" ? applet.form.get() : applet.form->findChild<QWidget*>(target);
        QVERIFY(receiver);
        // In a scrolling widget the pointer is over the viewport, so a real request arrives there
        // first.
        if (target == "OutputMemo")
            receiver = testing::Control<ui::StatusMemo>(*applet.form, "OutputMemo")->viewport();

        auto* menu = testing::Control<QMenu>(*applet.form, "PopupMenu1");
        bool shown = false;
        // sendEvent() delivers at once, and Qt passes an ignored request on from child to parent,
        // which is how one made on a control can reach the window. The menu's state is therefore
        // final when it is read. Hiding the menu afterwards keeps it from staying open while the
        // waiting command finishes.
        const auto requestMenu = [&] {
            const QPoint local(receiver->width() / 2, receiver->height() / 2);
            QContextMenuEvent request(QContextMenuEvent::Mouse, local, receiver->mapToGlobal(local));
            QApplication::sendEvent(receiver, &request);
            shown = menu->isVisible();
            menu->hide();
        };
        // No download directory is stored: a command stops at its warning.
        if (autoPopup)
            requestMenu();
        else
            QVERIFY(testing::WhileCommandWaits(*applet.form, applet.dialogs, requestMenu));
        QCOMPARE(shown, opens);
    }
};

ORBITROVE_UI_TEST(TestAppearance)

}  // namespace tst_appearance
#include "tst_appearance.moc"
