/*
 * Builds raw HTTP replies and plays a list of them on a loopback port, one per connection in the
 * order they are accepted. On its own thread run() accepts a client, adds an empty request entry,
 * lets serve() play the reply's actions and closes the socket. Bytes from the client are appended
 * to that connection's entry under mutex_, through which the test thread reads them. signal() and
 * stop() reach the server thread through the loop.
 */
#include "ScriptedHttpServer.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/write.hpp>

#include "ServerLoop.h"

namespace orbitrove::testing {

// Headers are given without line ends. Content-Length is added from the body's size, so callers
// should not pass their own.
std::string HttpResponse(int status, const std::string& reason, const std::string& body,
                         const std::vector<std::string>& headers) {
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& header : headers)
        reply += header + "\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return reply + body;
}

// A body of 40 bytes with chunkSize 16 gives chunks headed "10", "10" and "8" in hexadecimal.
// chunkSize must be above zero or the loop would not advance.
std::string ChunkedResponse(int status, const std::string& reason, const std::string& body, std::size_t chunkSize) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        const std::size_t size = std::min(chunkSize, body.size() - at);
        std::string length;
        // Digits come out lowest first, so each goes in front: 16 gives "0", then "10".
        for (std::size_t n = size; n > 0; n /= 16)
            length.insert(length.begin(), kHex[n % 16]);
        reply += length + "\r\n" + body.substr(at, size) + "\r\n";
    }
    // The zero-length chunk ends the body; an empty body consists of it alone.
    return reply + "0\r\n\r\n";
}

// The same size gives the same bytes on every run, so a test can rebuild the expected body instead
// of storing it. The top byte is taken because the low bits of such a generator repeat in short
// cycles.
std::string SampleBody(std::size_t size) {
    std::string body(size, '\0');
    std::uint32_t state = 0x12345678u ^ static_cast<std::uint32_t>(size);
    for (char& c : body) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return body;
}

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

tcp::endpoint Loopback(std::uint16_t port) { return tcp::endpoint(asio::ip::address_v4::loopback(), port); }

}  // namespace

// The loop comes first because the sockets are built on its io context and must be destroyed
// before it.
struct ScriptedHttpServer::Io {
    ServerLoop loop;
    tcp::acceptor acceptor{loop.io()};
    // The connection being served.
    tcp::socket socket{loop.io()};
    std::array<char, 4096> buffer{};
    // signal() calls not yet used by an awaitSignal action.
    std::size_t signals = 0;
};

// Binds to port 0 and returns what the system chose. The acceptor closes on return and nothing
// reserves the port afterwards, so a connection to it is refused as long as nobody else takes it.
std::uint16_t UnusedLoopbackPort() {
    asio::io_context io;
    tcp::acceptor acceptor(io);
    error_code error;
    acceptor.open(tcp::v4(), error);
    if (!error)
        acceptor.bind(Loopback(0), error);
    const tcp::endpoint bound = error ? tcp::endpoint() : acceptor.local_endpoint(error);
    if (error)
        throw std::runtime_error("cannot bind a loopback port");
    return bound.port();
}

ScriptedHttpServer::ScriptedHttpServer(std::vector<HttpReply> replies)
    : replies_(std::move(replies)), io_(std::make_unique<Io>()) {
    try {
        io_->acceptor.open(tcp::v4());
        io_->acceptor.set_option(tcp::acceptor::reuse_address(true));
        io_->acceptor.bind(Loopback(0));
        io_->acceptor.listen(16);
        port_ = io_->acceptor.local_endpoint().port();
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error(std::string("cannot start the scripted HTTP server: ") + error.what());
    }
    // Started last: run() uses the listening acceptor and reads replies_ without the lock.
    thread_ = std::thread([this] { run(); });
}

ScriptedHttpServer::~ScriptedHttpServer() { stop(); }

std::string ScriptedHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// May be called before the destructor, whose own call then returns at once. The lock is released
// before the join because the server thread needs it to record its last connections.
void ScriptedHttpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopped_ = true;
    }
    io_->loop.stop();
    if (thread_.joinable())
        thread_.join();
}

std::vector<std::string> ScriptedHttpServer::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Each accepted connection has an entry, so one that sent nothing counts as well.
std::size_t ScriptedHttpServer::connections() {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Posted to the loop rather than counted in the caller's thread, so the counter needs no lock and
// a waiting action wakes to check it.
void ScriptedHttpServer::signal() {
    Io& io = *io_;
    io.loop.post([&io] { ++io.signals; });
}

void ScriptedHttpServer::run() {
    Io& io = *io_;
    for (std::size_t index = 0;; ++index) {
        const error_code accepted = io.loop.await([&](ServerLoop::Done done) { io.acceptor.async_accept(io.socket, done); },
                                                  [&] { io.acceptor.cancel(); });
        if (io.loop.stopped()) {
            // Connections still in the backlog count too: a test that expects none sees them.
            error_code error;
            if (!accepted) {
                std::lock_guard lock(mutex_);
                requests_.emplace_back();
            }
            io.socket.close(error);
            // Without blocking, accept reports an error once the backlog is empty, and that ends
            // the loop.
            io.acceptor.non_blocking(true, error);
            while (!error) {
                io.acceptor.accept(io.socket, error);
                if (error)
                    break;
                std::lock_guard lock(mutex_);
                requests_.emplace_back();
                io.socket.close(error);
            }
            return;
        }
        if (accepted)
            continue;
        {
            // The entry must exist before serve() runs, because reads append to requests_[index].
            std::lock_guard lock(mutex_);
            requests_.emplace_back();
        }
        if (index < replies_.size())
            serve(io, replies_[index], index);
        error_code ignored;
        io.socket.close(ignored);  // also when the script has no reply for this connection
    }
}

// Appends what one read brings and returns false on an error, a close by the client or an expired
// limit. Without a limit only data, a close or a stop ends the wait.
bool ScriptedHttpServer::readOnce(Io& io, std::size_t index, std::optional<std::chrono::milliseconds> limit) {
    std::size_t got = 0;
    const error_code error = io.loop.await(
        [&](ServerLoop::Done done) {
            io.socket.async_read_some(asio::buffer(io.buffer), [&got, done](error_code e, std::size_t n) {
                got = n;
                done(e);
            });
        },
        [&] {
            error_code ignored;
            io.socket.cancel(ignored);
        },
        limit);
    if (error || got == 0)
        return false;
    std::lock_guard lock(mutex_);
    requests_[index].append(io.buffer.data(), got);
    return true;
}

// Looks for the blank line before reading, as the headers may arrive in several pieces. It does
// not wait for a request body; drain() and the final reads collect that.
bool ScriptedHttpServer::readRequest(Io& io, std::size_t index) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (requests_[index].find("\r\n\r\n") != std::string::npos)
                return true;
        }
        if (!readOnce(io, index, std::nullopt))
            return false;
    }
}

// Takes only what has already arrived, so it does not block the script. With 10000 bytes waiting
// it reads 4096, 4096 and 1808.
void ScriptedHttpServer::drain(Io& io, std::size_t index) {
    for (;;) {
        error_code error;
        const std::size_t waiting = io.socket.available(error);
        if (error || waiting == 0)
            return;
        const std::size_t got = io.socket.read_some(asio::buffer(io.buffer.data(), std::min(waiting, io.buffer.size())), error);
        if (error || got == 0)
            return;
        std::lock_guard lock(mutex_);
        requests_[index].append(io.buffer.data(), got);
    }
}

// False when the client went away: nothing left to play.
bool ScriptedHttpServer::send(Io& io, const std::string& bytes) {
    const error_code error = io.loop.await(
        [&](ServerLoop::Done done) {
            asio::async_write(io.socket, asio::buffer(bytes), [done](error_code e, std::size_t) { done(e); });
        },
        [&] {
            error_code ignored;
            io.socket.cancel(ignored);
        });
    return !error;
}

void ScriptedHttpServer::serve(Io& io, const HttpReply& reply, std::size_t index) {
    if (reply.awaitRequest && !readRequest(io, index))
        return;
    error_code ignored;
    for (const HttpAction& action : reply.actions) {
        drain(io, index);
        switch (action.kind) {
        case HttpAction::Kind::Send:
            // The result is not used: after a failed send the remaining actions still run.
            send(io, action.bytes);
            break;
        case HttpAction::Kind::Repeat:
            // The send sits in the condition, so the first failure ends the repetition.
            for (std::size_t i = 0; i < action.times && send(io, action.bytes); ++i) {
            }
            break;
        case HttpAction::Kind::Pause:
            if (!io.loop.pause(action.delay))
                return;
            break;
        case HttpAction::Kind::Close:
            // Closes only the sending side: the client sees the end of the reply while its own
            // bytes can still be read.
            io.socket.shutdown(tcp::socket::shutdown_send, ignored);
            break;
        case HttpAction::Kind::Reset:
            // Lingering for zero seconds makes close send a reset instead of an orderly end. The
            // return skips the final shutdown and reads, which need an open socket.
            io.socket.set_option(asio::socket_base::linger(true, 0), ignored);
            io.socket.close(ignored);
            return;
        case HttpAction::Kind::Hold:
            // The condition stays false, so no action or signal ends this wait, only a stop of the
            // loop.
            io.loop.runUntil([] { return false; });
            break;
        case HttpAction::Kind::AwaitSignal:
            if (!io.loop.runUntil([&io] { return io.signals > 0; }))
                return;
            // Each signal releases one action. Signals are counted, so one that comes before its
            // action is not lost.
            --io.signals;
            break;
        }
    }
    drain(io, index);
    // Tells the client that the reply is over, which is the only end mark for a body without a
    // length. The limit below applies to each read, so a client that keeps sending is heard for
    // longer than five seconds.
    io.socket.shutdown(tcp::socket::shutdown_send, ignored);
    // Wait for the client to close, so everything it sent is recorded and a close-delimited
    // body is not cut off by a reset from unread data.
    while (readOnce(io, index, std::chrono::milliseconds(5000))) {
    }
}

}  // namespace orbitrove::testing
