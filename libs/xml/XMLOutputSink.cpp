/*
 * Writes bytes through a buffered stdio stream: construction truncates an existing file, flush()
 * pushes buffered bytes out early, and destruction closes the stream.
 */
#include "XMLOutputSink.h"

#include "XMLExceptions.h"

#include <cerrno>

namespace XML {

OutputSink::~OutputSink() = default;

FileOutputSink::FileOutputSink(const char* path) : _file(std::fopen(path, "w")) {
    if (!_file)
        throw FileException(errno);
}

FileOutputSink::~FileOutputSink() {
    std::fclose(_file);
}

void FileOutputSink::write(const char* data, int length) {
    if (length > 0)
        std::fwrite(data, 1, static_cast<size_t>(length), _file);
}

void FileOutputSink::flush() {
    std::fflush(_file);
}

} // namespace XML
