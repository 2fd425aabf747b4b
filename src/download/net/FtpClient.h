#pragma once
// Anonymous FTP in active mode on Boost.Asio: our own conversation. No Qt.
#include <cstdint>
#include <memory>
#include <string>

#include "download/net/NetErrors.h"
#include "download/net/Timeouts.h"
#include "ports/Pump.h"
#include "ports/TransferEvents.h"

namespace orbitrove::download::net {

class FtpClient {
public:
    FtpClient(ports::Pump& pump, ports::TransferEvents& events, NetTimeouts timeouts = {});
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // True from connect to disconnect.
    bool connected() const;
    // Closes the control connection without sending anything; never fails.
    void disconnect() noexcept;
    // Connects over IPv4, reads the greeting 220, logs in (PASS only after 331), TYPE I, SYST.
    // On any failure closes the connection, then throws FtpError.
    void connect(const std::string& host, std::uint16_t port, const std::string& user, const std::string& password);
    // CWD; throws unless the reply is 250.
    void changeDir(const std::string& directory);
    // SIZE; -1 when the reply is not 213 or holds no number; never throws for a negative reply.
    std::int64_t size(const std::string& fileName);
    // Creates (empties) the local file and the listening socket, PORT, RETR, the data, the final
    // reply(ies). Returns the number of bytes written to the local file after the final reply;
    // lastReplyCode() tells how it ended. A local file failure is a FileError.
    std::uint64_t retrieve(const std::string& remoteFile, const std::string& localPath);
    int lastReplyCode() const;
    // ABOR on the control connection, then the data connection (or listener) closed; no wait.
    // Safe to call from inside a pump while another call of this client waits: a retrieval whose
    // data connection (or listener) was open then fails with FtpError.
    void abort();

    // Tests shorten the time limits.
    void setTimeouts(NetTimeouts timeouts);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbitrove::download::net
