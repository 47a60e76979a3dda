// A program the tools' tests start with an argument vector and leave running in the background,
// its output read as it comes.
#pragma once

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A program running in the background (stdout and stderr together into output).
class RunningTool {
public:
    explicit RunningTool(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            _pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        _out = fds[0];
    }
    ~RunningTool() {
        finish();
        if (_out >= 0)
            ::close(_out);
    }
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    // Reads until the output holds text; false when the tool ends or 20 s pass first.
    bool waitFor(const std::string& text) {
        for (int waited = 0; output.find(text) == std::string::npos; waited += 50) {
            struct pollfd p = {_out, POLLIN, 0};
            if (waited > 20000 || ::poll(&p, 1, 50) < 0)
                return false;
            if ((p.revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[1024];
                const ssize_t n = ::read(_out, buffer, sizeof buffer);
                if (n <= 0)
                    return output.find(text) != std::string::npos;
                output.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return true;
    }
    // Reads everything up to the end and waits for it; the exit status.
    int finish() {
        if (_pid <= 0)
            return _status;
        char buffer[4096];
        ssize_t n = 0;
        while (_out >= 0 && ((n = ::read(_out, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0)
                output.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = 0;
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return _status;
    }
    std::string output;

private:
    pid_t _pid = 0;
    int _out = -1;
    int _status = -1;
};
