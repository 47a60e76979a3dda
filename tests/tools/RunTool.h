// Runs a command line of the tools' tests and takes its output (stdout and stderr together).
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct RunResult {
    int status = -1;
    std::string output;
};

inline RunResult run(const std::string& command) {
    RunResult r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string quote(const std::string& s) {
    return "'" + s + "'";
}
