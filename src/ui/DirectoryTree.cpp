#include "ui/DirectoryTree.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <stdexcept>

#include "applet/FolderWalk.h"


namespace orbitrove::ui {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLoadedRole = Qt::UserRole + 1;

const QString kRoot = QStringLiteral("/");

const QColor kGrey(128, 128, 128);
const QColor kYellow(255, 255, 0);
const QColor kPaleYellow(255, 255, 204);
const QColor kSelection(0, 0, 128);
const QColor kHover(160, 160, 160);

// Entries under the mouse get a lighter background; the selection keeps its own colour.
class HoverDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if ((option.state & QStyle::State_MouseOver) && !(option.state & QStyle::State_Selected))
            painter->fillRect(option.rect, kHover);
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QString ChildPath(const QString& parent, const QString& name) {
    return parent == kRoot ? kRoot + name : parent + QLatin1Char('/') + name;
}

QTreeWidgetItem* NewFolderItem(const QString& name, const QString& path) {
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, kPathRole, path);
    item->setData(0, kLoadedRole, false);
    // Shown until the folder is read; a folder without subfolders then loses it.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

}  // namespace

DirectoryTree::DirectoryTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    QPalette look = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        look.setColor(group, QPalette::Base, kGrey);
        look.setColor(group, QPalette::Window, kGrey);
        look.setColor(group, QPalette::Text, kYellow);
        look.setColor(group, QPalette::WindowText, kPaleYellow);  // the flat frame
        // The same in both groups: the selection stays visible when the tree has no focus.
        look.setColor(group, QPalette::Highlight, kSelection);
        look.setColor(group, QPalette::HighlightedText, kYellow);
    }
    setPalette(look);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setItemDelegate(new HoverDelegate(this));

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { load(item); });
    build();
}

void DirectoryTree::setMountTable(const QString& path) { applet::FolderListing::setMountTable(path.toStdString()); }

bool DirectoryTree::isListedName(const QString& name, bool atRoot) const {
    return listing_.listed(name.toStdString(), atRoot);
}

QString DirectoryTree::pathOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPathRole).toString() : QString();
}

void DirectoryTree::build() {
    clear();
    listing_ = applet::FolderListing();
    auto* root = NewFolderItem(kRoot, kRoot);
    addTopLevelItem(root);
    load(root);
    root->setExpanded(true);
}

QStringList DirectoryTree::listedFolders(const QString& path) const {
    const bool atRoot = path == kRoot;
    // Hidden entries are left out by QDir already; the name rule covers the rest.
    QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    names.removeIf([this, atRoot](const QString& name) { return !isListedName(name, atRoot); });
    return names;
}

void DirectoryTree::load(QTreeWidgetItem* item) {
    if (!item || item->data(0, kLoadedRole).toBool())
        return;
    item->setData(0, kLoadedRole, true);
    const QString path = pathOf(item);
    QList<QTreeWidgetItem*> children;
    for (const QString& name : listedFolders(path))
        children.append(NewFolderItem(name, ChildPath(path, name)));
    item->addChildren(children);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void DirectoryTree::addNewFolders(QTreeWidgetItem* item) {
    // The nodes already read stay as they are, and with them the selection and what is expanded.
    const QString path = pathOf(item);
    int at = 0;
    for (const QString& name : listedFolders(path)) {
        int found = -1;
        for (int i = 0; i < item->childCount() && found < 0; ++i)
            if (item->child(i)->text(0) == name)
                found = i;
        if (found >= 0)
            at = std::max(at, found + 1);
        else
            item->insertChild(at++, NewFolderItem(name, ChildPath(path, name)));
    }
}

QTreeWidgetItem* DirectoryTree::childNamed(QTreeWidgetItem* item, const QString& name) const {
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == name)
            return item->child(i);
    return nullptr;
}

QTreeWidgetItem* DirectoryTree::loadedItem(const QString& path) const {
    if (topLevelItemCount() == 0 || !path.startsWith(kRoot))
        return nullptr;
    QTreeWidgetItem* item = topLevelItem(0);
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        item = childNamed(item, name);
        if (!item)
            return nullptr;
    }
    return item;
}

void DirectoryTree::refresh() {
    const QString previous = selectedDirectory();
    build();
    if (previous.isEmpty())
        return;
    try {
        selectDirectory(previous);
    } catch (const std::runtime_error&) {
        // Its drive is gone: nothing left to select.
    }
}

// The tree's nodes as the walk (applet/FolderWalk.h) asks for them.
class DirectoryTreeNodes : public applet::FolderNodes {
public:
    explicit DirectoryTreeNodes(DirectoryTree& tree) : tree_(tree) {}
    Node top(const std::string& name) override {
        if (name != kRoot.toStdString())
            return nullptr;
        if (tree_.topLevelItemCount() == 0)
            tree_.build();
        return tree_.topLevelItem(0);
    }
    void open(Node node) override { tree_.load(Item(node)); }
    Node child(Node node, const std::string& name) override {
        return tree_.childNamed(Item(node), QString::fromStdString(name));
    }
    void addNewFolders(Node node) override { tree_.addNewFolders(Item(node)); }
    std::string pathOf(Node node) const override { return DirectoryTree::pathOf(Item(node)).toStdString(); }

private:
    static QTreeWidgetItem* Item(Node node) { return static_cast<QTreeWidgetItem*>(node); }
    DirectoryTree& tree_;
};

void DirectoryTree::selectDirectory(const QString& path) {
    DirectoryTreeNodes nodes(*this);
    if (auto* item = static_cast<QTreeWidgetItem*>(applet::FolderToSelect(nodes, listing_, path.toStdString())))
        selectItem(item);
}

void DirectoryTree::selectItem(QTreeWidgetItem* item) {
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
}

QString DirectoryTree::selectedDirectory() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : pathOf(selected.first());
}

}  // namespace orbitrove::ui
