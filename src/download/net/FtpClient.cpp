#include "download/net/FtpClient.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "fs/Files.h"

namespace orbitrove::download::net {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

// A data connection reads at most this much at a time; each block goes to the file at once.
constexpr std::size_t kDataBlock = 32768;
constexpr std::size_t kControlBlock = 8192;
// A reply that grows past this without ending is not an FTP server talking.
constexpr std::size_t kReplyLimit = 64 * 1024;

struct Reply {
    int code = 0;
    std::string lastLine;  // the final line, code included
};

// Completion of one asynchronous step; shared with its handler so that a late completion
// (after a time limit or an abort) lands somewhere harmless.
struct Completion {
    bool done = false;
    error_code error;
    std::size_t bytes = 0;
};

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Describe(const Reply& reply) { return reply.lastLine; }

}  // namespace

struct FtpClient::Impl {
    Impl(ports::Pump& p, ports::TransferEvents& e, NetTimeouts t) : pump(p), events(e), timeouts(t) {}

    // Declared first so that it outlives the sockets bound to it.
    asio::io_context io;
    tcp::socket control{io};
    tcp::acceptor listener{io};
    tcp::socket data{io};

    ports::Pump& pump;
    ports::TransferEvents& events;
    NetTimeouts timeouts;

    int lastCode = 0;
    asio::ip::address peerAddress;

    // Control connection reader: what arrived and is not yet a whole reply stays in inbox.
    unsigned controlGeneration = 0;
    bool controlReadPending = false;
    error_code controlError;
    std::array<char, kControlBlock> controlChunk{};
    std::string inbox;
    std::deque<Reply> earlyReplies;  // replies read while waiting for the data connection

    // The data span: from the listener's creation to the end of the file's data.
    bool dataPhase = false;
    bool dataAborted = false;
    std::vector<char> dataBlock = std::vector<char>(kDataBlock);

    enum class Wait { Done, TimedOut, Interrupted };

    // Runs the io_context until done() holds. With pumping, the window's events are processed after
    // every slice in which done() did not come true; interrupted() is checked before each slice.
    template <class DoneFn, class InterruptedFn>
    Wait runUntil(DoneFn&& done, std::optional<Clock::time_point> deadline, bool pumping, InterruptedFn&& interrupted) {
        for (;;) {
            if (done())
                return Wait::Done;
            if (interrupted())
                return Wait::Interrupted;
            auto slice = std::chrono::duration_cast<std::chrono::milliseconds>(timeouts.slice);
            if (deadline) {
                const auto now = Clock::now();
                if (now >= *deadline)
                    return Wait::TimedOut;
                slice = std::min(slice, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
            }
            io.restart();
            io.run_one_for(slice);
            if (done())
                return Wait::Done;
            if (pumping)
                pump.pump();
        }
    }
    template <class DoneFn>
    Wait runUntil(DoneFn&& done, std::optional<Clock::time_point> deadline, bool pumping) {
        return runUntil(std::forward<DoneFn>(done), deadline, pumping, [] { return false; });
    }

    // Forgets the reader's state, so that nothing read from an earlier connection (nor a read
    // still pending on it) reaches the next one.
    void resetControlReader() noexcept {
        ++controlGeneration;
        controlReadPending = false;
        controlError.clear();
        inbox.clear();
        earlyReplies.clear();
    }

    void closeControl() noexcept {
        error_code ignored;
        control.close(ignored);
        resetControlReader();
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
                inbox.append(controlChunk.data(), n);
        });
    }

    // One whole reply from what has arrived, or nothing yet. "NNN-" opens a multi-line reply that
    // ends with a line starting "NNN "; what follows the final line stays for the next reply.
    std::optional<Reply> parseReply() {
        std::size_t position = 0;
        std::optional<Reply> reply;
        std::string code;
        for (;;) {
            const std::size_t end = inbox.find('\n', position);
            if (end == std::string::npos) {
                if (inbox.size() > kReplyLimit)
                    failAndClose("Reply too long");
                return std::nullopt;
            }
            std::string line = inbox.substr(position, end - position);
            position = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!reply) {
                if (line.empty())
                    continue;
                const bool wellFormed = line.size() >= 3 && IsDigits(std::string_view(line).substr(0, 3)) &&
                                        (line.size() == 3 || line[3] == ' ' || line[3] == '-');
                if (!wellFormed)
                    failAndClose("Malformed reply: " + line);
                code = line.substr(0, 3);
                reply = Reply{std::stoi(code), line};
                if (line.size() == 3 || line[3] == ' ')
                    break;
            } else if (line.size() >= 3 && line.compare(0, 3, code) == 0 && (line.size() == 3 || line[3] == ' ')) {
                reply->lastLine = line;
                break;
            }
        }
        inbox.erase(0, position);
        return reply;
    }

    // Waits for the next reply on the control connection within the reply time limit. When
    // interruptible, an abort of the data span ends the wait at once.
    Reply readReply(bool interruptible = false) {
        if (!earlyReplies.empty()) {
            Reply reply = earlyReplies.front();
            earlyReplies.pop_front();
            lastCode = reply.code;
            return reply;
        }
        const auto deadline = Clock::now() + timeouts.idle;
        std::optional<Reply> reply;
        bool lost = false;
        const Wait outcome = runUntil(
            [&] {
                reply = parseReply();
                if (reply)
                    return true;
                if (controlError || !control.is_open()) {
                    lost = true;
                    return true;
                }
                startControlRead();
                return false;
            },
            deadline, true, [&] { return interruptible && dataAborted; });
        if (outcome == Wait::Interrupted)
            throw FtpError("Transfer aborted");
        if (outcome == Wait::TimedOut)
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
        const Wait outcome = runUntil([&] { return completion->done; }, Clock::now() + timeouts.idle, true);
        if (outcome == Wait::TimedOut)
            failAndClose("The server does not take the command " + command);
        if (completion->error)
            failAndClose("Connection lost: " + completion->error.message());
        pump.pump();
    }

    Reply expect(std::initializer_list<int> accepted, const std::string& what, bool interruptible = false) {
        Reply reply = readReply(interruptible);
        if (std::find(accepted.begin(), accepted.end(), reply.code) == accepted.end())
            throw FtpError("Unexpected reply to " + what + ": " + Describe(reply));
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
        if (runUntil([&] { return resolved->done; }, deadline, false) != Wait::Done) {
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
        if (runUntil([&] { return connected->done; }, deadline, false) != Wait::Done)
            failAndClose("Connection to " + host + " timed out");
        if (connected->error)
            failAndClose("Cannot connect to " + host + ": " + connected->error.message());
        error_code error;
        peerAddress = control.remote_endpoint(error).address();
        if (error)
            failAndClose("Connection to " + host + " lost: " + error.message());
        resetControlReader();
    }

    void login(const std::string& user, const std::string& password) {
        expect({220}, "the connection");
        send("USER " + user);
        const Reply reply = readReply();
        if (reply.code == 331) {
            send("PASS " + password);
            expect({230}, "PASS");
        } else if (reply.code != 230) {
            throw FtpError("Login refused: " + Describe(reply));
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

    // No time limit: only the abort (or the server) ends this wait.
    void awaitDataConnection(const std::shared_ptr<Completion>& accepted) {
        for (;;) {
            if (dataAborted)
                throw FtpError("Transfer aborted");
            if (accepted->done)
                break;
            if (std::optional<Reply> reply = parseReply()) {
                // The server may have connected, sent everything and replied before the accept
                // was handled: take a connection already waiting before judging the reply.
                io.restart();
                io.poll();
                if (!accepted->done && reply->code >= 400) {
                    // A server that cannot reach us says so on the control connection.
                    lastCode = reply->code;
                    throw FtpError("No data connection: " + Describe(*reply));
                }
                // At most the final reply and the one after a 426 can come before the data.
                if (earlyReplies.size() >= 2)
                    failAndClose("Too many replies before the data connection: " + Describe(*reply));
                earlyReplies.push_back(*reply);
                continue;
            }
            if (controlError || !control.is_open()) {
                // The server may have connected and finished before closing: take what is queued.
                io.restart();
                io.poll();
                if (accepted->done)
                    break;
                failAndClose("Connection closed by the server");
            }
            startControlRead();
            io.restart();
            io.run_one_for(timeouts.slice);
            if (!accepted->done)
                pump.pump();
        }
        if (accepted->error)
            throw FtpError("Data connection failed: " + accepted->error.message());
    }

    // Reads the file's data until the server closes the data connection. Blocks already waiting
    // are read at once; only when none is waiting does the loop wait on the socket, pumping.
    std::uint64_t receive(fs::OutputFile& file) {
        std::uint64_t total = 0;
        error_code ignored;
        data.non_blocking(true, ignored);
        for (;;) {
            if (dataAborted)
                throw FtpError("Transfer aborted");
            error_code error;
            const std::size_t bytes = data.read_some(asio::buffer(dataBlock), error);
            if (error == asio::error::would_block || error == asio::error::try_again) {
                auto ready = std::make_shared<Completion>();
                data.async_wait(tcp::socket::wait_read, [ready](const error_code& waitError) {
                    ready->done = true;
                    ready->error = waitError;
                });
                const Wait outcome =
                    runUntil([&] { return ready->done; }, std::nullopt, true, [&] { return dataAborted; });
                if (outcome == Wait::Interrupted || dataAborted)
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
            events.work(static_cast<std::int32_t>(
                std::min<std::uint64_t>(total, std::numeric_limits<std::int32_t>::max())));
            pump.pump();
        }
    }

    // The data span of one retrieval: the listener and the data connection live inside it.
    class DataSpan {
    public:
        explicit DataSpan(Impl& impl) : impl_(impl) {
            impl_.dataPhase = true;
            impl_.dataAborted = false;
        }
        ~DataSpan() { end(); }
        DataSpan(const DataSpan&) = delete;
        DataSpan& operator=(const DataSpan&) = delete;
        void end() noexcept {
            impl_.closeData();
            impl_.dataPhase = false;
        }
        // An abort from a pump during one of the span's replies.
        void throwIfAborted() const {
            if (impl_.dataAborted)
                throw FtpError("Transfer aborted");
        }

    private:
        Impl& impl_;
    };
};

namespace {

// The end event comes with every begin, also when the read fails or is aborted.
class WorkSpan {
public:
    explicit WorkSpan(ports::TransferEvents& events) : events_(events) { events_.workBegin(0); }
    ~WorkSpan() { end(); }
    void end() {
        if (open_) {
            open_ = false;
            events_.workEnd();
        }
    }

private:
    ports::TransferEvents& events_;
    bool open_ = true;
};

}  // namespace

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
    const Reply reply = impl_->readReply();
    if (reply.code != 213)
        return -1;
    // The text after the first blank, as a decimal number.
    const std::size_t blank = reply.lastLine.find(' ');
    if (blank == std::string::npos)
        return -1;
    std::string number = reply.lastLine.substr(blank + 1);
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t'))
        number.pop_back();
    if (!IsDigits(number) || number.size() > 18)
        return -1;
    return std::stoll(number);
}

std::uint64_t FtpClient::retrieve(const std::string& remoteFile, const std::string& localPath) {
    Impl& impl = *impl_;
    if (!impl.control.is_open())
        throw FtpError("Not connected");
    // The local file and the listener exist before PORT: a later failure leaves the file empty.
    fs::OutputFile file(localPath);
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
        WorkSpan work(impl.events);
        written = impl.receive(file);
        span.end();
        file.close();
        work.end();
    }

    Reply reply = impl.readReply();
    if (reply.code == 426) {
        reply = impl.readReply();
        if (reply.code != 226)
            throw FtpError("Unexpected reply after 426: " + Describe(reply));
    } else if (reply.code != 225 && reply.code != 226 && reply.code != 250) {
        throw FtpError("Transfer failed: " + Describe(reply));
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
    if (impl.dataPhase) {
        impl.dataAborted = true;
        impl.closeData();
    }
}

void FtpClient::setTimeouts(NetTimeouts timeouts) { impl_->timeouts = timeouts; }

}  // namespace orbitrove::download::net
