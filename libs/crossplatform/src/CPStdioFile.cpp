/*
 * Wraps a C stream in file calls, turning a missing handle into false or 0. The base class cannot
 * open anything itself: CPReadFile and CPWriteFile set _handle in their own open, after closing
 * any earlier stream, and the base then serves positioning, size and closing for both.
 */
#include "CPStdioFile.h"

#include <climits>

#include "os/CPOSFiles.h"

CPStdioFile::CPStdioFile(const std::string& path) : _path(path) {}

// The result of fclose is lost here, so a caller who must know that the data was written calls
// close first.
CPStdioFile::~CPStdioFile() {
    if (_handle)
        std::fclose(_handle);
}

bool CPStdioFile::close() {
    // A full disk may show only when the last buffered bytes are written.
    std::FILE* handle = _handle;
    // Cleared before fclose, so a second close finds no handle and returns true.
    _handle = nullptr;
    return handle == nullptr || std::fclose(handle) == 0;
}

bool CPStdioFile::open() {
    return false;
}

bool CPStdioFile::isOpen() {
    return _handle != nullptr;
}

const std::string& CPStdioFile::path() {
    return _path;
}

bool CPStdioFile::skip(int n) {
    if (!_handle)
        return false;
    // fseek clears the end-of-file state and may move past the end, so a forward skip from there
    // is refused beforehand.
    if (n > 0 && std::feof(_handle))
        return false;
    return std::fseek(_handle, n, SEEK_CUR) == 0;
}

bool CPStdioFile::seek(int position) {
    return _handle && std::fseek(_handle, position, SEEK_SET) == 0;
}

bool CPStdioFile::seekFromEnd(int offset) {
    if (!_handle)
        return false;
    if (offset > 0 && std::feof(_handle))
        return false;
    return std::fseek(_handle, offset, SEEK_END) == 0;
}

// Measures by seeking to the end and back, which also clears the end-of-file state. 0 can mean an
// empty file or a failure, and sizes above INT_MAX are reported as INT_MAX.
int CPStdioFile::size() {
    if (!_handle)
        return 0;
    long here = std::ftell(_handle);
    if (here < 0 || std::fseek(_handle, 0, SEEK_END) != 0)
        return 0;
    long end = std::ftell(_handle);
    std::fseek(_handle, here, SEEK_SET);
    if (end < 0)
        return 0;
    return end > INT_MAX ? INT_MAX : static_cast<int>(end);
}

int CPStdioFile::tell() {
    if (!_handle)
        return 0;
    long here = std::ftell(_handle);
    if (here < 0)
        return 0;
    return here > INT_MAX ? INT_MAX : static_cast<int>(here);
}

// Turns true only after a read has run into the end, not on merely reaching the last byte.
bool CPStdioFile::eof() {
    return !_handle || std::feof(_handle) != 0;
}

bool CPStdioFile::flush() {
    return _handle && std::fflush(_handle) == 0;
}

bool CPStdioFile::sync() {
    // The stdio buffer has to be emptied first, or the sync would miss the bytes still in it.
    return flush() && cposSyncFile(_handle);
}

CPReadFile::CPReadFile(const std::string& path) : CPStdioFile(path) {}

bool CPReadFile::open() {
    close();
    if (_path.empty())
        return false;
    _handle = cposOpenRegularFileForReading(_path);
    return _handle != nullptr;
}

int CPReadFile::read(void* data, int n) {
    if (!_handle || !data || n <= 0)
        return 0;
    return static_cast<int>(std::fread(data, 1, static_cast<std::size_t>(n), _handle));
}

CPWriteFile::CPWriteFile(const std::string& path) : CPStdioFile(path) {}

bool CPWriteFile::open() {
    close();
    if (_path.empty())
        return false;
    // Mode \"wb\" empties an existing file as soon as it is opened.
    _handle = std::fopen(_path.c_str(), "wb");
    return _handle != nullptr;
}

int CPWriteFile::write(const void* data, int n) {
    if (!_handle || !data || n <= 0)
        return 0;
    // Counts bytes accepted by stdio, which may still be buffered; a later flush or close can
    // fail.
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(n), _handle));
}
