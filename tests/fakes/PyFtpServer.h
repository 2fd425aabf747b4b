#pragma once
// A real FTP peer for interop tests and benchmarks: Debian's pyftpdlib, started on 127.0.0.1
// with a port of the system's choosing, serving a folder read-only to anonymous users. It ends
// with the object.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace orbitrove::testing {

class PyFtpServer {
public:
    // Debian's Python modules load under this interpreter, not under another python3 on PATH.
    static constexpr const char* kPython = "/usr/bin/python3";
    // Whether pyftpdlib can be imported; a test skips with this text when it cannot.
    static bool Available();
    static constexpr const char* kMissing =
        "pyftpdlib is not installed for /usr/bin/python3 (Debian package python3-pyftpdlib)";

    explicit PyFtpServer(const std::filesystem::path& root);
    ~PyFtpServer();
    PyFtpServer(const PyFtpServer&) = delete;
    PyFtpServer& operator=(const PyFtpServer&) = delete;

    // The port once the server has announced it; 0 when it ended without starting.
    std::uint16_t port();

private:
    pid_t pid_ = -1;
    std::thread reader_;
    std::future<std::uint16_t> portFuture_;
    std::uint16_t port_ = 0;
};

}  // namespace orbitrove::testing
