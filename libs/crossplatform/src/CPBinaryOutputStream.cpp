/*
 * Turns numbers, strings and word arrays into bytes for a file object, reversing multi-byte
 * numbers when the swap flag is set. The scalar and string writers return the stream for chaining
 * and report no error, so callers check the counts of writeBytes and writeInts or the result of
 * closing the file. A helper at the end replaces a whole file through a temporary one.
 */
#include "CPBinaryOutputStream.h"

#include "CPClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
constexpr bool kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
} // namespace

CPBinaryOutputStream::~CPBinaryOutputStream() = default;

int CPBinaryOutputStream::writeBytes(const void* data, int n) {
    if (!_file || n <= 0)
        return 0;
    return _file->write(data, n);
}

void CPBinaryOutputStream::writeSwapped(const void* source, int bytes) {
    // Holds the widest scalar, a double; reversing the copy leaves the caller's value alone.
    unsigned char buffer[8];
    std::memcpy(buffer, source, static_cast<std::size_t>(bytes));
    if (_swapBytes)
        std::reverse(buffer, buffer + bytes);
    writeBytes(buffer, bytes);
}

CPBinaryOutputStream& CPBinaryOutputStream::write(double value) {
    writeSwapped(&value, 8);
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::write(float value) {
    writeSwapped(&value, 4);
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::write(bool value) {
    unsigned char byte = value ? 1 : 0;
    writeBytes(&byte, 1);
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::write(char value) {
    writeBytes(&value, 1);
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::write(unsigned char value) {
    writeBytes(&value, 1);
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::write(unsigned short value) {
    writeSwapped(&value, 2);
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::write(int value) {
    writeSwapped(&value, 4);
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::write(unsigned int value) {
    writeSwapped(&value, 4);
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::writeCString(const char* text) {
    // Null is written as an empty string: a zero length and no bytes. The terminator is not
    // stored.
    std::size_t n = text ? std::strlen(text) : 0;
    write(static_cast<unsigned int>(n));
    writeBytes(text, static_cast<int>(n));
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::writeWString(const std::u16string& text) {
    // The length counts 16-bit units, so two characters of one unit each give the length 2 and
    // then 4 bytes.
    write(static_cast<unsigned int>(text.size()));
    writeBytes(text.data(), static_cast<int>(text.size() * 2));
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::writeString(const std::string& text) {
    write(static_cast<unsigned int>(text.size()));
    writeBytes(text.data(), static_cast<int>(text.size()));
    return *this;
}

CPBinaryOutputStream& CPBinaryOutputStream::writeByteOrder() {
    // 1 marks a big-endian writer, the value that makes readByteOrder turn swapping on.
    unsigned char byte = kBigEndian ? 1 : 0;
    writeBytes(&byte, 1);
    return *this;
}

// Returns the number of whole words written, less than n after a short write or when n exceeds the
// cap below.
int CPBinaryOutputStream::writeInts(const unsigned int* words, int n) {
    if (n <= 0 || !words)
        return 0;
    if (n > 0x7FFFFFFF / 4)
        n = 0x7FFFFFFF / 4;
    if (!_swapBytes)
        return writeBytes(words, n * 4) / 4;
    // Reversed copies in a small buffer: the caller's array stays as it is.
    unsigned int buffer[64];
    int written = 0;
    for (int done = 0; done < n;) {
        int count = std::min(n - done, 64);
        for (int i = 0; i < count; ++i) {
            unsigned int w = words[done + i];
            // Reverses the four bytes: 0x11223344 becomes 0x44332211.
            buffer[i] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
        }
        int bytes = writeBytes(buffer, count * 4);
        written += bytes;
        // Going on after a short write would leave a gap in the data, so the loop stops and the
        // bytes so far are counted.
        if (bytes != count * 4)
            break;
        done += count;
    }
    return written / 4;
}

CPFileBinaryOutputStream::CPFileBinaryOutputStream(const std::string& path)
    : CPBinaryOutputStream(new (std::nothrow) CPWriteFile(path)) {}

CPMemBinaryOutputStream::CPMemBinaryOutputStream() : CPBinaryOutputStream(new (std::nothrow) CPMemFile()) {}

// Either the complete new content replaces path or path keeps what it had; the callback's false
// counts as a failure.
bool writeFileAtomically(const std::string& path, const std::function<bool(CPBinaryOutputStream&)>& write) {
    if (path.empty())
        return false;
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), ".%llx.tmp", static_cast<unsigned long long>(microsecondClock()));
    // Beside the target, so the rename stays within one directory and file system.
    const std::string temporary = path + suffix;
    bool ok;
    {
        CPFileBinaryOutputStream out(temporary);
        CPWriteFile* file = static_cast<CPWriteFile*>(out.file());
        if (file == nullptr || !file->open())
            return false;
        // The bytes are on the disk before the rename makes them the file.
        ok = write(out) && file->sync();
        // close() stands first so that it runs even after a failed write, and its own failure also
        // prevents the rename.
        ok = file->close() && ok;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // Reached when writing, syncing, closing or renaming failed; the temporary file is not left
    // behind.
    CPStdioFile(temporary).remove();
    return false;
}
