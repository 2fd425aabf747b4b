#include "applet/FolderWalk.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace orbitrove::applet {

namespace {

// Paths here are UTF-8 on every platform.
std::filesystem::path Utf8Path(const std::string& path) { return std::u8string(path.begin(), path.end()); }

bool IsDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

FolderNodes::Node FolderToSelect(FolderNodes& nodes, const FolderListing& listing, const std::string& directory) {
    const std::vector<std::string> parts = listing.pathParts(directory);
    if (parts.empty())
        return nullptr;
    FolderNodes::Node item = nodes.top(parts.front());
    if (!item) {
        if (IsDirectory(Utf8Path(listing.topPath(parts.front()))))
            return nullptr;  // a drive the tree does not offer
        throw std::runtime_error("The " + directory + " directory does not exist");
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const bool atRoot = i == 1;
        nodes.open(item);
        const bool onDisk = IsDirectory(Utf8Path(nodes.pathOf(item)) / Utf8Path(parts[i]));
        FolderNodes::Node child = nodes.child(item, parts[i]);
        if (!child && onDisk && listing.listed(parts[i], atRoot)) {
            // Made after this folder was read.
            nodes.addNewFolders(item);
            child = nodes.child(item, parts[i]);
        }
        if (child) {
            item = child;
            continue;
        }
        if (onDisk)
            return nullptr;  // there, but not a folder the tree lists
        // A drive is part of the path; "/" is not, so there the top-level folder is its first.
        if (atRoot && !listing.topsAreDrives())
            throw std::runtime_error("The " + directory + " directory does not exist");
        break;  // gone: its nearest existing parent stands in
    }
    return item;
}

}  // namespace orbitrove::applet
