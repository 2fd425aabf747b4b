#include "settings/posix/WineServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

namespace orbitrove::settings {

namespace stdfs = std::filesystem;

namespace {

// The working folders of this user's processes that carry the socket folder's name: a
// wineserver changes into its socket folder and stays there, wherever its rules put it.
std::vector<stdfs::path> WorkingFoldersNamed(const std::string& name) {
    std::vector<stdfs::path> found;
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return found;
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(processes)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string process = std::string("/proc/") + entry->d_name;
        struct stat owner {};
        if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != user)
            continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlink((process + "/cwd").c_str(), target, sizeof target);
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
            continue;
        stdfs::path folder(std::string(target, static_cast<std::size_t>(length)));
        if (folder.is_absolute() && folder.filename() == name &&
            std::find(found.begin(), found.end(), folder) == found.end())
            found.push_back(std::move(folder));
    }
    ::closedir(processes);
    return found;
}

}  // namespace

std::string WineServerFolderName(const stdfs::path& prefix) {
    struct stat info {};
    if (::stat(prefix.c_str(), &info) != 0)
        return {};
    char name[64];
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return name;
}

std::vector<stdfs::path> WineServerFolders(const stdfs::path& prefix) {
    const std::string name = WineServerFolderName(prefix);
    if (name.empty())
        return {};
    const std::string user = std::to_string(::getuid());
    std::vector<stdfs::path> folders{stdfs::path("/run/user") / user / "wine" / name};
    std::ifstream pointer(prefix / "wineserver");
    std::string folder;
    if (pointer && std::getline(pointer, folder) && !folder.empty() && folder.find('/') == std::string::npos &&
        folder != "." && folder != "..") {
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/' && stdfs::path(tmp) != "/tmp")
            folders.push_back(stdfs::path(tmp) / folder / name);
        folders.push_back(stdfs::path("/tmp") / folder / name);
    }
    folders.push_back(stdfs::path("/tmp") / (".wine-" + user) / name);
    for (stdfs::path& working : WorkingFoldersNamed(name))
        if (std::find(folders.begin(), folders.end(), working) == folders.end())
            folders.push_back(std::move(working));
    return folders;
}

WineServerHold::WineServerHold(const stdfs::path& prefix) {
    std::vector<std::pair<dev_t, ino_t>> held;
    for (const stdfs::path& folder : WineServerFolders(prefix)) {
        // Opened as the regular file a wineserver makes, never through a link, and without
        // waiting on a FIFO planted at its name.
        const int fd = ::open((folder / "lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            // No folder, no lock file: no wineserver has run from there since the machine
            // started. Anything else there is not ours to judge: Wine is asked instead.
            if (errno != ENOENT && errno != ENOTDIR)
                running_ = true;
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            running_ = true;
            continue;
        }
        // One file reached by two names: a second lock in this process would pass anyway, and
        // closing its descriptor would drop the first.
        if (std::find(held.begin(), held.end(), std::pair{info.st_dev, info.st_ino}) != held.end()) {
            ::close(fd);
            continue;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0;
        if (::fcntl(fd, F_SETLK, &lock) == 0) {
            locks_.push_back(fd);
            held.emplace_back(info.st_dev, info.st_ino);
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
