#include "PyFtpServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <stdexcept>

extern char** environ;

namespace orbitrove::testing {

bool PyFtpServer::Available() {
    return std::system((std::string(kPython) + " -c 'import pyftpdlib' >/dev/null 2>&1").c_str()) == 0;
}

PyFtpServer::PyFtpServer(const std::filesystem::path& root) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string directory = root.string();
    const char* argv[] = {kPython, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0", "-d", directory.c_str(), nullptr};
    const int spawned = posix_spawn(&pid_, kPython, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start pyftpdlib");
    }
    // The server logs every command: keep reading so that it never blocks on a full pipe.
    std::promise<std::uint16_t> started;
    portFuture_ = started.get_future();
    reader_ = std::thread([fd = pipeFds[0], started = std::move(started)]() mutable {
        const std::regex banner(R"(starting FTP server on 127\.0\.0\.1:(\d+))");
        std::string pending;
        bool announced = false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            if (announced)
                continue;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::smatch match;
            if (std::regex_search(pending, match, banner)) {
                announced = true;
                started.set_value(static_cast<std::uint16_t>(std::stoi(match[1])));
            }
        }
        if (!announced)
            started.set_value(0);
        ::close(fd);
    });
}

PyFtpServer::~PyFtpServer() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reader_.join();
}

std::uint16_t PyFtpServer::port() {
    if (!port_ && portFuture_.valid()) {
        if (portFuture_.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            return 0;
        port_ = portFuture_.get();
    }
    return port_;
}

}  // namespace orbitrove::testing
