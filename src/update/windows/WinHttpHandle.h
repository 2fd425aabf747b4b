/*
 * Owns one WinHTTP handle, which moves from object to object and is closed by the destructor of
 * the last holder.
 */
#pragma once
// A WinHTTP handle closed on every way out.
#include <windows.h>
#include <winhttp.h>

#include <utility>

namespace orbitrove::update {

class WinHttpHandle {
public:
    WinHttpHandle() = default;
    explicit WinHttpHandle(HINTERNET handle) : handle_(handle) {}
    WinHttpHandle(WinHttpHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    // The swap leaves the old handle with other, whose destructor closes it: for a temporary, at
    // the end of the statement.
    WinHttpHandle& operator=(WinHttpHandle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~WinHttpHandle() {
        if (handle_)
            WinHttpCloseHandle(handle_);
    }
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_ = nullptr;
};

}  // namespace orbitrove::update
