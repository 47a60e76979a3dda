/*
 * Finds the file of the module containing this code through dladdr, and that of the running
 * program through /proc/self/exe.
 */
#include "os/CPOSModule.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace {
std::string resolved(const char* path) {
    if (!path || !*path)
        return std::string();
    char* full = realpath(path, nullptr);
    if (!full)
        return path;
    std::string out = full;
    std::free(full);
    return out;
}
} // namespace

std::string cposModulePath() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&cposModulePath), &info) == 0)
        return std::string();
    return resolved(info.dli_fname);
}

std::string cposExecutablePath() {
    // readlink does not say whether it cut the name: grow until it fits.
    std::vector<char> buffer(256);
    while (buffer.size() < (1u << 20)) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        // A result that fills the buffer may be cut, so 256 bytes returned lead to a retry with
        // 512. readlink adds no terminator, hence the explicit length.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
    return std::string();
}
