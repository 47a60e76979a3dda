/*
 * Gives the XML tests a way to run an outside program and capture what it prints, and a scratch
 * folder with files that lasts as long as its object. The program's two output streams share one
 * pipe, which is read to its end before the exit status is collected.
 */
#include "XMLTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace xmltest {

// argv must hold at least the program name, since args[0] is what gets looked up.
int runProgram(const std::vector<std::string>& argv, std::string* output) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the read loop, or read would never report end of file.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buffer[4096];
    ssize_t n;
    // Reading comes before waitpid because a child that fills the pipe blocks until someone drains
    // it.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        if (output)
            output->append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    if (!WIFEXITED(status))
        return -1;
    // posix_spawnp reports a missing program through the child's exit status 127.
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ondevar-xml-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp replaces the X's in place; on failure _path stays empty and the destructor removes
    // nothing.
    if (mkdtemp(buffer.data()))
        _path = buffer.data();
}

TempDir::~TempDir() {
    if (_path.empty())
        return;
    // FTW_DEPTH visits a folder's contents before the folder, which remove needs to be empty;
    // FTW_PHYS removes symbolic links without following them.
    nftw(
        _path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 8,
        FTW_DEPTH | FTW_PHYS);
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

} // namespace xmltest
