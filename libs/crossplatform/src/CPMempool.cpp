/*
 * Hands out fixed-size blocks from one malloc'ed array, threading the free ones into a list
 * through their own first bytes. When the list is empty, alloc passes the request to a chained
 * overflow pool of the same shape, and free walks the same chain until a pool owns the block.
 * _inUse keeps one flag per block so that a repeated or misaligned free is refused, and
 * _totalallocs counts the blocks out of this pool alone.
 */
#include "CPMempool.h"

#include <cstdlib>
#include <cstring>

#include "CPAssert.h"

namespace {
// Blocks hold a link word when free and the caller's node when handed out: round the node's
// size up to pointer alignment.
std::size_t blockSizeFor(std::size_t size) {
    const std::size_t align = alignof(void*);
    if (size < sizeof(void*))
        size = sizeof(void*);
    // With 8-byte pointers, 20 becomes 27 / 8 * 8 = 24, while 3 is first raised to 8 and stays
    // there.
    return (size + align - 1) / align * align;
}

void*& link(void* block) {
    return *static_cast<void**>(block);
}
} // namespace

CPMempool::CPMempool(std::size_t blockSize, int blockCount)
    : _blockSize(blockSizeFor(blockSize)), _blockCount(blockCount > 0 ? blockCount : 1) {
    _locked = 1;
    std::size_t count = static_cast<std::size_t>(_blockCount);
    _begin = static_cast<unsigned char*>(std::malloc(_blockSize * count));
    _inUse = static_cast<unsigned char*>(std::calloc(count, 1));
    if (!_begin || !_inUse) {
        std::free(_begin);
        std::free(_inUse);
        _begin = _inUse = nullptr;
        _blockCount = 0;
    } else {
        _last = _begin + _blockSize * (count - 1);
    }
    _locked = 0;
    reset();
}

CPMempool::~CPMempool() {
    delete _next;
    std::free(_begin);
    std::free(_inUse);
}

// Relinks the blocks in address order and does the same for the overflow pools, which stay
// allocated. Blocks still held by callers count as free afterwards, so nobody may go on using
// them.
void CPMempool::reset() {
    ++_locked;
    _totalallocs = 0;
    _freeList = _blockCount > 0 ? _begin : nullptr;
    for (int i = 0; i < _blockCount; ++i) {
        unsigned char* block = _begin + _blockSize * static_cast<std::size_t>(i);
        link(block) = i + 1 < _blockCount ? block + _blockSize : nullptr;
        _inUse[i] = 0;
    }
    if (_next)
        _next->reset();
    --_locked;
}

// _last is the start of the last block, not its end; an address inside that block is therefore not
// owned, and free returns false for it unless an overflow pool accepts it.
bool CPMempool::owns(const void* block) const {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    return _begin && p >= _begin && p <= _last;
}

void* CPMempool::alloc() {
    CP_ASSERT(_locked == 0, "_locked==0", "CPMempool");
    ++_locked;
    void* block = nullptr;
    if (_freeList) {
        ++_totalallocs;
        CP_ASSERT(_totalallocs <= _blockCount, "_totalallocs<=size", "CPMempool");
        block = _freeList;
        // The link must be read before the block leaves, because the caller's data will overwrite
        // it.
        _freeList = link(block);
        _inUse[(static_cast<unsigned char*>(block) - _begin) / _blockSize] = 1;
    } else {
        if (!_next)
            _next = new CPMempool(_blockSize, _blockCount);
        block = _next->alloc();
    }
    --_locked;
    return block;
}

bool CPMempool::free(void* block) {
    if (!block)
        return false;
    ++_locked;
    bool result = false;
    if (owns(block)) {
        // Only the start of a block that is handed out may come back.
        std::size_t offset = static_cast<std::size_t>(static_cast<unsigned char*>(block) - _begin);
        std::size_t index = offset / _blockSize;
        if (offset % _blockSize == 0 && _inUse[index]) {
            _inUse[index] = 0;
            link(block) = _freeList;
            _freeList = block;
            --_totalallocs;
            result = true;
        }
    } else if (_next) {
        result = _next->free(block);
        if (result && _next->_totalallocs == 0) {
            // Give the emptied overflow pool back, keeping the pools behind it.
            CPMempool* empty = _next;
            _next = empty->_next;
            // The destructor deletes _next, so the chain is detached first; otherwise the pools
            // behind would go too.
            empty->_next = nullptr;
            delete empty;
        }
    }
    --_locked;
    return result;
}

int CPMempool::poolCount() const {
    int count = 0;
    for (const CPMempool* p = this; p; p = p->_next)
        ++count;
    return count;
}

CPMempool& cpRectNodePool() {
    static CPMempool pool(sizeof(CPRectNode));
    return pool;
}

namespace {
// Builds the pool while the module loads, so it outlives every window made later.
[[maybe_unused]] const CPMempool& rectNodePoolAtLoad = cpRectNodePool();
} // namespace
