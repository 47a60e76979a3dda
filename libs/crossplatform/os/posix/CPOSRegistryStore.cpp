#include "os/CPOSRegistryStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CPRegistry.h"
#include "os/CPOSFiles.h"

// One file per key: "Software\Maker\Product" is Maker/Product.conf under the configuration
// folder, one "Name=Value" line per value, with '\', LF and CR escaped as "\\", "\n", "\r".

namespace {
// A configuration file larger than this is not ours and is not read.
constexpr long kMaxStoreBytes = 1 << 20;

bool equalsNoCase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The key as a relative file name, or empty when a component could leave the folder.
std::string relativeFile(const std::string& key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        parts.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() > 1 && equalsNoCase(parts.front(), "Software"))
        parts.erase(parts.begin());
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty() || p == "." || p == ".." || p.find('/') != std::string::npos ||
            p.find('\0') != std::string::npos)
            return std::string();
        out += (out.empty() ? "" : "/") + p;
    }
    return out.empty() ? out : out + ".conf";
}

std::string userRoot() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config";
    struct passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return std::string(pw->pw_dir) + "/.config";
    return std::string();
}

std::vector<std::string> systemRoots() {
    std::vector<std::string> roots;
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = (dirs && *dirs) ? dirs : "/etc/xdg";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/')
            roots.push_back(dir);
        start = end + 1;
    }
    return roots;
}

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char e = text[i + 1];
            if (e == '\\' || e == 'n' || e == 'r') {
                out += e == '\\' ? '\\' : e == 'n' ? '\n' : '\r';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Reads a store file; false when it does not exist, cannot be read or is larger than a store.
bool readFile(const std::string& path, std::string& content) {
    return cposReadRegularFile(path, content, static_cast<std::size_t>(kMaxStoreBytes));
}

std::vector<std::string> splitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The line's value when it stores name.
bool lineValue(const std::string& line, const std::string& name, std::string& value) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || unescape(line.substr(0, eq)) != name)
        return false;
    value = unescape(line.substr(eq + 1));
    return true;
}

bool findValue(const std::string& content, const std::string& name, std::string& value) {
    for (const std::string& line : splitLines(content))
        if (lineValue(line, name, value))
            return true;
    return false;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The temporary files of a save are the store's name, a dot and mkstemp's six letters or digits.
bool isTemporaryName(const std::string& name, const std::string& storeName) {
    if (name.size() != storeName.size() + 7 || name.compare(0, storeName.size(), storeName) != 0 ||
        name[storeName.size()] != '.')
        return false;
    for (std::size_t i = storeName.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes what saves that were killed before their rename left beside the store. Called under
// the store's lock, so no save of this store is under way.
void removeStaleTemporaries(const std::string& folder, const std::string& storeName) {
    std::vector<CPOSFolderEntry> entries;
    if (!cposListFolder(folder, entries))
        return;
    for (const CPOSFolderEntry& entry : entries)
        if (!entry.isFolder && isTemporaryName(entry.name, storeName))
            cposRemoveFile(folder + "/" + entry.name);
}

// Holds an exclusive lock on the key's lock file (the store file itself is replaced by rename,
// so it cannot carry the lock).
class StoreLock {
public:
    explicit StoreLock(const std::string& path) {
        _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (_fd >= 0) {
            while (::flock(_fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    ::close(_fd);
                    _fd = -1;
                    break;
                }
            }
        }
    }
    ~StoreLock() {
        if (_fd >= 0)
            ::close(_fd);
    }
    bool held() const { return _fd >= 0; }

private:
    int _fd = -1;
};
} // namespace

std::string cposRegistryUserFile(const std::string& key) {
    std::string relative = relativeFile(key);
    std::string root = userRoot();
    if (relative.empty() || root.empty())
        return std::string();
    return root + "/" + relative;
}

long cposRegistryRead(const std::string& key, const std::string& name, std::string& value, bool& found) {
    found = false;
    std::string relative = relativeFile(key);
    if (relative.empty())
        return kRegistryInvalidParameter;
    bool keyExists = false;
    std::string content;
    std::string user = cposRegistryUserFile(key);
    if (!user.empty() && readFile(user, content)) {
        keyExists = true;
        if (findValue(content, name, value)) {
            found = true;
            return kRegistryOK;
        }
    }
    for (const std::string& root : systemRoots()) {
        if (!readFile(root + "/" + relative, content))
            continue;
        keyExists = true;
        if (findValue(content, name, value)) {
            found = true;
            return kRegistryOK;
        }
    }
    return keyExists ? kRegistryOK : kRegistryNotFound;
}

long cposRegistryWrite(const std::string& key, const std::string& name, const std::string& value) {
    std::string path = cposRegistryUserFile(key);
    if (path.empty())
        return kRegistryInvalidParameter;
    std::string folder = path.substr(0, path.rfind('/'));
    if (!cposMakeFolders(folder, true))
        return kRegistryAccessDenied;

    StoreLock lock(path + ".lock");
    if (!lock.held())
        return kRegistryAccessDenied;

    removeStaleTemporaries(folder, path.substr(folder.size() + 1));

    // Under the lock: read what is there now, replace or append the line, write a new file
    // beside it and rename it over the old one.
    std::string content;
    struct stat existingFile;
    if (!readFile(path, content) && ::stat(path.c_str(), &existingFile) == 0 &&
        S_ISREG(existingFile.st_mode)) {
        // A store that is there but cannot be read whole (unreadable, too large) is left as it
        // is: rewriting it from what was read would drop the other values.
        return kRegistryAccessDenied;
    }
    std::string line = escape(name) + "=" + escape(value);
    std::string out;
    bool replaced = false;
    std::string old;
    for (const std::string& existing : splitLines(content)) {
        if (lineValue(existing, name, old)) {
            if (!replaced)
                out += line + "\n";
            replaced = true;
            continue;
        }
        out += existing + "\n";
    }
    if (!replaced)
        out += line + "\n";
    // Never write a store that could not be read back.
    if (static_cast<long>(out.size()) > kMaxStoreBytes)
        return kRegistryWriteFault;

    std::string temp = path + ".XXXXXX";
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    int fd = ::mkstemp(templ.data());
    if (fd < 0)
        return kRegistryAccessDenied;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 0777);
    bool ok = writeAll(fd, out) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(templ.data(), path.c_str()) != 0) {
        ::unlink(templ.data());
        return kRegistryWriteFault;
    }
    return kRegistryOK;
}
