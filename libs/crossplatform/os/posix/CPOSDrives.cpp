/*
 * Answers questions about mounted volumes and the home folder from /proc, /sys, /dev/disk and the
 * user database. Device paths are first resolved through canonical, so that a link and the node it
 * points to count as the same device. Failures show up as false or an empty string.
 */
#include "os/CPOSDrives.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "os/CPOSFiles.h"

namespace {
std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// udev writes blanks and other bytes of a label as \xHH.
std::string unescapeUdev(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // "My\x20Disk" becomes "My Disk". The length test makes sure both digits exist, and a pair
        // that strtol cannot read to its end is copied unchanged.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            char* end = nullptr;
            const std::string hex = name.substr(i + 2, 2);
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}
} // namespace

bool cposReadMountsText(std::string& out, std::size_t maxBytes) {
    return cposReadRegularFile("/proc/self/mounts", out, maxBytes);
}

// A relative HOME is ignored in favour of the user database. Trailing slashes are cut, but "/"
// stays; the result is empty when neither source gives an absolute path.
std::string cposHomeFolder() {
    std::string home;
    const char* env = std::getenv("HOME");
    if (env && env[0] == '/') {
        home = env;
    } else if (struct passwd* pw = ::getpwuid(::getuid())) {
        if (pw->pw_dir && pw->pw_dir[0] == '/')
            home = pw->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

bool cposVolumeStatus(const std::string& path, bool& readOnly) {
    struct statvfs st;
    if (::statvfs(path.c_str(), &st) != 0)
        return false;
    readOnly = (st.f_flag & ST_RDONLY) != 0;
    return true;
}

bool cposIsRemovableDevice(const std::string& device) {
    const std::string real = canonical(device);
    const std::size_t slash = real.rfind('/');
    // An unresolved device is an empty string and fails this prefix test too.
    if (real.compare(0, 5, "/dev/") != 0 || slash == std::string::npos)
        return false;
    const std::string sys = "/sys/class/block/" + real.substr(slash + 1);
    std::string text;
    // A partition carries no flag of its own: its disk's folder is the parent.
    if (!cposReadRegularFile(sys + "/removable", text, 16) && !cposReadRegularFile(sys + "/../removable", text, 16))
        return false;
    // The flag file holds a digit and a line end, so the first character decides.
    return !text.empty() && text[0] == '1';
}

std::string cposVolumeLabel(const std::string& device) {
    const std::string real = canonical(device);
    if (real.empty())
        return std::string();
    const std::string folder = "/dev/disk/by-label";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::string();
    std::string label;
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Each entry is a link named after a label; the one that resolves to the same node names
        // this device.
        if (canonical(folder + "/" + name) == real) {
            label = unescapeUdev(name);
            break;
        }
    }
    ::closedir(dir);
    return label;
}
