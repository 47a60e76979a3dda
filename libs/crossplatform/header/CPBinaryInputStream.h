// Typed binary input streams over a file or memory, with the byte-order convention.
#pragma once

#include <string>

#include "CPMemFile.h"
#include "CPStdioFile.h"
#include "CPStream.h"

// Typed little-endian reads; after a stored byte-order byte of 1 every multi-byte value is
// reversed. Texts are a 32-bit length followed by the characters (16-bit units for wide texts,
// never reversed). A stored length or count is bounded by the bytes that remain in the file
// before anything is allocated: a text that claims more than remains is cut to what arrived.
class CPBinaryInputStream : public CPInputStream {
public:
    ~CPBinaryInputStream() override;
    bool isInput() override { return true; }
    bool isOutput() override { return false; }

    virtual CPBinaryInputStream& read(double& value);
    virtual CPBinaryInputStream& read(float& value);
    virtual CPBinaryInputStream& read(bool& value);
    virtual CPBinaryInputStream& read(char& value);
    virtual CPBinaryInputStream& read(unsigned char& value);
    virtual CPBinaryInputStream& read(unsigned short& value);
    virtual CPBinaryInputStream& read(int& value);
    virtual CPBinaryInputStream& read(unsigned int& value);
    virtual CPBinaryInputStream& readWString(std::u16string& text);
    virtual CPBinaryInputStream& readString(std::string& text);
    // As readString, but the text ends at the first zero byte.
    virtual CPBinaryInputStream& readCString(std::string& text);
    // Exactly the file's read: bytes read, 0 for n <= 0.
    virtual int readBytes(void* data, int n);
    // Reads one byte; swapBytes becomes (byte == 1) and is returned.
    virtual bool readByteOrder();

    // Reads n words straight into the array; returns the whole words read (reversed when
    // swapBytes is set).
    int readInts(unsigned int* words, int n);

protected:
    using CPInputStream::CPInputStream;
    // Bytes left between the file's position and its end (0 when unknown).
    int remaining();
    void readSwapped(void* target, int bytes);
};

class CPMemBinaryInputStream : public CPBinaryInputStream {
public:
    // An empty memory file, pointed at data later by reopen.
    CPMemBinaryInputStream();
    // Over a caller's buffer: never freed, never written.
    CPMemBinaryInputStream(const void* data, int size);
    // Takes a std::malloc'ed buffer over and frees it with the stream.
    CPMemBinaryInputStream(void* data, int size, CPTakeOwnership);

    // Points the stream at a new external buffer from position 0.
    void reopen(const void* data, int size);
    // Gives the stream a std::malloc'ed buffer from position 0, freed with the stream.
    void takeOver(void* data, int size);
    CPMemFile* memFile() const { return static_cast<CPMemFile*>(_file); }
};

// Over a CPReadFile that is not yet open: the caller opens file() and gives up when that fails.
class CPFileBinaryInputStream : public CPBinaryInputStream {
public:
    explicit CPFileBinaryInputStream(const std::string& path);
};
