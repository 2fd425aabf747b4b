#pragma once
// Runs orbitrove-reg (or any program) as a child process on temporary stores, and reads the
// stores back, for the tool's tests and the interop test with Wine's reg.exe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TempStore.h"
#include "settings/Hive.h"
#include "settings/Stores.h"

extern char** environ;

namespace orbitrove::testing {

struct ProcessResult {
    int exitCode = -1;  // -1 when killed by a signal
    std::string out;
    std::string err;
    bool timedOut = false;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs argv[0] (searched on PATH) with the environment changed by env and stdin from /dev/null.
// After `limit` the child's process group is killed. Output that a daemon started by the child
// keeps open (wineserver) does not hold the call up: reading stops once the child has ended.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const Environment& env,
                                std::chrono::seconds limit) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : env)
        variables[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : variables)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (auto& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (auto& text : argvCopy)
        args.push_back(text.data());
    args.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(devNull);
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    ProcessResult result;
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool ended = false;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    for (;;) {
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        int open = 0;
        for (auto& fd : fds)
            open += fd.fd >= 0;
        if (open == 0 && ended)
            break;
        // Once the child has ended, what it wrote is in the pipes: read it without waiting.
        int ready = ::poll(fds, 2, ended ? 0 : 50);
        if (ready == 0 && ended)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timedOut = true;
            ended = true;
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every key and value of both roots, one line each, in the stores' order: equal snapshots mean
// equal stores.
inline std::string Snapshot(const settings::StoreLocations& locations) {
    std::ostringstream out;
    auto walk = [&](auto& self, settings::Hive& hive, const std::string& root, const std::string& path) -> void {
        out << "[" << root << (path.empty() ? "" : "\\") << hive.storedPath(path).value_or(path) << "]\n";
        for (const auto& value : hive.values(path)) {
            out << "  " << value.name << " type=" << static_cast<unsigned>(value.value.type) << " data=";
            for (auto byte : value.value.data)
                out << ' ' << static_cast<unsigned>(byte);
            out << '\n';
        }
        for (const auto& subkey : hive.subkeys(path))
            self(self, hive, root, path.empty() ? subkey : path + "\\" + subkey);
    };
    for (auto root : {settings::RootKey::CurrentUser, settings::RootKey::LocalMachine}) {
        auto hive = settings::OpenHive(root, locations);
        walk(walk, *hive, settings::RootName(root), "");
    }
    return out.str();
}

// Temporary stores laid out as XDG_CONFIG_HOME and XDG_CONFIG_DIRS say, and the tool run on them.
class RegToolStores {
public:
    RegToolStores() {
        store_.locations().currentUser = configHome() / "orbitrove" / "registry" / "HKEY_CURRENT_USER.db";
        store_.locations().localMachine = configDir() / "orbitrove" / "registry" / "HKEY_LOCAL_MACHINE.db";
    }

    std::filesystem::path configHome() const { return store_.dir() / "config"; }
    std::filesystem::path configDir() const { return store_.dir() / "xdg"; }
    const std::filesystem::path& dir() const { return store_.dir(); }
    TempStore& store() { return store_; }
    const settings::StoreLocations& locations() { return store_.locations(); }
    std::string snapshot() { return Snapshot(store_.locations()); }

    ProcessResult reg(std::vector<std::string> args) {
        args.insert(args.begin(), ORBITROVE_REG_TOOL);
        return RunProcess(args,
                          {{"XDG_CONFIG_HOME", configHome().string()},
                           {"XDG_CONFIG_DIRS", configDir().string() + ":/etc/xdg"},
                           // No Wine prefix of the machine takes SkyMap Pro's keys away from the stores.
                           {"WINEPREFIX", (dir() / "no-wine-prefix").string()}},
                          std::chrono::seconds(60));
    }

private:
    TempStore store_;
};

}  // namespace orbitrove::testing
