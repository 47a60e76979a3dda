// XML::InputSource: where a parser reads its document from, with the file and memory sources.
#pragma once

#include <cstdio>

namespace XML {

// Where a parser reads its document from.
class InputSource {
public:
    // Copies up to size bytes into buffer; returns how many, 0 at the end of the input.
    virtual int read(char* buffer, int size) = 0;
    virtual ~InputSource();
};

// A regular file opened for reading; throws FileException when it cannot be opened or is no
// regular file (EISDIR for a folder, EINVAL for a FIFO or device).
class FileInputSource : public InputSource {
public:
    explicit FileInputSource(const char* path);
    ~FileInputSource() override;
    FileInputSource(const FileInputSource&) = delete;
    FileInputSource& operator=(const FileInputSource&) = delete;

    int read(char* buffer, int size) override;

private:
    FILE* _file;
};

// A caller-owned buffer, which is not copied and must outlive the source.
class MemoryInputSource : public InputSource {
public:
    MemoryInputSource(const char* data, int size);

    int read(char* buffer, int size) override;

private:
    const char* _begin;
    const char* _pos;
    int _size;
};

} // namespace XML
