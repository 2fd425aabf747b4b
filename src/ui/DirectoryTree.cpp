#include "ui/DirectoryTree.h"

namespace orbitrove::ui {

DirectoryTree::DirectoryTree(QWidget* parent) : QTreeWidget(parent) { setHeaderHidden(true); }

void DirectoryTree::refresh() {}

void DirectoryTree::selectDirectory(const QString&) {}

QString DirectoryTree::selectedDirectory() const { return {}; }

}  // namespace orbitrove::ui
