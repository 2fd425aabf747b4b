// The main window's composition: title, commands, caption buttons, outline, drag area, centring.
#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "support/UiTest.h"
#include "ui/CaptionButton.h"
#include "ui/HoverLabel.h"
#include "ui/MainForm.h"
#include "ui/WindowOutline.h"
#include "support/FindControl.h"

namespace tst_main_window_look {

using namespace orbitrove;

namespace {

// Checks how the main window is composed and how it answers the mouse, without the start-up
// fixture. Applet bundles a temporary store, a dialog recorder and the form built on both; the
// form is declared last, so it is constructed after them and destroyed before them. Each test
// makes its own Applet, so hovering, dragging or moving in one leaves no trace in another. Looks
// are judged through palettes and fonts where possible, and through grabbed images, with Shot and
// Count, where pixels matter.
struct Applet {
    testing::TempStore store;
    testing::RecordingDialogs dialogs;
    ui::TMainForm form{store.locations(), dialogs};
};

// The fixed RGB32 format gives the pixel checks the same layout whatever the platform grabs.
QImage Shot(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Counts exact matches only. The mask drops the alpha byte, so qRgb's opaque alpha cannot spoil
// the comparison; blended pixels at the edges of letters do not count.
int Count(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

}  // namespace

class TestMainWindowLook : public QObject {
    Q_OBJECT
private slots:
    void titleIsRedOnBlackWithAShadow() {
        Applet applet;
        auto* heading = testing::Control<QLabel>(applet.form, "LMDLabel1");
        QCOMPARE(heading->text(), QString("Orbitrove"));
        const QImage title = Shot(heading);
        QCOMPARE(title.size(), QSize(165, 31));
        QCOMPARE(heading->font().pixelSize(), 21);
        QVERIFY(!heading->font().bold());
        // The title has 165 * 31 = 5115 pixels, so more than 2557 must be pure black. The limits
        // are lower bounds because the exact number depends on how the font is drawn.
        QVERIFY(Count(title, qRgb(0, 0, 0)) > 165 * 31 / 2);
        QVERIFY(Count(title, qRgb(255, 0, 0)) > 100);
        QVERIFY(Count(title, qRgb(128, 128, 128)) > 30);  // the shadow (and the edge's dark lines)
    }

    // Every text command fits inside its panel with the window's fonts.
    void commandsFitTheirPanels() {
        Applet applet;
        QList<QWidget*> commandPanels;
        for (const char* name : {"Panel14", "Panel13", "Panel12", "Panel10", "Panel11"})
            commandPanels << testing::Control<QFrame>(applet.form, name);
        for (ui::HoverLabel* label : applet.form.findChildren<ui::HoverLabel*>()) {
            QWidget* panel = label->parentWidget();
            // The window has other hover labels, such as those on the configuration panels, which
            // are not measured here.
            if (!commandPanels.contains(panel))
                continue;
            // The size hint is what the text needs with the current font. The label's own geometry
            // would hide an overflow, since a label that is too small merely cuts its text.
            const QRect text(label->pos(), label->sizeHint());
            QVERIFY2(panel->rect().adjusted(2, 2, -2, -2).contains(text),
                     qPrintable(label->objectName() + " overflows its panel"));
            QCOMPARE(label->font().pixelSize(), 11);
            QVERIFY(!label->font().bold());
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(applet.form.font().pixelSize(), 11);
        // The window's font is bold while the commands' fonts are not, so the labels must not
        // simply inherit it.
        QVERIFY(applet.form.font().bold());
    }

    void hoverColours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("hover");
        for (const char* name : {"CometLoad", "AsteroidLoad", "SatelliteLoad", "AbortLoad"})
            QTest::newRow(name) << QString(name) << QColor(Qt::yellow);
        for (const char* name : {"URLConfig", "LocalConfig"})
            QTest::newRow(name) << QString(name) << QColor(Qt::red);
    }
    // The colour is read from the palette through the whole cycle: black, hover colour, black
    // again, gray while disabled, black once enabled.
    void hoverColours() {
        QFETCH(QString, name);
        QFETCH(QColor, hover);
        Applet applet;
        auto* label = applet.form.findChild<ui::HoverLabel*>(name);
        QVERIFY(label);
        const auto shown = [label] { return label->palette().color(QPalette::WindowText); };
        QCOMPARE(shown(), QColor(Qt::black));
        // Enter and leave are sent as events, so the result does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(label, &enter);
        QCOMPARE(shown(), hover);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        QCOMPARE(shown(), QColor(Qt::black));
        label->setEnabled(false);
        QCOMPARE(shown(), QColor(Qt::gray));
        label->setEnabled(true);
        QCOMPARE(shown(), QColor(Qt::black));
    }

    void captionButtonsShowTheirPictures() {
        Applet applet;
        auto* closeButton = testing::Control<ui::CaptionButton>(applet.form, "CloseApp");
        auto* minimiseButton = testing::Control<ui::CaptionButton>(applet.form, "MinApp");
        QCOMPARE(closeButton->toolTip(), QString("close"));
        QCOMPARE(minimiseButton->toolTip(), QString("minimise"));

        // The bare picture is checked first, background included: an alpha of 0 means that the
        // button's face shows through there.
        const QImage cross = ui::CaptionButton::picture(ui::CaptionButton::Glyph::Close);
        QCOMPARE(cross.size(), QSize(16, 16));
        QCOMPARE(cross.pixelColor(8, 8), QColor(128, 0, 0));
        QCOMPARE(cross.pixelColor(8, 1).alpha(), 0);
        const QImage arrow = ui::CaptionButton::picture(ui::CaptionButton::Glyph::Minimise);
        QCOMPARE(arrow.size(), QSize(16, 16));
        QCOMPARE(arrow.pixelColor(8, 5), QColor(0, 128, 128));   // the shaft
        QCOMPARE(arrow.pixelColor(8, 10), QColor(0, 128, 128));  // the head
        QCOMPARE(arrow.pixelColor(5, 4), QColor(0, 0, 0));       // its outline
        QCOMPARE(arrow.pixelColor(1, 1).alpha(), 0);

        // Centred on the button's face.
        QCOMPARE(Shot(closeButton).pixelColor(12, 12), QColor(128, 0, 0));
        // The picture sits 4 pixels in from the left and top of the button: its point (8, 5)
        // appears at (12, 9), as (8, 8) of the cross appears at (12, 12).
        QCOMPARE(Shot(minimiseButton).pixelColor(12, 9), QColor(0, 128, 128));
    }

    // Points are in window coordinates. Only those on bare background may drag; anything a child
    // covers keeps its own mouse handling.
    void dragOnlyOnTheUncoveredBackground_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("drags");
        QTest::newRow("top-left corner") << QPoint(2, 2) << true;
        QTest::newRow("bottom-right corner") << QPoint(497, 497) << true;
        QTest::newRow("beside the title") << QPoint(160, 40) << true;
        QTest::newRow("title") << QPoint(250, 40) << false;
        QTest::newRow("command panel") << QPoint(130, 200) << false;
        QTest::newRow("command") << QPoint(121 + 46 + 40, 104 + 12 + 8) << false;
        QTest::newRow("status log") << QPoint(200, 400) << false;
        QTest::newRow("progress panel") << QPoint(130, 290) << false;
        QTest::newRow("close button") << QPoint(437, 100) << false;
    }
    void dragOnlyOnTheUncoveredBackground() {
        QFETCH(QPoint, point);
        QFETCH(bool, drags);
        Applet applet;
        // The rule is asked first, then the same point is tried with real mouse events, so the two
        // have to agree.
        QCOMPARE(ui::IsDragPoint(applet.form, point), drags);

        // Press where the point is, pull by (20, 40), release: the window follows or stays.
        applet.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&applet.form));
        const QPoint start = applet.form.pos();
        QWidget* receiver = applet.form.childAt(point);
        // childAt() returns null on bare background, and the form itself then receives the press.
        if (!receiver)
            receiver = &applet.form;
        // QTest takes positions relative to the receiving widget, so the window point is
        // translated first.
        const QPoint local = receiver->mapFrom(&applet.form, point);
        QTest::mousePress(receiver, Qt::LeftButton, {}, local);
        QTest::mouseMove(receiver, local + QPoint(20, 40));
        QTest::mouseRelease(receiver, Qt::LeftButton, {}, local + QPoint(20, 40));
        QCOMPARE(applet.form.pos(), drags ? start + QPoint(20, 40) : start);
    }

    void outlineIsTheWholeSquare() {
        Applet applet;
        QCOMPARE(applet.form.size(), QSize(500, 500));
        // An empty mask means that none is set, which leaves the full square just as a 500 by 500
        // mask does.
        QVERIFY(applet.form.mask().isEmpty() || applet.form.mask() == QRegion(0, 0, 500, 500));
        // A null picture gives the whole rectangle of the given size.
        QCOMPARE(ui::OutlineRegion(QImage(), QSize(500, 500)), QRegion(0, 0, 500, 500));

        // With a picture, its white pixels (exactly white) fall outside.
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(1, 0, qRgb(0, 0, 0));
        picture.setPixel(2, 1, qRgb(254, 255, 255));
        // Two pixels are left inside, one by one: black at (1, 0) and the almost white (254, 255,
        // 255) at (2, 1). The region has the picture's own coordinates and is not stretched to 500
        // by 500.
        QCOMPARE(ui::OutlineRegion(picture, QSize(500, 500)), QRegion(1, 0, 1, 1) + QRegion(2, 1, 1, 1));
    }

    void centredOnTheScreenAtFirstShow() {
        Applet applet;
        applet.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&applet.form));
        const QRect screen = applet.form.screen()->geometry();
        // The frame's centre is compared, so a title bar or border added by the window manager
        // counts too.
        QCOMPARE(applet.form.frameGeometry().center(), screen.center());

        // Only the first time: a moved window stays where it was put.
        applet.form.move(screen.topLeft() + QPoint(10, 20));
        // Hiding and showing again must not trigger the centring a second time.
        applet.form.hide();
        applet.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&applet.form));
        QCOMPARE(applet.form.pos(), screen.topLeft() + QPoint(10, 20));
    }
};

ORBITROVE_UI_TEST(TestMainWindowLook)

}  // namespace tst_main_window_look
#include "tst_main_window_look.moc"
