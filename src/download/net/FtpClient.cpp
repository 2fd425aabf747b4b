#include "download/net/FtpClient.h"

namespace orbitrove::download::net {
// Placeholder until the FTP client lands.
struct FtpClient::Impl {};
FtpClient::FtpClient(ports::Pump&, ports::TransferEvents&, NetTimeouts) : impl_(std::make_unique<Impl>()) {}
FtpClient::~FtpClient() = default;
bool FtpClient::connected() const { return false; }
void FtpClient::disconnect() noexcept {}
void FtpClient::connect(const std::string&, std::uint16_t, const std::string&, const std::string&) { throw FtpError("not available"); }
void FtpClient::changeDir(const std::string&) {}
std::int64_t FtpClient::size(const std::string&) { return -1; }
void FtpClient::retrieve(const std::string&, const std::string&) {}
int FtpClient::lastReplyCode() const { return 0; }
void FtpClient::abort() {}
void FtpClient::setTimeouts(NetTimeouts) {}
}  // namespace orbitrove::download::net
