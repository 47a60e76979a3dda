// Running a helper program with an argument vector.
#pragma once

#include <string>
#include <vector>

// Running a helper program (a dialog) and collecting what it prints.
struct CPOSProcessResult {
    bool started = false;
    // The exit status; -1 when it is lost (a host that reaps its children itself) or the
    // program did not exit normally.
    int exitCode = -1;
    std::string output; // standard output (at most 64 KiB), without the final line ends
};

// Starts args[0] from PATH with the argument vector (never through a shell), standard input
// and error on /dev/null, and waits for it, calling waitHook about every 20 ms.
CPOSProcessResult cposRunProgram(const std::vector<std::string>& args, void (*waitHook)());
// Whether an executable of that name is on PATH.
bool cposProgramOnPath(const char* program);
