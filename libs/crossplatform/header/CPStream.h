// Base of the typed streams: the file they own and their byte-order flag.
#pragma once

#include "CPFileBase.h"

// Base of the typed streams: owns exactly one file (deleted with the stream) and carries the
// byte-order flag of the data read or written through it.
class CPStream {
public:
    virtual ~CPStream();
    virtual bool isInput() { return false; }
    virtual bool isOutput() { return false; }

    // The stream's file (null only when it could not be allocated).
    CPFileBase* file() const { return _file; }
    bool swapBytes() const { return _swapBytes; }
    void setSwapBytes(bool swap) { _swapBytes = swap; }

protected:
    explicit CPStream(CPFileBase* file) : _file(file) {}
    CPStream(const CPStream&) = delete;
    CPStream& operator=(const CPStream&) = delete;

    bool _swapBytes = false;
    CPFileBase* _file = nullptr;
};

class CPInputStream : public CPStream {
protected:
    using CPStream::CPStream;
};

class CPOutputStream : public CPStream {
protected:
    using CPStream::CPStream;
};
