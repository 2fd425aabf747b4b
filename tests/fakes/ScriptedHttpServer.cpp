#include "ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace orbitrove::testing {

std::string HttpResponse(int status, const std::string& reason, const std::string& body,
                         const std::vector<std::string>& headers) {
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& header : headers)
        reply += header + "\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return reply + body;
}

std::string ChunkedResponse(int status, const std::string& reason, const std::string& body, std::size_t chunkSize) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        const std::size_t size = std::min(chunkSize, body.size() - at);
        std::string length;
        for (std::size_t n = size; n > 0; n /= 16)
            length.insert(length.begin(), kHex[n % 16]);
        reply += length + "\r\n" + body.substr(at, size) + "\r\n";
    }
    return reply + "0\r\n\r\n";
}

std::string SampleBody(std::size_t size) {
    std::string body(size, '\0');
    std::uint32_t state = 0x12345678u ^ static_cast<std::uint32_t>(size);
    for (char& c : body) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return body;
}

namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// False when the client went away: nothing left to play.
bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::uint16_t UnusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    ::close(fd);
    return ntohs(address.sin_port);
}

ScriptedHttpServer::ScriptedHttpServer(std::vector<HttpReply> replies) : replies_(std::move(replies)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0 || ::pipe2(signalPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start the scripted HTTP server");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    stop();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    ::close(signalPipe_[0]);
    ::close(signalPipe_[1]);
}

std::string ScriptedHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void ScriptedHttpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopped_ = true;
    }
    const char byte = 's';
    [[maybe_unused]] const ssize_t ignored = ::write(stopPipe_[1], &byte, 1);
    if (thread_.joinable())
        thread_.join();
}

std::vector<std::string> ScriptedHttpServer::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ScriptedHttpServer::connections() {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void ScriptedHttpServer::signal() {
    const char byte = 'g';
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe_[1], &byte, 1);
}

bool ScriptedHttpServer::waitSignal() {
    pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {signalPipe_[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    if (fds[0].revents)
        return false;
    char byte;
    return ::read(signalPipe_[0], &byte, 1) == 1;
}

bool ScriptedHttpServer::waitStop(std::chrono::milliseconds delay) {
    pollfd stop{stopPipe_[0], POLLIN, 0};
    return ::poll(&stop, 1, static_cast<int>(delay.count())) == 0;
}

void ScriptedHttpServer::run() {
    for (std::size_t index = 0;; ++index) {
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno == EINTR)
            continue;
        if (fds[0].revents) {
            // Connections still in the backlog count too: a test that expects none sees them.
            pollfd pending{listenFd_, POLLIN, 0};
            while (::poll(&pending, 1, 0) > 0) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                std::lock_guard lock(mutex_);
                requests_.emplace_back();
                ::close(fd);
            }
            return;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            requests_.emplace_back();
        }
        if (index < replies_.size())
            serve(fd, replies_[index], index);
        else
            ::close(fd);  // more connections than the script has replies for
    }
}

bool ScriptedHttpServer::readRequest(int fd, std::size_t index) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (requests_[index].find("\r\n\r\n") != std::string::npos)
                return true;
        }
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        std::lock_guard lock(mutex_);
        requests_[index].append(buffer, static_cast<std::size_t>(n));
    }
}

void ScriptedHttpServer::drain(int fd, std::size_t index) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            return;
        std::lock_guard lock(mutex_);
        requests_[index].append(buffer, static_cast<std::size_t>(n));
    }
}

void ScriptedHttpServer::serve(int fd, const HttpReply& reply, std::size_t index) {
    if (reply.awaitRequest && !readRequest(fd, index)) {
        ::close(fd);
        return;
    }
    for (const HttpAction& action : reply.actions) {
        drain(fd, index);
        switch (action.kind) {
        case HttpAction::Kind::Send:
            SendAll(fd, action.bytes);
            break;
        case HttpAction::Kind::Repeat:
            for (std::size_t i = 0; i < action.times && SendAll(fd, action.bytes); ++i) {
            }
            break;
        case HttpAction::Kind::Pause:
            if (!waitStop(action.delay)) {
                ::close(fd);
                return;
            }
            break;
        case HttpAction::Kind::Close:
            ::shutdown(fd, SHUT_WR);
            break;
        case HttpAction::Kind::Reset: {
            const linger abortive{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            ::close(fd);
            return;
        }
        case HttpAction::Kind::Hold:
            waitStop(std::chrono::milliseconds(-1));
            break;
        case HttpAction::Kind::AwaitSignal:
            if (!waitSignal()) {
                ::close(fd);
                return;
            }
            break;
        }
    }
    drain(fd, index);
    ::shutdown(fd, SHUT_WR);
    // Wait for the client to close, so everything it sent is recorded and a close-delimited
    // body is not cut off by a reset from unread data.
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        if (::poll(fds, 2, 5000) <= 0 || fds[0].revents)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        std::lock_guard lock(mutex_);
        requests_[index].append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
}

}  // namespace orbitrove::testing
