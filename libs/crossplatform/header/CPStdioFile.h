// Disk files over the standard library's buffered streams.
#pragma once

#include <cstdio>
#include <string>

#include "CPFileBase.h"

// A disk file over the standard library's buffered streams. The plain class cannot open
// anything; it names a file for remove() and exists(). The path is used as the caller gave it.
class CPStdioFile : public CPFileBase {
public:
    explicit CPStdioFile(const std::string& path);
    ~CPStdioFile() override;

    bool close() override;
    bool open() override;
    bool isOpen() override;
    const std::string& path() override;
    bool skip(int n) override;
    bool seek(int position) override;
    bool seekFromEnd(int offset) override;
    int size() override;
    int tell() override;
    bool eof() override;
    bool flush() override;
    // Flushes and forces the written bytes to the disk (before a rename makes them visible).
    bool sync();
    // close() answers false when the last buffered bytes could not be written.

protected:
    std::FILE* _handle = nullptr;
    std::string _path;
};

// Opens with "rb"; only regular files are accepted (a folder or a FIFO fails to open).
class CPReadFile : public CPStdioFile {
public:
    explicit CPReadFile(const std::string& path);
    bool open() override;
    int read(void* data, int n) override;
};

// Opens with "wb": truncates or creates.
class CPWriteFile : public CPStdioFile {
public:
    explicit CPWriteFile(const std::string& path);
    bool open() override;
    int write(const void* data, int n) override;
};
