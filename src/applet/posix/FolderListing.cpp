/*
 * Decides which folders the Linux tree offers and splits paths into the names it walks. The mount
 * table is consulted once, at construction; after that listed() judges by name alone, and
 * folders() applies it to the directories it finds on disk.
 */
#include "applet/FolderListing.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "applet/posix/MountTable.h"

namespace orbitrove::applet {

namespace {

std::string& MountTablePath() {
    static std::string path = "/proc/self/mounts";
    return path;
}

}  // namespace

FolderListing::FolderListing() : roots_{"/"}, unoffered_(UnofferedTopLevelFolders(MountTablePath())) {}

void FolderListing::setMountTable(const std::string& path) { MountTablePath() = path; }

bool FolderListing::listed(const std::string& name, bool atRoot) const {
    if (name.empty() || name.front() == '.')
        return false;
    // Only the top level is restricted: "/run" is left out, "/home/run" is listed.
    if (atRoot) {
        // Kernel and runtime file systems: nothing a download directory belongs in.
        static constexpr std::array<std::string_view, 4> kVirtual{"proc", "sys", "dev", "run"};
        if (std::find(kVirtual.begin(), kVirtual.end(), name) != kVirtual.end() || unoffered_.contains(name))
            return false;
    }
    return true;
}

std::vector<std::string> FolderListing::folders(const std::string& directory, bool atRoot) const {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from the loop's error, so an entry whose type can't be read is skipped
        // without ending the listing. Links to directories count as directories.
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_directory(typeError) && listed(name, atRoot))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

std::vector<std::string> FolderListing::pathParts(const std::string& directory) const {
    if (directory.empty() || directory.front() != '/')
        return {};
    std::vector<std::string> parts{"/"};
    std::size_t start = 1;
    while (start <= directory.size()) {
        // Clamping npos to the size lets the last name end the loop; unclamped, end + 1 would wrap
        // to 0. Empty names are dropped: "/home//ann/" gives "/", "home", "ann".
        const std::size_t end = std::min(directory.find('/', start), directory.size());
        if (end > start)
            parts.push_back(directory.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string FolderListing::topPath(const std::string& top) { return top; }

bool FolderListing::topsAreDrives() { return false; }

}  // namespace orbitrove::applet
