#include "process/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

namespace orbitrove::process {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class TempOutput {
public:
    TempOutput() {
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder && *folder == '/' ? folder : "/tmp") + "/orbitrove-child-XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0)
            ::unlink(name.c_str());
        else
            error_ = errno;
    }
    ~TempOutput() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;
    int fd() const { return fd_; }
    int error() const { return error_; }
    std::string text() const {
        std::string out;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
            if (got <= 0)
                break;
            out.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
        return out;
    }

private:
    int fd_ = -1;
    int error_ = 0;
};

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A descriptor that becomes readable when the child ends, where the kernel offers one.
int ExitNotice(pid_t child) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
#else
    (void)child;
    return -1;
#endif
}

void Pause(int notice, milliseconds duration) {
    if (notice >= 0) {
        pollfd entry{notice, POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(duration.count()));  // a signal ends it early: good
        return;
    }
    const milliseconds step = std::min(duration, milliseconds(20));
    timespec pause{0, static_cast<long>(step.count()) * 1000000L};
    ::nanosleep(&pause, nullptr);
}

// Ends the child and everything in its group, and reaps it.
void KillGroup(pid_t child) {
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);  // in case it left its group
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

ChildResult RunChild(const ChildCommand& command, const ChildLimits& limits) {
    ChildResult result;
    if (command.argv.empty()) {
        result.problem = "no program named";
        return result;
    }
    if (limits.interrupted && limits.interrupted->load()) {
        result.end = ChildEnd::Interrupted;
        return result;
    }
    const Clock::time_point end = Clock::now() + limits.deadline;
    std::optional<TempOutput> output;
    if (command.keepOutput) {
        output.emplace();
        if (output->fd() < 0) {
            result.problem = std::string("cannot create a temporary file: ") + std::strerror(output->error());
            return result;
        }
    }

    std::vector<std::string> argvText = command.argv;
    std::vector<std::string> environmentText;
    if (command.environment)
        environmentText = *command.environment;
    const std::vector<char*> argv = Pointers(argvText);
    const std::vector<char*> envp = Pointers(environmentText);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, output->fd(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output->fd(), STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // A group of its own, to be ended whole; the terminal's Ctrl-C reaches this process, which
    // ends the group itself. Signals back to their defaults and none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(),
                                     command.environment ? envp.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        result.problem = std::strerror(error);
        return result;
    }

    const int notice = ExitNotice(child);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            result.end = WIFEXITED(status) ? ChildEnd::Exited : ChildEnd::Signalled;
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (ended < 0 && errno != EINTR) {
            result.end = ChildEnd::Signalled;  // reaped elsewhere: its status is lost
            break;
        }
        if (limits.interrupted && limits.interrupted->load()) {
            KillGroup(child);
            result.end = ChildEnd::Interrupted;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            KillGroup(child);
            result.end = ChildEnd::TimedOut;
            break;
        }
        const auto left = std::chrono::ceil<milliseconds>(end - now);
        Pause(notice, std::min(left, limits.checkEvery));
    }
    if (notice >= 0)
        ::close(notice);
    if (output)
        result.output = output->text();
    return result;
}

std::string DescribeEnd(const ChildResult& result, const ChildLimits& limits) {
    switch (result.end) {
    case ChildEnd::Exited: return "exited with status " + std::to_string(result.exitCode);
    case ChildEnd::Signalled: return "was ended by a signal";
    case ChildEnd::NotStarted: return "cannot be started: " + result.problem;
    case ChildEnd::Interrupted: return "was interrupted";
    case ChildEnd::TimedOut: {
        const auto seconds = std::chrono::duration<double>(limits.deadline).count();
        char text[32];
        std::snprintf(text, sizeof text, "%g", seconds);
        return std::string("did not finish within ") + text + " s";
    }
    }
    return {};
}

}  // namespace orbitrove::process
