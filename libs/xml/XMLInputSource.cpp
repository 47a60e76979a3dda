/*
 * Supplies document bytes in pieces from a stdio file or from caller memory, with 0 marking the
 * end.
 */
#include "XMLInputSource.h"

#include "XMLExceptions.h"
#include "os/CPOSFiles.h"

#include <cerrno>
#include <cstring>

namespace XML {

InputSource::~InputSource() = default;

// Only regular files: a folder would read as an empty document and a FIFO would block.
FileInputSource::FileInputSource(const char* path) : _file(path ? cposOpenRegularFileForReading(path) : nullptr) {
    // No open was tried for a null path, so errno is set here for the exception below.
    if (!path)
        errno = EINVAL;
    // Throwing from the constructor keeps the destructor from running, so fclose gets no null
    // stream.
    if (!_file)
        throw FileException(errno);
}

FileInputSource::~FileInputSource() {
    std::fclose(_file);
}

int FileInputSource::read(char* buffer, int size) {
    if (size <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), _file));
}

MemoryInputSource::MemoryInputSource(const char* data, int size)
    : _begin(data), _pos(data), _size(data && size > 0 ? size : 0) {}

int MemoryInputSource::read(char* buffer, int size) {
    // With 10 bytes and 8 consumed, a request for 4 copies 2 and the next returns 0.
    const int left = static_cast<int>(_begin + _size - _pos);
    const int n = size < left ? size : left;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, _pos, static_cast<size_t>(n));
    _pos += n;
    return n;
}

} // namespace XML
