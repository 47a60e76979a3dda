/*
 * Looks up programs on PATH and runs one to its end, collecting its standard output and exit code.
 * The child gets /dev/null for input and errors and a pipe for output, which is drained before the
 * child is waited for. The caller's hook is called while no output is pending.
 */
#include "os/CPOSProcess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/CPOSFiles.h"

extern char** environ;

namespace {
constexpr std::size_t kMaxOutput = 65536;
}

bool cposProgramOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // An empty entry means the current folder, even at the end: "/bin:" is searched as "/bin" and
    // then ".".
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        std::string file = dir + "/" + program;
        if (::access(file.c_str(), X_OK) == 0 && !cposIsDirectory(file))
            return true;
        start = end + 1;
    }
    return false;
}

CPOSProcessResult cposRunProgram(const std::vector<std::string>& args, void (*waitHook)()) {
    CPOSProcessResult result;
    // An empty list would leave argv[0] null, so nothing is started.
    if (args.empty())
        return result;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed next; otherwise the read loop would wait for an end of file
    // that never comes.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;

    char buffer[1024];
    while (true) {
        struct pollfd pfd = {pipeFds[0], POLLIN, 0};
        int ready = ::poll(&pfd, 1, 20);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                // Checked before appending, so the result may exceed kMaxOutput by up to 1023
                // bytes. Reading goes on past the limit to keep the child from blocking on a full
                // pipe.
                if (result.output.size() < kMaxOutput)
                    result.output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || errno != EINTR)
                break;
        }
        if (waitHook)
            waitHook();
    }
    ::close(pipeFds[0]);
    int status = 0;
    pid_t waited;
    // Waiting comes after draining, since a child stuck writing to a full pipe would never exit.
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // A host that reaps its children itself (SIGCHLD ignored or handled) leaves no status.
    result.exitCode = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    while (!result.output.empty() && (result.output.back() == '\n' || result.output.back() == '\r'))
        result.output.pop_back();
    return result;
}
