// Windows has no tmpfs to mount: the disk-full cases run on Linux only.
#include "SmallTmpfs.h"

namespace orbitrove::testing {

SmallTmpfs::SmallTmpfs(std::size_t) : reason_("Windows has no tmpfs") {}

SmallTmpfs::~SmallTmpfs() = default;

}  // namespace orbitrove::testing
