// The download-path panel's directory tree on its own, over folders made under /tmp.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

#include "support/UiTest.h"
#include "ui/DirectoryTree.h"

namespace tst_directory_tree {

using orbitrove::ui::DirectoryTree;

namespace {

QStringList ChildNames(const QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

}  // namespace

class TestDirectoryTree : public QObject {
    Q_OBJECT
    QTemporaryDir* folder_ = nullptr;
    QString base_;

    // base/{A/deep, b, c, .hidden/inner} and the file base/f.txt
    void makeFolders() {
        QDir dir(base_);
        QVERIFY(dir.mkpath("A/deep"));
        QVERIFY(dir.mkpath("b"));
        QVERIFY(dir.mkpath("c"));
        QVERIFY(dir.mkpath(".hidden/inner"));
        QFile file(base_ + "/f.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // A mount table file with these lines, kept as long as the test's folder.
    QString mountTable(const QByteArray& lines) {
        const QString path = base_ + "/mounts";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size())
            qFatal("cannot write the mount table");
        return path;
    }

private slots:
    void initTestCase() {
        // The tests use folders under /tmp as a drive, whatever /tmp is on this machine.
        DirectoryTree::setMountTable(QString());
    }

    void init() {
        // Under /tmp, a folder directly under the root: the tree lists it as a drive.
        folder_ = new QTemporaryDir("/tmp/orbitrove-tree-XXXXXX");
        QVERIFY(folder_->isValid());
        base_ = folder_->path();
        makeFolders();
    }
    void cleanup() {
        delete folder_;
        folder_ = nullptr;
    }

    void startsAtTheRootWithItsFoldersAsDrives() {
        DirectoryTree tree;
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QCOMPARE(root->text(0), QString("/"));
        QVERIFY(root->isExpanded());
        const QStringList drives = ChildNames(root);
        QVERIFY(drives.contains("tmp"));
        for (const char* hidden : {"proc", "sys", "dev", "run"})
            QVERIFY2(!drives.contains(hidden), hidden);
        for (const QString& name : drives)
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
        QStringList sorted = drives;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(drives, sorted);
        QVERIFY(tree.selectedDirectory().isEmpty());
    }

    void loadsAFoldersChildrenWhenItIsExpanded() {
        DirectoryTree tree;
        tree.selectDirectory(base_);
        QTreeWidgetItem* item = tree.loadedItem(base_);
        QVERIFY(item);
        QCOMPARE(item->childCount(), 0);  // not read yet
        item->setExpanded(true);
        QCOMPARE(ChildNames(item), (QStringList{"A", "b", "c"}));  // no hidden folder, no file
        QTreeWidgetItem* a = item->child(0);
        QCOMPARE(a->childCount(), 0);
        a->setExpanded(true);
        QCOMPARE(ChildNames(a), QStringList{"deep"});
        QCOMPARE(DirectoryTree::pathOf(a->child(0)), base_ + "/A/deep");
    }

    void selectDirectory_data() {
        QTest::addColumn<QString>("path");      // "@" stands for the test folder
        QTest::addColumn<QString>("selected");  // what is selected afterwards; the start is @/b
        QTest::newRow("existing folder") << "@/A/deep" << "@/A/deep";
        QTest::newRow("trailing separator dropped") << "@/A/" << "@/A";
        QTest::newRow("doubled separators") << "@//A" << "@/A";
        QTest::newRow("vanished: nearest existing parent") << "@/A/gone/deeper" << "@/A";
        QTest::newRow("through a file: its folder") << "@/f.txt/x" << "@";
        QTest::newRow("through a hidden folder: unchanged") << "@/.hidden/inner" << "@/b";
        QTest::newRow("through a dot-dot: unchanged") << "@/A/../c" << "@/b";
        QTest::newRow("virtual file system: unchanged") << "/proc/self" << "@/b";
        QTest::newRow("relative: unchanged") << "tmp" << "@/b";
        QTest::newRow("empty: unchanged") << "" << "@/b";
        QTest::newRow("a drive") << "/tmp" << "/tmp";
        QTest::newRow("the root keeps its separator") << "/" << "/";
    }
    void selectDirectory() {
        QFETCH(QString, path);
        QFETCH(QString, selected);
        DirectoryTree tree;
        tree.selectDirectory(base_ + "/b");
        QCOMPARE(tree.selectedDirectory(), base_ + "/b");
        path.replace("@", base_);
        tree.selectDirectory(path);
        QCOMPARE(tree.selectedDirectory(), selected.replace("@", base_));
        // What is selected is shown: every node above it is expanded.
        QTreeWidgetItem* item = tree.currentItem();
        for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
            QVERIFY(parent->isExpanded());
    }

    void missingFirstFolderFails() {
        DirectoryTree tree;
        tree.selectDirectory(base_);
        const QString missing = "/orbitrove-no-such-drive-" + QFileInfo(base_).fileName() + "/sub";
        try {
            tree.selectDirectory(missing);
            QFAIL("no error");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString(error.what()), "The " + missing + " directory does not exist");
        }
        QCOMPARE(tree.selectedDirectory(), base_);
    }

    void findsAFolderMadeAfterItsParentWasRead() {
        DirectoryTree tree;
        tree.selectDirectory(base_ + "/A");
        tree.loadedItem(base_)->setExpanded(true);
        QVERIFY(QDir(base_).mkpath("later/inside"));
        tree.selectDirectory(base_ + "/later/inside");
        QCOMPARE(tree.selectedDirectory(), base_ + "/later/inside");
        // The sibling already read keeps its place.
        QCOMPARE(ChildNames(tree.loadedItem(base_)), (QStringList{"A", "b", "c", "later"}));
        // A new folder on the way to one the tree does not list: the selection stays as it was.
        QVERIFY(QDir(base_).mkpath("newer/.hidden"));
        tree.selectDirectory(base_ + "/newer/.hidden");
        QCOMPARE(tree.selectedDirectory(), base_ + "/later/inside");
    }

    void refreshRereadsAndKeepsTheSelection() {
        DirectoryTree tree;
        tree.selectDirectory(base_ + "/A/deep");
        QVERIFY(QDir(base_).mkpath("new"));
        tree.refresh();
        QCOMPARE(tree.selectedDirectory(), base_ + "/A/deep");
        QTreeWidgetItem* item = tree.loadedItem(base_);
        QVERIFY(item);
        QVERIFY(ChildNames(item).contains("new"));

        QVERIFY(QDir(base_ + "/A").removeRecursively());
        tree.refresh();
        QCOMPARE(tree.selectedDirectory(), base_);

        DirectoryTree fresh;
        fresh.refresh();
        QVERIFY(fresh.selectedDirectory().isEmpty());
    }

    void treeLeavesOutWhatTheMountTableMarks() {
        // Which folders a table leaves out is the folder listing's (tests/applet); here the tree uses it.
        const QString table = mountTable("/dev/vda / ext4 rw,relatime 0 0\ntmpfs /tmp tmpfs rw,nosuid 0 0\n");
        // The tree built with it: /tmp is no drive, so nothing below it can be selected.
        DirectoryTree::setMountTable(table);
        DirectoryTree tree;
        DirectoryTree::setMountTable(QString());
        const QStringList drives = ChildNames(tree.topLevelItem(0));
        QVERIFY(!drives.contains("tmp"));
        QVERIFY(drives.contains("usr"));
        tree.selectDirectory(base_ + "/A");
        QVERIFY(tree.selectedDirectory().isEmpty());
    }

    void look() {
        DirectoryTree tree;
        const QPalette look = tree.palette();
        QCOMPARE(look.color(QPalette::Base), QColor(128, 128, 128));
        QCOMPARE(look.color(QPalette::Text), QColor(255, 255, 0));
        QCOMPARE(tree.frameShape(), QFrame::Box);
        QCOMPARE(tree.frameShadow(), QFrame::Plain);
        QCOMPARE(look.color(QPalette::WindowText), QColor(255, 255, 204));
        // The selection looks the same with and without focus.
        QCOMPARE(look.color(QPalette::Inactive, QPalette::Highlight), look.color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(look.color(QPalette::Inactive, QPalette::HighlightedText),
                 look.color(QPalette::Active, QPalette::HighlightedText));
        QVERIFY(tree.viewport()->testAttribute(Qt::WA_Hover));
    }
};

ORBITROVE_UI_TEST(TestDirectoryTree)

}  // namespace tst_directory_tree
#include "tst_directory_tree.moc"
