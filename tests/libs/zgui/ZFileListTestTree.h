#pragma once

// A temporary folder tree for the file-list tests (made with mkdtemp, removed at the end):
//   Alpha/  beta/ (inner.txt)  x.ani/  .hidden/  locked/ (mode 000, holds secret.txt)
//   A.wav  b.txt  C.fxp  readme  .profile  .config.json
//   up -> ..   self -> .   toBeta -> beta   dangling -> missing   pipe.wav (a named pipe)
// "up" and "self" lead into loops; "toBeta" is an ordinary link to a folder; the dangling link
// and the pipe are no files a row could open.
#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ZFileListTestTree {
public:
    ZFileListTestTree() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ondevar-filelist-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            return;
        _root = pattern + "/";
        for (const char* d : {"Alpha", "beta", "x.ani", ".hidden", "locked"})
            ::mkdir((_root + d).c_str(), 0755);
        for (const char* f : {"A.wav", "b.txt", "C.fxp", "readme", ".profile", ".config.json",
                              "beta/inner.txt", "locked/secret.txt"})
            std::ofstream(_root + f) << "x";
        link("..", "up");
        link(".", "self");
        link("beta", "toBeta");
        link("missing", "dangling");
        ::mkfifo((_root + "pipe.wav").c_str(), 0644);
        ::chmod((_root + "locked").c_str(), 0);
        DIR* probe = ::opendir((_root + "locked").c_str());
        _lockedIsUnreadable = probe == nullptr;
        if (probe)
            ::closedir(probe);
    }
    ~ZFileListTestTree() {
        if (_root.empty())
            return;
        ::chmod((_root + "locked").c_str(), 0755);
        removeAll(_root.substr(0, _root.size() - 1));
    }
    ZFileListTestTree(const ZFileListTestTree&) = delete;
    ZFileListTestTree& operator=(const ZFileListTestTree&) = delete;

    bool ok() const { return !_root.empty(); }
    // The tree's folder, ending with '/'.
    const std::string& root() const { return _root; }
    std::string path(const std::string& relative) const { return _root + relative; }
    // chmod 000 keeps the tests' own user out of "locked" (not so for root).
    bool lockedIsUnreadable() const { return _lockedIsUnreadable; }

    // Runs what as a user whom mode 000 keeps out of "locked": the tests' own user, or for root
    // the user "nobody" (the tree opened to everyone meanwhile). false when there is none.
    template <class F> bool withLockedUnreadable(F what) {
        if (_lockedIsUnreadable) {
            what();
            return true;
        }
        if (::geteuid() != 0)
            return false;
        const uid_t nobody = 65534;
        ::chmod(_root.c_str(), 0755);
        bool ran = false;
        if (::seteuid(nobody) == 0) {
            // The tree itself must be open to that user (a private TMPDIR is not).
            DIR* tree = ::opendir(_root.c_str());
            DIR* locked = ::opendir((_root + "locked").c_str());
            ran = tree && !locked;
            for (DIR* d : {tree, locked})
                if (d)
                    ::closedir(d);
            if (ran)
                what();
            if (::seteuid(0) != 0)
                ADD_FAILURE() << "could not return to root";
        }
        ::chmod(_root.c_str(), 0700);
        return ran;
    }

private:
    void link(const char* target, const char* name) {
        if (::symlink(target, (_root + name).c_str()) != 0)
            ADD_FAILURE() << "symlink " << name << ": " << errno;
    }
    static void removeAll(const std::string& path) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return;
        if (S_ISDIR(st.st_mode)) {
            if (DIR* dir = ::opendir(path.c_str())) {
                while (struct dirent* e = ::readdir(dir)) {
                    const std::string name = e->d_name;
                    if (name != "." && name != "..")
                        removeAll(path + "/" + name);
                }
                ::closedir(dir);
            }
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }

    std::string _root;
    bool _lockedIsUnreadable = false;
};
