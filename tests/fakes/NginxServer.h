#pragma once
// Debian's nginx serving a folder over HTTPS on 127.0.0.1, run as the current user with its
// own prefix, pid file and logs in a temporary folder.
#include <cstdint>
#include <filesystem>
#include <string>

#include "TestCertificates.h"

namespace orbitrove::testing {

class NginxServer {
public:
    static constexpr const char* kBinary = "/usr/sbin/nginx";
    static bool installed();

    // Serves root; its prefix and logs live in work. Throws when nginx does not start.
    NginxServer(const std::filesystem::path& root, const std::filesystem::path& work, const TestCertificates& tls);
    ~NginxServer();  // stops it
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path) const;

private:
    std::filesystem::path work_;
    std::uint16_t port_ = 0;
};

}  // namespace orbitrove::testing
