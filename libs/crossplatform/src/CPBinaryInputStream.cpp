/*
 * Reads numbers, strings and word arrays from a file object, reversing multi-byte numbers when the
 * swap flag is set. Everything passes through readBytes, which yields 0 bytes when there is no
 * file object. The scalar readers report no error, so callers that must detect a short stream use
 * the counts from readBytes or readInts. The byte order has to be settled before the first
 * multi-byte value is read.
 */
#include "CPBinaryInputStream.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
void reverseBytes(unsigned char* bytes, int n) {
    std::reverse(bytes, bytes + n);
}
} // namespace

CPBinaryInputStream::~CPBinaryInputStream() = default;

int CPBinaryInputStream::readBytes(void* data, int n) {
    if (!_file || n <= 0)
        return 0;
    return _file->read(data, n);
}

int CPBinaryInputStream::remaining() {
    if (!_file)
        return 0;
    // A position beyond the end gives 0, not a negative count that would turn huge when cast to
    // unsigned.
    int left = _file->size() - _file->tell();
    return left > 0 ? left : 0;
}

void CPBinaryInputStream::readSwapped(void* target, int bytes) {
    // Bytes are reversed only when all of them arrived; a partial value is left unreversed.
    if (readBytes(target, bytes) == bytes && _swapBytes)
        reverseBytes(static_cast<unsigned char*>(target), bytes);
}

CPBinaryInputStream& CPBinaryInputStream::read(double& value) {
    readSwapped(&value, 8);
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::read(float& value) {
    readSwapped(&value, 4);
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::read(bool& value) {
    // Read over the old value's byte, so that a failed read keeps (old value != 0).
    unsigned char byte = value ? 1 : 0;
    readBytes(&byte, 1);
    value = byte != 0;
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::read(char& value) {
    readBytes(&value, 1);
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::read(unsigned char& value) {
    readBytes(&value, 1);
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::read(unsigned short& value) {
    readSwapped(&value, 2);
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::read(int& value) {
    readSwapped(&value, 4);
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::read(unsigned int& value) {
    readSwapped(&value, 4);
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::readString(std::string& text) {
    // Stays 0 if the length cannot be read, which gives an empty text.
    unsigned int n = 0;
    read(n);
    // Bounded by what remains: a damaged length cannot ask for more memory than the data holds;
    // the text is cut to the characters that arrived.
    unsigned int left = static_cast<unsigned int>(remaining());
    if (n > left)
        n = left;
    std::string buffer(n, '\0');
    int got = n ? readBytes(&buffer[0], static_cast<int>(n)) : 0;
    buffer.resize(static_cast<std::size_t>(got));
    text.swap(buffer);
    return *this;
}

// Consumes the full stored length, then cuts at the first zero: a stored "ab\0cd" gives "ab" and
// the stream stands after "cd".
CPBinaryInputStream& CPBinaryInputStream::readCString(std::string& text) {
    readString(text);
    std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return *this;
}

CPBinaryInputStream& CPBinaryInputStream::readWString(std::u16string& text) {
    unsigned int n = 0;
    read(n);
    // The length counts 16-bit units, not bytes: with 7 bytes left, at most 3 units are read.
    unsigned int left = static_cast<unsigned int>(remaining()) / 2;
    if (n > left)
        n = left;
    std::u16string buffer(n, u'\0');
    int got = n ? readBytes(&buffer[0], static_cast<int>(n * 2)) : 0;
    buffer.resize(static_cast<std::size_t>(got / 2));
    text.swap(buffer);
    return *this;
}

bool CPBinaryInputStream::readByteOrder() {
    unsigned char byte = 0;
    readBytes(&byte, 1);
    // A failed read leaves the byte 0, which turns swapping off.
    _swapBytes = byte == 1;
    return _swapBytes;
}

int CPBinaryInputStream::readInts(unsigned int* words, int n) {
    if (n <= 0 || !words)
        return 0;
    // Keeps n * 4 within int; the largest request is 536870911 words.
    if (n > 0x7FFFFFFF / 4)
        n = 0x7FFFFFFF / 4;
    // Only whole words count: 10 bytes give 2, and just those are swapped.
    int got = readBytes(words, n * 4) / 4;
    if (_swapBytes)
        for (int i = 0; i < got; ++i)
            reverseBytes(reinterpret_cast<unsigned char*>(words + i), 4);
    return got;
}

CPMemBinaryInputStream::CPMemBinaryInputStream() : CPBinaryInputStream(new (std::nothrow) CPMemFile()) {}

CPMemBinaryInputStream::CPMemBinaryInputStream(const void* data, int size)
    : CPBinaryInputStream(new (std::nothrow) CPMemFile(data, size)) {}

CPMemBinaryInputStream::CPMemBinaryInputStream(void* data, int size, CPTakeOwnership)
    : CPBinaryInputStream(new (std::nothrow) CPMemFile(data, size, kTakeOwnership)) {}

void CPMemBinaryInputStream::reopen(const void* data, int size) {
    if (_file)
        memFile()->reopen(data, size);
}

void CPMemBinaryInputStream::takeOver(void* data, int size) {
    if (_file)
        memFile()->takeOver(data, size);
    else
        std::free(data);
}

CPFileBinaryInputStream::CPFileBinaryInputStream(const std::string& path)
    : CPBinaryInputStream(new (std::nothrow) CPReadFile(path)) {}
