// What assistive tools get from the window in process: a distinct name for every control, the
// text commands as pressable buttons, and the popup menu from the keyboard. The same through
// the real accessibility bus: tests/a11y.
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include "support/FindControl.h"
#include "support/MainFormFixture.h"
#include "support/UiTest.h"
#include "ui/CaptionButton.h"
#include "ui/DirectoryTree.h"
#include "ui/HoverLabel.h"
#include "ui/RadioGroup.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace tst_accessibility {

using namespace orbitrove;
using testing::Control;
using testing::MainFormFixture;

namespace {

// Null for a widget without an accessible interface. Qt keeps the interface and owns it, so
// callers must not delete it.
QAccessibleInterface* Accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// Goes through the action interface an assistive tool uses, with no mouse event involved. A failed
// QVERIFY leaves this helper alone: the test is marked as failed, but its caller runs on.
void Press(QWidget* command) {
    QAccessibleInterface* button = Accessible(command);
    QVERIFY(button && button->actionInterface());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Sorts the accessible names of the window's controls into empty and given ones, then checks
    // that nothing is unnamed and nothing is repeated. The search goes through all descendants
    // whatever their visibility, so controls on hidden panels need names too.
    void everyControlHasADistinctName() {
        MainFormFixture f;
        f.provision();
        ui::TMainForm& form = f.start();
        QStringList names;
        QStringList unnamed;
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            // A new kind of control has to be added here, or its names go unchecked. Check boxes
            // and push buttons count through QAbstractButton; containers and other widgets are
            // passed over.
            const bool control = qobject_cast<ui::HoverLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                                 qobject_cast<QLineEdit*>(widget) || qobject_cast<ui::RadioGroup*>(widget) ||
                                 qobject_cast<ui::DirectoryTree*>(widget) || qobject_cast<ui::StatusMemo*>(widget) ||
                                 qobject_cast<QProgressBar*>(widget);
            if (!control)
                continue;
            const QString name = Accessible(widget)->text(QAccessible::Name);
            // A control without a name is recorded by its object name, which lets a failure say
            // which one it is.
            if (name.isEmpty())
                unnamed << widget->objectName();
            else
                names << name;
        }
        QCOMPARE(unnamed, QStringList());
        // Two controls both called "change" would give two names but one distinct name, and the
        // sizes would differ.
        QStringList distinct = names;
        distinct.removeDuplicates();
        QCOMPARE(names.size(), distinct.size());
        // These names must be present; further names are allowed, so a new control needs no entry
        // here.
        for (const char* expected : {"comet catalogue URL", "change comet URL", "copy comets to floppy",
                                     "satellite catalogue URL", "change satellite URL", "copy satellites to floppy",
                                     "change asteroid catalogue type", "copy asteroids to floppy",
                                     "cancel catalogue configuration", "change download directory",
                                     "cancel download path", "Download COMET data"})
            QVERIFY2(names.contains(expected), expected);
        // The names are for the ear only: what the window shows stays as it is.
        QCOMPARE(Control<QCheckBox>(form, "CometFloppyCheck")->text(), QString("Floppy Copy"));
        QCOMPARE(Control<ui::HoverLabel>(form, "ChangeCometURLBtn")->text(), QString("CHANGE"));
    }

    // A press runs the command as a click does; a command that a click cannot reach (disabled
    // or hidden) ignores it.
    void textCommandsArePressableButtons() {
        MainFormFixture f;
        f.provision();
        ui::TMainForm& form = f.start();
        auto* urlConfig = Control<ui::HoverLabel>(form, "URLConfig");
        QAccessibleInterface* command = Accessible(urlConfig);
        QCOMPARE(command->role(), QAccessible::Button);
        QCOMPARE(command->text(QAccessible::Name), QString("Catalog Configuration"));
        // Press has to be the one action offered, since the whole list is compared.
        QCOMPARE(command->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

        auto* panel = Control<QWidget>(form, "URLConfigPanel");
        // The panel may open or close after doAction() has returned, so both checks poll while
        // events are processed.
        Press(urlConfig);
        QTRY_VERIFY(panel->isVisible());
        Press(Control<QWidget>(form, "CancelURLConfigBtn"));
        QTRY_VERIFY(!panel->isVisible());

        urlConfig->setEnabled(false);
        Press(urlConfig);
        Press(Control<ui::HoverLabel>(form, "AbortLoad"));  // hidden while no asteroid transfer runs
        // That nothing happens cannot be polled for: the panel is hidden at once, and the check
        // would pass too early. Waiting for a zero timer makes the event loop run first, which
        // gives a command deferred by either press its chance to open the panel.
        bool settled = false;
        QTimer::singleShot(0, [&] { settled = true; });
        QTRY_VERIFY(settled);
        QVERIFY(!panel->isVisible());
        // Undoes the test's own change, so that the comparison with the idle states shows just
        // what the presses left behind.
        urlConfig->setEnabled(true);
        QCOMPARE(testing::ControlStates(form), testing::IdleStates());
    }

    // Keys and modifiers travel as int and are cast back when the key is sent. With autoPopup
    // false, the key is pressed while a command waits at its warning, and the menu has to stay
    // closed.
    void popupMenuOpensFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoPopup");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true << true;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true << true;
        QTest::newRow("F10 alone") << int(Qt::Key_F10) << int(Qt::NoModifier) << true << false;
        QTest::newRow("Menu key during a command") << int(Qt::Key_Menu) << int(Qt::NoModifier) << false << false;
    }
    void popupMenuOpensFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoPopup);
        QFETCH(bool, opens);
        MainFormFixture f;
        f.provision();
        f.storeDownloadPath(f.downloadDir() + "-gone");  // a command stops at its warning
        ui::TMainForm& form = f.start();
        auto* menu = Control<QMenu>(form, "PopupMenu1");
        bool shown = false;
        // The key is delivered before keyClick returns, so the menu's state can be read at once;
        // this relies on the menu opening without blocking. Hiding it again keeps an open popup
        // from outliving the check.
        const auto pressKey = [&] {
            QTest::keyClick(&form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            shown = menu->isVisible();
            menu->hide();
        };
        // The result of WhileCommandWaits is verified because shown starts as false, the very
        // value expected in that row: if pressKey did not run, the comparison below would pass
        // without having tested anything.
        if (autoPopup)
            pressKey();
        else
            QVERIFY(testing::WhileCommandWaits(form, f.dialogs, pressKey));
        QCOMPARE(shown, opens);
    }
};

ORBITROVE_UI_TEST(TestAccessibility)

}  // namespace tst_accessibility
#include "tst_accessibility.moc"
