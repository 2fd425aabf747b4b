// PathDir on Windows: the drives and their folders as FolderListing offers them, each folder
// read when it is first opened.
#include <windows.h>

#include <commctrl.h>

#include <stdexcept>

#include "applet/FolderWalk.h"
#include "winui/AppletWindow.h"

namespace orbitrove::winui {

using applet::Control;
using Node = applet::FolderNodes::Node;

namespace {

// An item's children are read once; the flag rides in the item's state image bits, which
// the tree does not otherwise use here.
constexpr UINT kLoaded = INDEXTOSTATEIMAGEMASK(1);

std::string JoinFolder(const std::string& parent, const std::string& name) {
    if (!parent.empty() && (parent.back() == '\\' || parent.back() == '/'))
        return parent + name;
    return parent + "\\" + name;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[MAX_PATH + 1] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = MAX_PATH;
    TreeView_GetItem(tree, &query);
    return text;
}

}  // namespace

std::string AppletWindow::pathOf(HTREEITEM item) const {
    if (!item)
        return {};
    TVITEMW query{};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    TreeView_GetItem(controlWindow(Control::PathDir), &query);
    const auto* path = reinterpret_cast<const std::string*>(query.lParam);
    return path ? *path : std::string();
}

HTREEITEM AppletWindow::insertFolder(HTREEITEM parent, HTREEITEM after, const std::string& name, const std::string& path) {
    folderPaths_.push_back(std::make_unique<std::string>(path));
    const std::wstring text = Wide(name);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(folderPaths_.back().get());
    // Shown as openable until the folder is read; a folder without subfolders then loses it.
    insert.item.cChildren = 1;
    return TreeView_InsertItem(controlWindow(Control::PathDir), &insert);
}

void AppletWindow::loadFolder(HTREEITEM item) {
    HWND tree = controlWindow(Control::PathDir);
    if (!item || (TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK) & kLoaded))
        return;
    TreeView_SetItemState(tree, item, kLoaded, TVIS_STATEIMAGEMASK);
    const std::string path = pathOf(item);
    const bool atRoot = TreeView_GetParent(tree, item) == nullptr;
    const std::vector<std::string> names = listing_->folders(path, atRoot);
    for (const std::string& name : names)
        insertFolder(item, TVI_LAST, name, JoinFolder(path, name));
    TVITEMW children{};
    children.mask = TVIF_CHILDREN;
    children.hItem = item;
    children.cChildren = names.empty() ? 0 : 1;
    TreeView_SetItem(tree, &children);
}

HTREEITEM AppletWindow::childNamed(HTREEITEM parent, const std::wstring& name) const {
    HWND tree = controlWindow(Control::PathDir);
    HTREEITEM child = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree);
    for (; child; child = TreeView_GetNextSibling(tree, child)) {
        std::wstring text = ItemText(tree, child);
        // A root's item reads "C:\"; a path's part names the drive as "C:".
        if (!parent && !text.empty() && text.back() == L'\\')
            text.pop_back();
        if (SameName(text, name))
            return child;
    }
    return nullptr;
}

void AppletWindow::addNewFolders(HTREEITEM item) {
    // The items already read stay as they are, and with them the selection and what is open.
    HWND tree = controlWindow(Control::PathDir);
    const std::string path = pathOf(item);
    const bool atRoot = TreeView_GetParent(tree, item) == nullptr;
    HTREEITEM after = TVI_FIRST;
    for (const std::string& name : listing_->folders(path, atRoot)) {
        if (HTREEITEM found = childNamed(item, Wide(name)))
            after = found;
        else
            after = insertFolder(item, after, name, JoinFolder(path, name));
    }
}

void AppletWindow::selectItem(HTREEITEM item) {
    HWND tree = controlWindow(Control::PathDir);
    for (HTREEITEM parent = TreeView_GetParent(tree, item); parent; parent = TreeView_GetParent(tree, parent))
        TreeView_Expand(tree, parent, TVE_EXPAND);
    TreeView_SelectItem(tree, item);
    TreeView_EnsureVisible(tree, item);
}

void AppletWindow::refreshFolders() {
    HWND tree = controlWindow(Control::PathDir);
    const std::string previous = selectedFolder();
    TreeView_DeleteAllItems(tree);
    folderPaths_.clear();
    listing_ = std::make_unique<applet::FolderListing>();
    for (const std::string& root : listing_->roots())
        insertFolder(nullptr, TVI_LAST, root, root);
    if (previous.empty())
        return;
    try {
        selectFolder(previous);
    } catch (const std::runtime_error&) {
        // Its drive is gone: nothing left to select.
    }
}

// The tree's items as the walk (applet/FolderWalk.h) asks for them.
class FolderTreeNodes : public applet::FolderNodes {
public:
    explicit FolderTreeNodes(AppletWindow& window) : window_(window) {}
    Node top(const std::string& name) override { return window_.childNamed(nullptr, Wide(name)); }
    void open(Node node) override { window_.loadFolder(Item(node)); }
    Node child(Node node, const std::string& name) override { return window_.childNamed(Item(node), Wide(name)); }
    void addNewFolders(Node node) override { window_.addNewFolders(Item(node)); }
    std::string pathOf(Node node) const override { return window_.pathOf(Item(node)); }

private:
    static HTREEITEM Item(Node node) { return static_cast<HTREEITEM>(node); }
    AppletWindow& window_;
};

void AppletWindow::selectFolder(const std::string& directory) {
    if (directory.empty())
        return;
    if (!listing_)
        refreshFolders();
    FolderTreeNodes nodes(*this);
    if (Node item = applet::FolderToSelect(nodes, *listing_, directory))
        selectItem(static_cast<HTREEITEM>(item));
}

std::string AppletWindow::selectedFolder() const {
    HWND tree = controlWindow(Control::PathDir);
    std::string path = pathOf(TreeView_GetSelection(tree));
    // "C:\" stays whole: "C:" alone names the drive's current folder.
    if (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

}  // namespace orbitrove::winui
