#pragma once
// A forked HTTP server on 127.0.0.1 that answers every request with one body, and curl's own
// time for fetching from it. The server lives in its own process, so neither its copy of the
// body nor its CPU counts against the client measured.
#include <arpa/inet.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbitrove::bench {

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::size_t size) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("cannot make a pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            Serve(listener, size, ready[1]);
        }
        ::close(listener);
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (!started)
            throw std::runtime_error("the server did not start");
    }
    ~LoopbackHttpServer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    [[noreturn]] static void Serve(int listener, std::size_t size, int ready) {
        std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                            std::to_string(size) + "\r\nConnection: close\r\n\r\n";
        const std::size_t header = reply.size();
        reply.resize(header + size);
        std::uint32_t seed = 7;
        for (std::size_t i = header; i < reply.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            reply[i] = static_cast<char>(seed >> 24);
        }
        // Only now may the clock start: the first round would otherwise time the body's making.
        [[maybe_unused]] const ssize_t written = ::write(ready, "r", 1);
        ::close(ready);
        for (;;) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            for (std::size_t sent = 0; sent < reply.size();) {
                const ssize_t n = ::send(fd, reply.data() + sent, std::min<std::size_t>(reply.size() - sent, 4 << 20),
                                         MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(fd, SHUT_WR);
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(fd);
        }
    }

    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

// curl's own time for the transfer (connect included), so its process start does not count;
// -1 when curl failed or fetched another size.
inline double CurlSeconds(const std::string& url, std::size_t size, const std::string& output = "/dev/null") {
    const std::string command = "curl -s -o '" + output + "' -w '%{time_total} %{size_download}' '" + url + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    double seconds = -1;
    unsigned long long downloaded = 0;
    if (std::fscanf(pipe, "%lf %llu", &seconds, &downloaded) != 2)
        seconds = -1;
    if (::pclose(pipe) != 0 || downloaded != size)
        return -1;
    return seconds;
}

}  // namespace orbitrove::bench
