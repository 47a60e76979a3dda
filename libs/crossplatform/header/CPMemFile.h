// A growable block of memory used as a file.
#pragma once

#include "CPFileBase.h"

// Tag for the constructor that takes a heap block over (allocated with std::malloc).
struct CPTakeOwnership {};
constexpr CPTakeOwnership kTakeOwnership{};

// A growable block of memory used as a file. Blocks the file owns are allocated with std::malloc
// and freed with std::free. A block that belongs to somebody else (external) is never freed and
// never written. Invariant: 0 <= pos <= size, size <= capacity for an owned block.
class CPMemFile : public CPFileBase {
public:
    // Empty and closed; the first write allocates.
    CPMemFile();
    // Over a caller's buffer: read-only, never freed.
    CPMemFile(const void* data, int size);
    // Takes a std::malloc'ed buffer over; it is freed with the file and may grow on writes.
    CPMemFile(void* data, int size, CPTakeOwnership);
    ~CPMemFile() override;

    // Closes, then points the file at a new external buffer from position 0.
    void reopen(const void* data, int size);
    // Closes, then takes a std::malloc'ed buffer over from position 0: it is freed with the
    // file and may grow on writes.
    void takeOver(void* data, int size);

    bool close() override;
    bool open() override;
    bool isOpen() override;
    bool skip(int n) override;
    bool seek(int position) override;
    bool seekFromEnd(int offset) override;
    int size() override;
    int tell() override;
    bool eof() override;
    bool flush() override;
    int write(const void* data, int n) override;
    int read(void* data, int n) override;

    // The block (null when closed) and its allocated bytes.
    const unsigned char* data() const { return _data; }
    int capacity() const { return _capacity; }
    bool isExternal() const { return _external; }
    int growth() const { return _growth; }

    // Hands the block to the caller (free it with std::free; null for an external or no block) and
    // leaves the file closed and empty, so that it frees nothing.
    void* releaseData();

private:
    unsigned char* _data = nullptr;
    int _pos = 0;
    int _size = 0;
    int _capacity = 0;
    bool _external = false;
    int _growth = 1024;
};
