// The route script as a child of the test program: it prints its port, and ends when its input,
// held here, closes with the program.
#include "RouteScript.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace orbitrove::testing {

namespace {

class RouteScriptChild {
public:
    RouteScriptChild() {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return;
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        char python[] = "python3";
        char script[] = ORBITROVE_ROUTE_SCRIPT;
        char* argv[] = {python, script, nullptr};
        const bool started = ::posix_spawnp(&pid_, python, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        hold_ = input[1];
        if (FILE* port = ::fdopen(output[0], "r")) {
            char line[16] = {};
            if (started && std::fgets(line, sizeof line, port)) {
                const std::string digits(line, std::string(line).find_last_of("0123456789") + 1);
                if (!digits.empty())
                    base_ = "http://127.0.0.1:" + digits;
            }
            std::fclose(port);
        } else {
            ::close(output[0]);
        }
        if (!started)
            pid_ = -1;
    }
    ~RouteScriptChild() {
        ::close(hold_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    std::string base_;

private:
    pid_t pid_ = -1;
    int hold_ = -1;
};

}  // namespace

std::string RouteScriptBase() {
    static RouteScriptChild child;
    return child.base_;
}

}  // namespace orbitrove::testing
