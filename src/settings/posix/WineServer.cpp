#include "settings/posix/WineServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace orbitrove::settings {

namespace stdfs = std::filesystem;

std::vector<stdfs::path> WineServerFolders(const stdfs::path& prefix) {
    struct stat info {};
    if (::stat(prefix.c_str(), &info) != 0)
        return {};
    char name[64];
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    std::vector<stdfs::path> folders{stdfs::path("/tmp") / (".wine-" + std::to_string(::getuid())) / name};
    std::ifstream pointer(prefix / "wineserver");
    std::string folder;
    if (pointer && std::getline(pointer, folder) && !folder.empty() && folder.find('/') == std::string::npos &&
        folder != "." && folder != "..") {
        // Below $TMPDIR as the wineserver saw it, which may not be ours: both places are tried.
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/' && stdfs::path(tmp) != "/tmp")
            folders.push_back(stdfs::path(tmp) / folder / name);
        folders.push_back(stdfs::path("/tmp") / folder / name);
    }
    return folders;
}

WineServerHold::WineServerHold(const stdfs::path& prefix) {
    for (const stdfs::path& folder : WineServerFolders(prefix)) {
        // No folder, no lock file: no wineserver has run from there since the machine started.
        int fd = ::open((folder / "lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0;
        if (::fcntl(fd, F_SETLK, &lock) == 0) {
            locks_.push_back(fd);
        } else {
            ::close(fd);
            running_ = true;
        }
    }
}

WineServerHold::~WineServerHold() {
    for (int fd : locks_)
        ::close(fd);
}

bool WineServerRunning(const stdfs::path& prefix) { return WineServerHold(prefix).serverRunning(); }

}  // namespace orbitrove::settings
