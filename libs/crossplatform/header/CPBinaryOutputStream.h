// Typed binary output streams over a file or memory, with the byte-order convention.
#pragma once

#include <functional>
#include <string>

#include "CPMemFile.h"
#include "CPStdioFile.h"
#include "CPStream.h"

// Typed writes in the platform's (little-endian) byte order, reversed when swapBytes is set.
// A format starts with its magic (writeBytes) followed by writeByteOrder.
class CPBinaryOutputStream : public CPOutputStream {
public:
    ~CPBinaryOutputStream() override;
    bool isInput() override { return false; }
    bool isOutput() override { return true; }

    virtual CPBinaryOutputStream& write(double value);
    virtual CPBinaryOutputStream& write(float value);
    virtual CPBinaryOutputStream& write(bool value);
    virtual CPBinaryOutputStream& write(char value);
    virtual CPBinaryOutputStream& write(unsigned char value);
    virtual CPBinaryOutputStream& write(unsigned short value);
    virtual CPBinaryOutputStream& write(int value);
    virtual CPBinaryOutputStream& write(unsigned int value);
    // 32-bit length, then the characters without terminator (null writes an empty text).
    virtual CPBinaryOutputStream& writeCString(const char* text);
    // 32-bit count of 16-bit units, then the units as they are.
    virtual CPBinaryOutputStream& writeWString(const std::u16string& text);
    virtual CPBinaryOutputStream& writeString(const std::string& text);
    // Exactly the file's write: bytes written, 0 for n <= 0.
    virtual int writeBytes(const void* data, int n);
    // One byte: 0 on a little-endian machine, 1 on a big-endian one.
    virtual CPBinaryOutputStream& writeByteOrder();

    // Writes n words (reversed copies when swapBytes is set; the array is not changed);
    // returns the bytes written divided by 4.
    int writeInts(const unsigned int* words, int n);

protected:
    using CPOutputStream::CPOutputStream;
    void writeSwapped(const void* source, int bytes);
};

// Over a CPWriteFile that is not yet open ("wb"): the caller opens file().
class CPFileBinaryOutputStream : public CPBinaryOutputStream {
public:
    explicit CPFileBinaryOutputStream(const std::string& path);
};

// Over a new empty memory file; the written bytes are memFile()->data(), memFile()->size()
// long, and may be taken over with memFile()->releaseData().
class CPMemBinaryOutputStream : public CPBinaryOutputStream {
public:
    CPMemBinaryOutputStream();
    CPMemFile* memFile() const { return static_cast<CPMemFile*>(_file); }
};

// Saves a file so that a failed save never costs the old one: write fills a temporary file in
// the same folder, which is synced, closed and renamed over path only when every step worked;
// otherwise it is removed. The write callback answers whether all its bytes were written.
bool writeFileAtomically(const std::string& path, const std::function<bool(CPBinaryOutputStream&)>& write);
