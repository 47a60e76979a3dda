// A pool of named, 16-byte aligned, zero-filled blocks that a convolution stage owns and frees at once.
#pragma once

#include <string>

// Record of one block handed out by an AlignedMemPool.
struct AlignedMemPoolBlock {
    std::string name;
    void* raw = nullptr;
    void* aligned = nullptr;
    unsigned rawSize = 0;
    unsigned paddedSize = 0;
    AlignedMemPoolBlock* prev = nullptr;
    AlignedMemPoolBlock* next = nullptr;
};

// Hands out zero-filled blocks aligned to 16 bytes and keeps a named record of each, so blocks can
// be freed by their aligned address and everything is released with the pool. Used only while a
// convolver is set up, never on the audio thread.
class AlignedMemPool {
public:
    AlignedMemPool() = default;
    virtual ~AlignedMemPool();

    AlignedMemPool(const AlignedMemPool&) = delete;
    AlignedMemPool& operator=(const AlignedMemPool&) = delete;

    // Returns a zero-filled, 16-byte aligned block of at least size bytes, or nullptr when the
    // size is negative or the system has no memory.
    void* alloc(int size, const char* name) { return allocBlock(size, name, true); }
    void* alloc(int size, const std::string& name) { return alloc(size, name.c_str()); }
    // As alloc, but the contents are left as the system hands them out: only for blocks that
    // their owner writes in full before anything reads them.
    void* allocForOverwrite(int size, const char* name) { return allocBlock(size, name, false); }
    // Frees the first block handed out at this address; false when there is none.
    bool free(void* aligned);
    // Sum of the bytes requested from the system for all blocks.
    unsigned totalBytes() const;
    int blockCount() const;
    const AlignedMemPoolBlock* firstBlock() const { return _first; }

private:
    void* allocBlock(int size, const char* name, bool zeroFill);

    AlignedMemPoolBlock* _first = nullptr;
    AlignedMemPoolBlock* _last = nullptr;
};
