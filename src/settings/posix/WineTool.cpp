#include "settings/posix/WineTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace orbitrove::settings {

namespace {

class TempOutput {
public:
    TempOutput() {
        char name[] = "/tmp/orbitrove-wine-XXXXXX";
        fd_ = ::mkostemp(name, O_CLOEXEC);
        if (fd_ >= 0)
            ::unlink(name);
    }
    ~TempOutput() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }
    std::string text() const {
        std::string out;
        char buffer[4096];
        for (off_t at = 0;;) {
            ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
            if (got <= 0)
                break;
            out.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
        return out;
    }

private:
    int fd_ = -1;
};

}  // namespace

WineToolResult RunWineTool(const std::filesystem::path& prefix, const std::vector<std::string>& args) {
    WineToolResult result;
    TempOutput output;
    if (output.fd() < 0) {
        result.output = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return result;
    }

    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        if (text.rfind("WINEPREFIX=", 0) != 0 && text.rfind("WINEDEBUG=", 0) != 0 && text.rfind("LC_ALL=", 0) != 0)
            variables.push_back(std::move(text));
    }
    variables.push_back("WINEPREFIX=" + prefix.string());
    variables.push_back("WINEDEBUG=-all");
    // Wine reads its arguments in the locale's character set: UTF-8, as our values are.
    variables.push_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (auto& text : variables)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    std::vector<std::string> argvText{"wine"};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : argvText)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.fd(), STDERR_FILENO);
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, "wine", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        result.output = std::string("cannot start wine: ") + std::strerror(error);
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = output.text();
    return result;
}

}  // namespace orbitrove::settings
