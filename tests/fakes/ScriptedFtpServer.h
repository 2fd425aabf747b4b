#pragma once
// An FTP server for tests on 127.0.0.1 with an ephemeral port, on its own thread. It answers each
// command from a reply table, records the exact command lines, and plays RETR in active mode
// from a transfer script (hold the data connection back, stop mid-transfer, a rogue connection
// first, replies merged into one write or split across writes).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orbitrove::testing {

struct FtpTransfer {
    // The reply to RETR before the data.
    std::string preliminary = "150 Opening BINARY mode data connection\r\n";
    // The file's bytes.
    std::string data{};
    // False: the server never opens the data connection.
    bool openDataConnection = true;
    // The data connection's own address (empty: the system's choice).
    std::string sourceAddress{};
    // When set, a connection from this address comes first; the client must close it.
    std::string rogueSourceAddress{};
    // How many bytes go out before the transfer stops (all of them by default).
    std::size_t stopAfter = std::string::npos;
    enum class Stop {
        CloseData,       // close the data connection, then send the final reply
        CloseAll,        // close the data and the control connection: the connection is lost
        WaitForCommand,  // keep the data connection open, read the next command (ABOR), send the final reply
    };
    Stop stop = Stop::CloseData;
    // The final reply (or replies, e.g. "426 ...\r\n226 ...\r\n").
    std::string final = "226 Transfer complete\r\n";
    // The preliminary and the final reply in one write, after the data.
    bool mergeReplies = false;
    // The size of each write on the data connection.
    std::size_t chunk = 64 * 1024;
};

class ScriptedFtpServer {
public:
    // A reply text that makes the server close the control connection instead of answering.
    static const std::string kHangUp;
    // Inside a reply text: the server flushes what comes before and pauses briefly, so that
    // the client reads the reply in two parts.
    static constexpr char kSplit = '\x1f';

    ScriptedFtpServer();
    ~ScriptedFtpServer();
    ScriptedFtpServer(const ScriptedFtpServer&) = delete;
    ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

    std::uint16_t port() const { return port_; }

    // The greeting's raw text; empty: the server never greets.
    void greeting(std::string text);
    // The raw reply to a command word (upper case, e.g. "CWD"); empty: never answers.
    void reply(const std::string& verb, std::string text);
    void transfer(FtpTransfer transfer);

    // The command lines received (without "\r\n"), once the client has closed its connection.
    std::vector<std::string> commands();
    // Control connections accepted so far.
    int sessions() const { return sessions_.load(); }
    // The rogue connection was closed by the client without being used.
    bool rogueRefused() const { return rogueRefused_.load(); }
    // RETR was answered and the data connection is being held back.
    bool holdingData() const { return holdingData_.load(); }
    std::size_t dataSent() const { return dataSent_.load(); }
    // PORT was answered with 200; RETR was received and its transfer script started.
    bool portAccepted() const { return portAccepted_.load(); }
    bool retrieving() const { return retrieving_.load(); }
    // The data connection was closed and the final reply written.
    bool transferEnded() const { return transferEnded_.load(); }

private:
    struct Session;
    void serve();
    void runSession(Session& session);
    void runTransfer(Session& session);
    std::optional<std::string> readCommand(Session& session);
    std::string replyFor(const std::string& verb, const std::string& line);

    std::unique_ptr<struct ScriptedFtpServerIo> io_;
    std::uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable sessionEnded_;
    bool sessionOpen_ = false;
    bool stopping_ = false;
    std::string greeting_ = "220 Scripted FTP server ready\r\n";
    std::map<std::string, std::string> replies_;
    FtpTransfer transfer_;
    std::vector<std::string> commands_;

    std::atomic<int> sessions_{0};
    std::atomic<bool> rogueRefused_{false};
    std::atomic<bool> holdingData_{false};
    std::atomic<std::size_t> dataSent_{0};
    std::atomic<bool> portAccepted_{false};
    std::atomic<bool> retrieving_{false};
    std::atomic<bool> transferEnded_{false};
};

}  // namespace orbitrove::testing
