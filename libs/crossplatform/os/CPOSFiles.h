// Platform layer: files and folders.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// File-system services of the platform.

// Opens a regular file for binary reading; null for anything else (folders, FIFOs, devices),
// with errno EISDIR for a folder and EINVAL for other kinds. Opening never blocks.
std::FILE* cposOpenRegularFileForReading(const std::string& path);
// The whole content of a regular file of at most maxBytes; false (out empty) when it cannot be
// opened or read, or is larger.
bool cposReadRegularFile(const std::string& path, std::string& out, std::size_t maxBytes);
// Forces the bytes of an open, already flushed file to the disk.
bool cposSyncFile(std::FILE* file);
// The path names a regular file that can be opened for reading.
bool cposIsReadableRegularFile(const std::string& path);
// Deletes a file or a symbolic link (never a folder).
bool cposRemoveFile(const std::string& path);
// The path names a directory (symbolic links followed).
bool cposIsDirectory(const std::string& path);
// The path itself is a symbolic link.
bool cposIsSymbolicLink(const std::string& path);
// Removes an empty folder.
bool cposRemoveEmptyFolder(const std::string& path);
// Creates the folder and its missing parents (mode 0700 for new ones when privateMode).
bool cposMakeFolders(const std::string& path, bool privateMode);

struct CPOSFolderEntry {
    std::string name;
    bool isFolder = false; // a directory, symbolic links followed
    bool isLink = false;   // the entry itself is a symbolic link
};

// The entries of a folder except "." and ".."; false when it cannot be read. An empty path
// lists the current folder.
bool cposListFolder(const std::string& path, std::vector<CPOSFolderEntry>& out);

// What tells folders apart across links: the file system and the file's number on it.
struct CPOSFileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const CPOSFileIdentity& o) const { return device == o.device && inode == o.inode; }
};
// The identity of what the path names (symbolic links followed); false when it does not exist.
bool cposFileIdentity(const std::string& path, CPOSFileIdentity& out);
