#pragma once
// PathDir: a tree of the file system's folders, loaded as nodes are expanded.
#include <QString>
#include <QTreeWidget>

namespace orbitrove::ui {

class DirectoryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryTree(QWidget* parent = nullptr);

    // Re-reads the folders and selects again the directory that was selected before.
    void refresh();
    // Expands down to the directory and selects it, or its nearest existing parent; throws
    // std::runtime_error "The <path> directory does not exist" when nothing of it exists.
    // An empty or relative path, or one through a folder the tree does not list, changes nothing.
    void selectDirectory(const QString& path);
    // The selected directory without a trailing separator; empty when nothing is selected.
    QString selectedDirectory() const;
};

}  // namespace orbitrove::ui
