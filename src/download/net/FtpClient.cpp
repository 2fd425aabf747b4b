#include "download/net/FtpClient.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "download/net/FtpReplyReader.h"
#include "download/net/SlicedIo.h"
#include "download/net/TransferScope.h"
#include "fs/StagingFile.h"
#include "text/Digits.h"

namespace orbitrove::download::net {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

// A data connection reads at most this much at a time; each block goes to the file at once.
constexpr std::size_t kDataBlock = 32768;
constexpr std::size_t kControlBlock = 8192;

// Completion of one asynchronous step; shared with its handler so that a late completion
// (after a time limit or an abort) lands somewhere harmless.
struct Completion {
    bool done = false;
    error_code error;
    std::size_t bytes = 0;
};

std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

struct FtpClient::Impl {
    // Where the conversation stands; enter() is the one place that changes it.
    enum class Phase {
        Closed,    // no control connection
        Commands,  // logged in or logging in: commands and replies on the control connection
        Transfer,  // a retrieval's data span: the listener or the data connection is open
        Aborted,   // the abort came during the data span: every wait of the retrieval ends
    };

    Impl(ports::Pump& p, ports::TransferEvents& e, NetTimeouts t)
        : pump(p), events(e), timeouts(t), sliced(io, p, t.slice) {}

    // Declared first so that it outlives the sockets bound to it.
    asio::io_context io;
    tcp::socket control{io};
    tcp::acceptor listener{io};
    tcp::socket data{io};

    ports::Pump& pump;
    ports::TransferEvents& events;
    NetTimeouts timeouts;
    SlicedIo sliced;

    Phase phase = Phase::Closed;
    int lastCode = 0;
    asio::ip::address peerAddress;

    // Control connection reader: what arrived and is not yet a whole reply stays in the reader.
    unsigned controlGeneration = 0;
    bool controlReadPending = false;
    error_code controlError;
    std::array<char, kControlBlock> controlChunk{};
    FtpReplyReader replies;
    std::deque<FtpReply> earlyReplies;  // replies read while waiting for the data connection

    std::vector<char> dataBlock = std::vector<char>(kDataBlock);

    void enter(Phase next) noexcept { phase = next; }
    bool aborted() const { return phase == Phase::Aborted; }

    // Forgets the reader's state, so that nothing read from an earlier connection (nor a read
    // still pending on it) reaches the next one.
    void resetControlReader() noexcept {
        ++controlGeneration;
        controlReadPending = false;
        controlError.clear();
        replies.clear();
        earlyReplies.clear();
    }

    void closeControl() noexcept {
        error_code ignored;
        control.close(ignored);
        resetControlReader();
        enter(Phase::Closed);
    }

    void closeData() noexcept {
        error_code ignored;
        listener.close(ignored);
        data.close(ignored);
    }

    [[noreturn]] void failAndClose(const std::string& message) {
        closeControl();
        throw FtpError(message);
    }

    void startControlRead() {
        if (controlReadPending || controlError || !control.is_open())
            return;
        controlReadPending = true;
        const unsigned generation = controlGeneration;
        control.async_read_some(asio::buffer(controlChunk), [this, generation](const error_code& error, std::size_t n) {
            if (generation != controlGeneration)
                return;
            controlReadPending = false;
            if (error)
                controlError = error;
            else
                replies.append(std::string_view(controlChunk.data(), n));
        });
    }

    // The next whole reply from what has arrived; a malformed or endless one closes the connection.
    std::optional<FtpReply> parseReply() {
        try {
            return replies.next();
        } catch (const FtpError& error) {
            failAndClose(error.what());
        }
    }

    bool controlLost() const { return controlError || !control.is_open(); }

    // Waits for the next reply on the control connection within the reply time limit. When
    // interruptible, an abort of the data span ends the wait at once.
    FtpReply readReply(bool interruptible = false) {
        if (!earlyReplies.empty()) {
            FtpReply reply = earlyReplies.front();
            earlyReplies.pop_front();
            lastCode = reply.code;
            return reply;
        }
        std::optional<FtpReply> reply;
        bool lost = false;
        const WaitOutcome outcome = sliced.wait(
            [&] {
                reply = parseReply();
                if (reply)
                    return true;
                if (controlLost()) {
                    lost = true;
                    return true;
                }
                startControlRead();
                return false;
            },
            timeouts.idle, Pumping::Yes, [&] { return interruptible && aborted(); });
        if (outcome == WaitOutcome::Interrupted)
            throw FtpError("Transfer aborted");
        if (outcome == WaitOutcome::Expired)
            failAndClose("No reply from the server within the time limit");
        if (lost)
            failAndClose("Connection closed by the server");
        lastCode = reply->code;
        return *reply;
    }

    void send(const std::string& command) {
        if (!control.is_open())
            throw FtpError("Not connected");
        if (command.find_first_of("\r\n") != std::string::npos)
            throw FtpError("Line break in an FTP command");
        auto line = std::make_shared<std::string>(command + "\r\n");
        auto completion = std::make_shared<Completion>();
        asio::async_write(control, asio::buffer(*line), [line, completion](const error_code& error, std::size_t) {
            completion->done = true;
            completion->error = error;
        });
        if (sliced.wait([&] { return completion->done; }, timeouts.idle, Pumping::Yes) != WaitOutcome::Done)
            failAndClose("The server does not take the command " + command);
        if (completion->error)
            failAndClose("Connection lost: " + completion->error.message());
        pump.pump();
    }

    FtpReply expect(std::initializer_list<int> accepted, const std::string& what, bool interruptible = false) {
        FtpReply reply = readReply(interruptible);
        if (std::find(accepted.begin(), accepted.end(), reply.code) == accepted.end())
            throw FtpError("Unexpected reply to " + what + ": " + reply.lastLine);
        return reply;
    }

    void openControl(const std::string& host, std::uint16_t port) {
        const auto deadline = Clock::now() + timeouts.connect;
        // PORT announces an IPv4 address, so the control connection is IPv4 too.
        tcp::resolver resolver(io);
        struct Resolved {
            bool done = false;
            error_code error;
            tcp::resolver::results_type endpoints;
        };
        auto resolved = std::make_shared<Resolved>();
        resolver.async_resolve(tcp::v4(), host, std::to_string(port),
                               [resolved](const error_code& error, tcp::resolver::results_type endpoints) {
                                   resolved->done = true;
                                   resolved->error = error;
                                   resolved->endpoints = std::move(endpoints);
                               });
        // The window waits for resolving and connecting: no pumping here.
        if (sliced.wait([&] { return resolved->done; }, Left(deadline), Pumping::No) != WaitOutcome::Done) {
            resolver.cancel();
            throw FtpError("Name resolution of " + host + " timed out");
        }
        if (resolved->error || resolved->endpoints.empty())
            throw FtpError("Cannot resolve " + host + ": " + resolved->error.message());

        auto connected = std::make_shared<Completion>();
        asio::async_connect(control, resolved->endpoints, [connected](const error_code& error, const tcp::endpoint&) {
            connected->done = true;
            connected->error = error;
        });
        if (sliced.wait([&] { return connected->done; }, Left(deadline), Pumping::No) != WaitOutcome::Done)
            failAndClose("Connection to " + host + " timed out");
        if (connected->error)
            failAndClose("Cannot connect to " + host + ": " + connected->error.message());
        error_code error;
        peerAddress = control.remote_endpoint(error).address();
        if (error)
            failAndClose("Connection to " + host + " lost: " + error.message());
        resetControlReader();
        enter(Phase::Commands);
    }

    void login(const std::string& user, const std::string& password) {
        expect({220}, "the connection");
        send("USER " + user);
        const FtpReply reply = readReply();
        if (reply.code == 331) {
            send("PASS " + password);
            expect({230}, "PASS");
        } else if (reply.code != 230) {
            throw FtpError("Login refused: " + reply.lastLine);
        }
        send("TYPE I");
        expect({200}, "TYPE I");
        send("SYST");
        expect({200, 215, 500}, "SYST");
    }

    // Opens the listener on the control connection's own IPv4 address, port chosen by the system.
    std::string openListener() {
        error_code error;
        const tcp::endpoint local = control.local_endpoint(error);
        if (error || !local.address().is_v4())
            throw FtpError("No IPv4 address to announce for the data connection");
        listener.open(tcp::v4(), error);
        if (!error)
            listener.bind(tcp::endpoint(local.address(), 0), error);
        if (!error)
            listener.listen(asio::socket_base::max_listen_connections, error);
        const tcp::endpoint bound = error ? tcp::endpoint() : listener.local_endpoint(error);
        if (error)
            throw FtpError("Cannot listen for the data connection: " + error.message());
        const auto bytes = local.address().to_v4().to_bytes();
        const unsigned port = bound.port();
        return "PORT " + std::to_string(bytes[0]) + "," + std::to_string(bytes[1]) + "," + std::to_string(bytes[2]) +
               "," + std::to_string(bytes[3]) + "," + std::to_string(port >> 8) + "," + std::to_string(port & 0xff);
    }

    // Accepts the data connection; one from any address but the server's is closed and the wait goes on.
    void startAccept(const std::shared_ptr<Completion>& accepted) {
        listener.async_accept(data, [this, accepted](const error_code& error) {
            if (accepted->done)
                return;
            if (!error) {
                error_code ignored;
                const tcp::endpoint remote = data.remote_endpoint(ignored);
                if (ignored || remote.address() != peerAddress) {
                    data.close(ignored);
                    startAccept(accepted);
                    return;
                }
            }
            accepted->done = true;
            accepted->error = error;
        });
    }

    // Lets a connection that is already waiting be accepted before a reply or a loss is judged.
    void takeWaitingCompletions() {
        io.restart();
        io.poll();
    }

    // No time limit: only the abort (or the server) ends this wait.
    void awaitDataConnection(const std::shared_ptr<Completion>& accepted) {
        for (;;) {
            std::optional<FtpReply> reply;
            const WaitOutcome outcome = sliced.wait(
                [&] {
                    if (accepted->done)
                        return true;
                    reply = parseReply();
                    if (reply || controlLost())
                        return true;
                    startControlRead();
                    return false;
                },
                std::nullopt, Pumping::Yes, [&] { return aborted(); });
            if (outcome == WaitOutcome::Interrupted)
                throw FtpError("Transfer aborted");
            if (accepted->done && !reply)
                break;
            if (reply) {
                // The server may have connected, sent everything and replied before the accept
                // was handled: take a connection already waiting before judging the reply.
                takeWaitingCompletions();
                if (!accepted->done && reply->code >= 400) {
                    // A server that cannot reach us says so on the control connection.
                    lastCode = reply->code;
                    throw FtpError("No data connection: " + reply->lastLine);
                }
                // At most the final reply and the one after a 426 can come before the data.
                if (earlyReplies.size() >= 2)
                    failAndClose("Too many replies before the data connection: " + reply->lastLine);
                earlyReplies.push_back(*reply);
                continue;
            }
            // The server may have connected and finished before closing: take what is queued.
            takeWaitingCompletions();
            if (accepted->done)
                break;
            failAndClose("Connection closed by the server");
        }
        if (accepted->error)
            throw FtpError("Data connection failed: " + accepted->error.message());
    }

    // Reads the file's data until the server closes the data connection. Blocks already waiting
    // are read at once; only when none is waiting does the loop wait on the socket, pumping.
    std::uint64_t receive(fs::StagingFile& file, TransferScope& transfer) {
        std::uint64_t total = 0;
        error_code ignored;
        data.non_blocking(true, ignored);
        for (;;) {
            if (aborted())
                throw FtpError("Transfer aborted");
            error_code error;
            const std::size_t bytes = data.read_some(asio::buffer(dataBlock), error);
            if (error == asio::error::would_block || error == asio::error::try_again) {
                auto ready = std::make_shared<Completion>();
                data.async_wait(tcp::socket::wait_read, [ready](const error_code& waitError) {
                    ready->done = true;
                    ready->error = waitError;
                });
                const WaitOutcome outcome =
                    sliced.wait([&] { return ready->done; }, std::nullopt, Pumping::Yes, [&] { return aborted(); });
                if (outcome == WaitOutcome::Interrupted || aborted())
                    throw FtpError("Transfer aborted");
                if (ready->error)
                    throw FtpError("Data connection lost: " + ready->error.message());
                continue;
            }
            if (error == asio::error::eof)
                return total;
            if (error)
                throw FtpError("Data connection lost: " + error.message());
            file.write(dataBlock.data(), bytes);
            total += bytes;
            transfer.progress(total);
            pump.pump();
        }
    }

    // The data span of one retrieval: the listener and the data connection live inside it.
    class DataSpan {
    public:
        explicit DataSpan(Impl& impl) : impl_(impl) { impl_.enter(Phase::Transfer); }
        ~DataSpan() { end(); }
        DataSpan(const DataSpan&) = delete;
        DataSpan& operator=(const DataSpan&) = delete;
        void end() noexcept {
            impl_.closeData();
            if (impl_.phase == Phase::Transfer || impl_.phase == Phase::Aborted)
                impl_.enter(impl_.control.is_open() ? Phase::Commands : Phase::Closed);
        }
        // An abort from a pump during one of the span's replies.
        void throwIfAborted() const {
            if (impl_.aborted())
                throw FtpError("Transfer aborted");
        }

    private:
        Impl& impl_;
    };
};

FtpClient::FtpClient(ports::Pump& pump, ports::TransferEvents& events, NetTimeouts timeouts)
    : impl_(std::make_unique<Impl>(pump, events, timeouts)) {}

FtpClient::~FtpClient() { disconnect(); }

bool FtpClient::connected() const { return impl_->control.is_open(); }

void FtpClient::disconnect() noexcept {
    impl_->closeData();
    impl_->closeControl();
}

void FtpClient::connect(const std::string& host, std::uint16_t port, const std::string& user,
                        const std::string& password) {
    disconnect();
    impl_->openControl(host, port);
    try {
        impl_->login(user, password);
    } catch (...) {
        disconnect();
        throw;
    }
}

void FtpClient::changeDir(const std::string& directory) {
    impl_->send("CWD " + directory);
    impl_->expect({250}, "CWD");
}

std::int64_t FtpClient::size(const std::string& fileName) {
    impl_->send("SIZE " + fileName);
    const FtpReply reply = impl_->readReply();
    if (reply.code != 213)
        return -1;
    // The text after the first blank, as a decimal number.
    const std::size_t blank = reply.lastLine.find(' ');
    if (blank == std::string::npos)
        return -1;
    std::string number = reply.lastLine.substr(blank + 1);
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t'))
        number.pop_back();
    if (!text::AllDigits(number) || number.size() > 18)
        return -1;
    return std::stoll(number);
}

std::uint64_t FtpClient::retrieve(const std::string& remoteFile, const std::string& localPath) {
    Impl& impl = *impl_;
    if (!impl.control.is_open())
        throw FtpError("Not connected");
    // The local file and the listener exist before PORT: a later failure leaves the file empty,
    // and a cut transfer what arrived; the caller judges it.
    fs::StagingFile file = fs::StagingFile::AtScratchName(localPath);
    file.keepWhateverArrives();
    file.create();
    Impl::DataSpan span(impl);
    const std::string portCommand = impl.openListener();
    auto accepted = std::make_shared<Completion>();
    impl.startAccept(accepted);

    impl.send(portCommand);
    impl.expect({200}, "PORT", true);
    span.throwIfAborted();
    impl.send("RETR " + remoteFile);
    impl.expect({125, 150}, "RETR", true);

    impl.awaitDataConnection(accepted);
    std::uint64_t written = 0;
    {
        // The client announces no length of its own: the size the server gave is the caller's.
        TransferScope transfer(impl.events, 0);
        written = impl.receive(file, transfer);
        span.end();
        file.close();
        transfer.end();
    }

    FtpReply reply = impl.readReply();
    if (reply.code == 426) {
        reply = impl.readReply();
        if (reply.code != 226)
            throw FtpError("Unexpected reply after 426: " + reply.lastLine);
    } else if (reply.code != 225 && reply.code != 226 && reply.code != 250) {
        throw FtpError("Transfer failed: " + reply.lastLine);
    }
    return written;
}

int FtpClient::lastReplyCode() const { return impl_->lastCode; }

void FtpClient::abort() {
    Impl& impl = *impl_;
    if (impl.control.is_open()) {
        error_code ignored;
        asio::write(impl.control, asio::buffer("ABOR\r\n", 6), ignored);
    }
    if (impl.phase == Impl::Phase::Transfer) {
        impl.enter(Impl::Phase::Aborted);
        impl.closeData();
    }
}

void FtpClient::setTimeouts(NetTimeouts timeouts) {
    impl_->timeouts = timeouts;
    impl_->sliced.setSlice(timeouts.slice);
}

}  // namespace orbitrove::download::net
