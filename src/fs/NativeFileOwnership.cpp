// Who closes a NativeFile: the same on every platform, whatever closing means there.
#include <utility>

#include "fs/NativeFile.h"

namespace orbitrove::fs {

NativeFile::~NativeFile() { close(); }

NativeFile::NativeFile(NativeFile&& other) noexcept { *this = std::move(other); }

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kClosed);
        path_ = std::move(other.path_);
        written_ = other.written_;
        writeBackStart_ = other.writeBackStart_;
    }
    return *this;
}

}  // namespace orbitrove::fs
