// A private Xvfb server for one test.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A private X server for one test: Xvfb picks a free display itself (-displayfd), so tests
// that run at the same time never share one. DISPLAY points at it while it lives.
class XvfbServer {
public:
    XvfbServer() {
        _previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        _hadPrevious = std::getenv("DISPLAY") != nullptr;
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            _pid = 0;
            ::close(fds[0]);
            return;
        }
        std::string number;
        char c = 0;
        struct pollfd pfd = {fds[0], POLLIN, 0};
        while (::poll(&pfd, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty()) {
            stop();
            return;
        }
        _display = ":" + number;
        ::setenv("DISPLAY", _display.c_str(), 1);
    }
    ~XvfbServer() {
        stop();
        if (_hadPrevious)
            ::setenv("DISPLAY", _previous.c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !_display.empty(); }
    const std::string& display() const { return _display; }

private:
    void stop() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            // A server that does not end within 5 s (a loaded machine) is killed, so no test
            // waits on it for ever.
            int status = 0;
            bool reaped = false;
            for (int i = 0; i < 500 && !reaped; ++i) {
                const pid_t r = ::waitpid(_pid, &status, WNOHANG);
                if (r == _pid || (r < 0 && errno != EINTR))
                    reaped = true;
                else
                    ::usleep(10000);
            }
            if (!reaped) {
                ::kill(_pid, SIGKILL);
                while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
                }
            }
            _pid = 0;
        }
    }
    pid_t _pid = 0;
    std::string _display;
    std::string _previous;
    bool _hadPrevious = false;
};
