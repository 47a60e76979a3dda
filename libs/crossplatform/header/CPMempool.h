// A pool of fixed-size blocks with chained overflow pools.
#pragma once

#include <cstddef>
#include <new>

// Fixed-size blocks from a preallocated chunk; when the chunk is used up an overflow pool of the
// same kind is chained behind it, and given back as soon as it is empty again. The block size is
// the size of the node kept in it (sizeof, rounded up to pointer alignment); the first word of a
// free block links to the next free one. Single-threaded.
class CPMempool {
public:
    static constexpr int kDefaultBlockCount = 256;

    explicit CPMempool(std::size_t blockSize, int blockCount = kDefaultBlockCount);
    CPMempool(const CPMempool&) = delete;
    CPMempool& operator=(const CPMempool&) = delete;
    ~CPMempool();

    // All blocks of this pool and the chained ones become free.
    void reset();
    // A free block (null only when memory runs out).
    void* alloc();
    // false for a pointer that is no block of the chain or a block that is already free.
    bool free(void* block);

    std::size_t blockSize() const { return _blockSize; }
    int blockCount() const { return _blockCount; }
    // Blocks of this chunk handed out.
    int totalAllocs() const { return _totalallocs; }
    // Pools in the chain including this one.
    int poolCount() const;
    const CPMempool* next() const { return _next; }

private:
    bool owns(const void* block) const;

    unsigned char* _begin = nullptr;
    unsigned char* _last = nullptr;
    int _totalallocs = 0;
    void* _freeList = nullptr;
    CPMempool* _next = nullptr;
    int _locked = 0;
    std::size_t _blockSize;
    int _blockCount;
    unsigned char* _inUse = nullptr; // one flag per block, to refuse double frees
};

// Gives a whole node list back to its pool: each node's next link is read before the node is
// freed.
template <class Node> void cpReleaseNodeList(CPMempool& pool, Node* head) {
    while (head) {
        Node* next = head->next;
        pool.free(head);
        head = next;
    }
}

// The nodes of the process-wide pool: a rectangle {left, top, right, bottom} and its link (the
// window's dirty-rectangle list). A node type kept there must fit this layout.
struct CPRectNode {
    int left, top, right, bottom;
    CPRectNode* next;
};

// The process-wide pool of rectangle-list nodes, blocks of sizeof(CPRectNode). It is built when
// the module is loaded and destroyed when it is unloaded; GUI thread only.
CPMempool& cpRectNodePool();

// A value-initialised node from the process-wide pool, or null when memory runs out;
// cpReleaseNodeList(cpRectNodePool(), head) gives a whole list back.
template <class Node> Node* cpAllocRectNode() {
    static_assert(sizeof(Node) <= sizeof(CPRectNode) && alignof(Node) <= alignof(CPRectNode),
                  "the node does not fit the process-wide pool");
    void* block = cpRectNodePool().alloc();
    return block ? new (block) Node() : nullptr;
}
