#include "AlignedMemPool.h"

#include <cstdint>
#include <cstring>
#include <new>

AlignedMemPool::~AlignedMemPool() {
    AlignedMemPoolBlock* block = _first;
    while (block) {
        AlignedMemPoolBlock* next = block->next;
        ::operator delete(block->raw);
        delete block;
        block = next;
    }
}

void* AlignedMemPool::allocBlock(int size, const char* name, bool zeroFill) {
    if (size < 0)
        return nullptr;
    // The block is accounted with size + (size mod 16) bytes plus 16 bytes of alignment slack;
    // the computation runs in 64 bits so that no size near the int limit can wrap.
    const uint64_t padded = static_cast<uint64_t>(size) + static_cast<uint64_t>(size % 16);
    const uint64_t rawSize = padded + 16;
    if (rawSize > 0xffffffffu)
        return nullptr;
    void* raw = ::operator new(static_cast<size_t>(rawSize), std::nothrow);
    if (!raw)
        return nullptr;
    // The whole allocation is cleared: clearing only whole words, as a rounded size would, can leave
    // the last bytes of a block whose size is not a multiple of four unset.
    if (zeroFill)
        std::memset(raw, 0, static_cast<size_t>(rawSize));
    AlignedMemPoolBlock* block = new (std::nothrow) AlignedMemPoolBlock;
    if (!block) {
        ::operator delete(raw);
        return nullptr;
    }
    try {
        block->name = name ? name : "";
    } catch (...) {
        // The name is bookkeeping only; a block without it is still usable.
    }
    block->raw = raw;
    block->aligned = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(raw) & ~uintptr_t(15)) + 16);
    block->rawSize = static_cast<unsigned>(rawSize);
    block->paddedSize = static_cast<unsigned>(padded);
    block->prev = _last;
    if (_last)
        _last->next = block;
    else
        _first = block;
    _last = block;
    return block->aligned;
}

bool AlignedMemPool::free(void* aligned) {
    if (!aligned)
        return false;
    // Live blocks have distinct addresses, so the search may run from the newest block: owners
    // usually free what they allocated last, which makes that free immediate.
    for (AlignedMemPoolBlock* block = _last; block; block = block->prev) {
        if (block->aligned != aligned)
            continue;
        if (block->prev)
            block->prev->next = block->next;
        else
            _first = block->next;
        if (block->next)
            block->next->prev = block->prev;
        else
            _last = block->prev;
        ::operator delete(block->raw);
        delete block;
        return true;
    }
    return false;
}

unsigned AlignedMemPool::totalBytes() const {
    unsigned total = 0;
    for (const AlignedMemPoolBlock* block = _first; block; block = block->next)
        total += block->rawSize;
    return total;
}

int AlignedMemPool::blockCount() const {
    int count = 0;
    for (const AlignedMemPoolBlock* block = _first; block; block = block->next)
        ++count;
    return count;
}
