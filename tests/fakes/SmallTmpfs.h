#pragma once
// A tiny tmpfs mounted on a fresh folder for one test: a real "disk full" for the code that
// writes there. Mounting needs Linux and root (posix/SmallTmpfs.cpp; the windows/ one never
// mounts); where it is refused, mounted() is false and reason() says why.
#include <cstddef>
#include <filesystem>
#include <string>

namespace orbitrove::testing {

class SmallTmpfs {
public:
    explicit SmallTmpfs(std::size_t bytes = 64 * 1024);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace orbitrove::testing

// Skips the test with a clear message when the small file system could not be mounted.
#define ORBITROVE_REQUIRE_TMPFS(tmpfs) \
    if (!(tmpfs).mounted())            \
    GTEST_SKIP() << "cannot mount a small tmpfs for the disk-full case: " << (tmpfs).reason()
