#include "SmallTmpfs.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orbitrove::testing {

SmallTmpfs::SmallTmpfs(std::size_t bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbitrove-tmpfs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        reason_ = std::strerror(errno);
        return;
    }
    dir_ = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0)
        mounted_ = true;
    else
        reason_ = std::string("mount: ") + std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs() {
    if (mounted_)
        ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!dir_.empty())
        std::filesystem::remove_all(dir_, ignored);
}

}  // namespace orbitrove::testing
