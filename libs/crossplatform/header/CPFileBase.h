// The file abstraction under every binary stream.
#pragma once

#include <string>

// The one file abstraction under every binary stream: positions and sizes are 32-bit signed byte
// counts. Operations that cannot be carried out report false or a short count; nothing throws.
class CPFileBase {
public:
    virtual ~CPFileBase();
    virtual bool close() = 0;
    virtual bool open() = 0;
    virtual bool isOpen() = 0;
    // The file's name; the empty string for files that have none (memory files).
    virtual const std::string& path();
    virtual bool skip(int n) = 0;
    virtual bool seek(int position) = 0;
    virtual bool seekFromEnd(int offset) = 0;
    virtual int size() = 0;
    virtual int tell() = 0;
    virtual bool eof() = 0;
    virtual bool flush() = 0;
    // Bytes written; 0 when the file does not support writing.
    virtual int write(const void* data, int n);
    // Bytes read; 0 when the file does not support reading.
    virtual int read(void* data, int n);

    // Deletes the file named by path() (never a folder); true on success.
    bool remove();
    // True when path() names a regular file that can be opened for reading.
    bool exists();

protected:
    CPFileBase() = default;
    CPFileBase(const CPFileBase&) = delete;
    CPFileBase& operator=(const CPFileBase&) = delete;
};
