#pragma once
// Which top-level folders the mount table marks as RAM-backed or as removable media: the folder
// tree offers neither as a place for downloads.
#include <set>
#include <string>

namespace orbitrove::applet {

// The names of top-level folders (no slash) that are tmpfs/ramfs mount points, or that are or
// hold a removable-media mount point (/media/cdrom makes "media" one). Reads a file in the
// format of /proc/self/mounts; no file name, or an unreadable file, leaves nothing out.
std::set<std::string> UnofferedTopLevelFolders(const std::string& mountTable);

}  // namespace orbitrove::applet
