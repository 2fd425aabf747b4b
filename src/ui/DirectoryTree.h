#pragma once
// PathDir: a tree of the file system's folders, loaded as nodes are expanded.
//
// The tree starts at the root "/". The folders directly under the root play the part of drives.
// Which folders it lists is applet::FolderListing's rule (no hidden folders, no kernel file
// systems, no RAM-backed or removable top-level folders). Folders are read synchronously when a node is expanded, so what the tree
// shows after a call is settled when the call returns.
#include <QString>
#include <QTreeWidget>

#include "applet/FolderListing.h"

namespace orbitrove::ui {

class DirectoryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryTree(QWidget* parent = nullptr);

    // The mount table that trees built from now on read (default /proc/self/mounts); tests
    // give their own.
    static void setMountTable(const QString& path);

    // Re-reads the folders and selects again the directory that was selected before (or its
    // nearest existing parent).
    void refresh();
    // Expands down to the directory and selects it, or its nearest existing parent; throws
    // std::runtime_error "The <path> directory does not exist" when nothing of it exists.
    // An empty or relative path, or one through a folder the tree does not list, changes nothing.
    void selectDirectory(const QString& path);
    // The selected directory without a trailing separator ("/" for the root); empty when nothing
    // is selected.
    QString selectedDirectory() const;

    // The node of a directory among the nodes loaded so far (nothing is read), or nullptr.
    QTreeWidgetItem* loadedItem(const QString& path) const;
    // The full path a node stands for.
    static QString pathOf(const QTreeWidgetItem* item);
    // Whether a folder of this name is listed (atRoot: directly under "/").
    bool isListedName(const QString& name, bool atRoot) const;

private:
    friend class DirectoryTreeNodes;
    void build();
    // Reads the node's folders the first time it is needed.
    void load(QTreeWidgetItem* item);
    // Adds the node's folders made since it was read.
    void addNewFolders(QTreeWidgetItem* item);
    // The folders of a directory that the tree lists, in name order.
    QStringList listedFolders(const QString& path) const;
    QTreeWidgetItem* childNamed(QTreeWidgetItem* item, const QString& name) const;
    void selectItem(QTreeWidgetItem* item);

    // Which folders are listed, read afresh at every build.
    applet::FolderListing listing_;
};

}  // namespace orbitrove::ui
