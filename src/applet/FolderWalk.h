#pragma once
// Selecting a directory in the download directory's tree, without a toolkit: which nodes to open
// on the way down and which one to select. Each view keeps its own nodes and only opens, finds
// and adds them when asked.
#include <string>

#include "applet/FolderListing.h"

namespace orbitrove::applet {

// A view's folder tree, as the walk asks it. A node is the view's own handle (null: none).
class FolderNodes {
public:
    using Node = void*;
    virtual ~FolderNodes() = default;
    // The top node of this name ("/"; "C:"), or null when the tree does not offer it.
    virtual Node top(const std::string& name) = 0;
    // Reads a node's folders, once.
    virtual void open(Node node) = 0;
    // The child of this name, by the platform's rule for names, or null.
    virtual Node child(Node node, const std::string& name) = 0;
    // Adds the folders made after the node was read, keeping the nodes already there.
    virtual void addNewFolders(Node node) = 0;
    // The directory a node stands for.
    virtual std::string pathOf(Node node) const = 0;
};

// Opens the nodes down to directory and gives back the one to select: the directory's own or,
// when it is gone, its nearest existing parent's. Null when the selection stays as it is: an
// empty path, or one on a drive or through a folder that the tree does not list. Throws
// std::runtime_error "The <directory> directory does not exist" when nothing of it exists.
FolderNodes::Node FolderToSelect(FolderNodes& nodes, const FolderListing& listing, const std::string& directory);

}  // namespace orbitrove::applet
