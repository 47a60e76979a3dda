/*
 * Wraps POSIX file and folder calls for reading, testing, listing, creating and removing. Content
 * reads go through cposOpenRegularFileForReading, which checks the opened descriptor instead of
 * the path, so the file cannot be swapped between check and use. Most of the folder helpers strip
 * trailing slashes first, and failures are reported through return values.
 */
#include "os/CPOSFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The path without trailing separators ("/" stays).
std::string withoutTrailingSlash(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}
} // namespace

// fsync covers what has reached the kernel, so the caller has to fflush the stream first.
bool cposSyncFile(std::FILE* file) {
    return file != nullptr && ::fsync(fileno(file)) == 0;
}

std::FILE* cposOpenRegularFileForReading(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; the descriptor is checked before use.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // The cause is saved because close may overwrite errno; callers see EISDIR for a folder
        // and EINVAL for other special files.
        const int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

// A file of exactly maxBytes passes and one byte more fails. On failure out is left empty, so a
// partial read is not seen.
bool cposReadRegularFile(const std::string& path, std::string& out, std::size_t maxBytes) {
    out.clear();
    std::FILE* file = cposOpenRegularFileForReading(path);
    if (!file)
        return false;
    char buffer[4096];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.append(buffer, n);
        if (out.size() > maxBytes) {
            ok = false;
            break;
        }
    }
    ok = ok && !std::ferror(file);
    std::fclose(file);
    if (!ok)
        out.clear();
    return ok;
}

bool cposIsReadableRegularFile(const std::string& path) {
    std::FILE* file = cposOpenRegularFileForReading(path);
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

bool cposRemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool cposIsDirectory(const std::string& path) {
    if (path.empty())
        return false;
    struct stat st;
    return ::stat(withoutTrailingSlash(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool cposIsSymbolicLink(const std::string& path) {
    if (path.empty())
        return false;
    struct stat st;
    // With a trailing slash lstat would follow the link and describe its target, hence the
    // stripping.
    return ::lstat(withoutTrailingSlash(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool cposRemoveEmptyFolder(const std::string& path) {
    return !path.empty() && ::rmdir(withoutTrailingSlash(path).c_str()) == 0;
}

bool cposMakeFolders(const std::string& path, bool privateMode) {
    if (path.empty())
        return false;
    std::string p = withoutTrailingSlash(path);
    // Starting at 1 skips a leading slash: "/a/b" creates "/a", then "/a/b". Existing folders are
    // accepted and keep their mode.
    std::size_t start = 1;
    while (true) {
        std::size_t slash = p.find('/', start);
        std::string part = p.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), privateMode ? 0700 : 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // EEXIST is also reported for a plain file of that name, so the final path is checked here.
    return cposIsDirectory(p);
}

bool cposListFolder(const std::string& path, std::vector<CPOSFolderEntry>& out) {
    out.clear();
    std::string folder = path.empty() ? std::string(".") : withoutTrailingSlash(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    int dirFd = ::dirfd(dir);
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        CPOSFolderEntry e;
        e.name = name;
        struct stat st;
        // An entry that cannot be examined, for instance because it has just been deleted, is
        // still listed, with the default flags.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            e.isLink = S_ISLNK(st.st_mode);
            e.isFolder = S_ISDIR(st.st_mode);
            if (e.isLink) {
                struct stat target;
                // isFolder describes the link's target, so a link to a folder has both flags set
                // and a dangling link is no folder.
                e.isFolder = ::fstatat(dirFd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
            }
        }
        out.push_back(e);
    }
    ::closedir(dir);
    return true;
}

// stat follows links, so a link and its target give the same identity.
bool cposFileIdentity(const std::string& path, CPOSFileIdentity& out) {
    struct stat st;
    if (path.empty() || ::stat(withoutTrailingSlash(path).c_str(), &st) != 0)
        return false;
    out.device = static_cast<unsigned long long>(st.st_dev);
    out.inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}
