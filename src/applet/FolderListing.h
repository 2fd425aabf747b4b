#pragma once
// Which folders the download directory's tree offers: the roots it starts from and, below them,
// the folders it lists. Linux: the root "/", without hidden folders, the kernel's file systems
// and top-level folders the mount table marks RAM-backed or removable. Windows: the fixed and
// network drives, without hidden folders.
#include <set>
#include <string>
#include <vector>

namespace orbitrove::applet {

class FolderListing {
public:
    // Reads the mount table (Linux) or the drives (Windows) now.
    FolderListing();

    // The tree's top nodes ("/"; "C:\" ...).
    const std::vector<std::string>& roots() const { return roots_; }
    // Whether a folder of this name is listed; atRoot: directly under one of the roots.
    bool listed(const std::string& name, bool atRoot) const;
    // The listed folders of a directory, in name order ignoring case; none when it cannot be read.
    std::vector<std::string> folders(const std::string& directory, bool atRoot) const;

    // A path as the tree walks it: its top node's name ("/"; "C:") then its folders' names; none
    // when no top could hold it (Linux: a relative path).
    std::vector<std::string> pathParts(const std::string& directory) const;
    // The directory a top of this name stands for ("/"; "C:\").
    static std::string topPath(const std::string& top);
    // Whether the tops are drives, each a part of the paths below it (Windows), or the one root
    // "/" (Linux).
    static bool topsAreDrives();

    // The mount table that listings made from now on read (Linux; default /proc/self/mounts;
    // empty: none). Tests give their own.
    static void setMountTable(const std::string& path);

private:
    std::vector<std::string> roots_;
    // Top-level folders left out (Linux: by the mount table).
    std::set<std::string> unoffered_;
};

}  // namespace orbitrove::applet
