// XML::OutputSink: where a writer sends its bytes, and the file sink.
#pragma once

#include <cstdio>

namespace XML {

// Where a writer sends its bytes.
class OutputSink {
public:
    virtual void write(const char* data, int length) = 0;
    virtual ~OutputSink();
};

// A file opened with the standard library in write mode; throws FileException when it cannot be
// opened. Write errors are not reported.
class FileOutputSink : public OutputSink {
public:
    explicit FileOutputSink(const char* path);
    ~FileOutputSink() override;
    FileOutputSink(const FileOutputSink&) = delete;
    FileOutputSink& operator=(const FileOutputSink&) = delete;

    void write(const char* data, int length) override;
    void flush();

private:
    FILE* _file;
};

} // namespace XML
