/*
 * Exercises a pool of equal-sized blocks that grows by whole chunks, 256 blocks each unless the
 * constructor is told otherwise. Blocks are taken one by one until a second or third chunk is
 * needed, then freed in chosen orders while the chunk count and the number of live blocks are
 * watched. The last tests link nodes into lists and give them back in one call, first to a local
 * pool and then to the process-wide one, whose state outlives a single test.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "CPAssert.h"
#include "CPMempool.h"

namespace {
// The node the window keeps in the pool: four ints and a link.
struct DirtyRect {
    int left, top, right, bottom;
    DirtyRect* next;
};
} // namespace

TEST(Mempool, BlockSizeFollowsTheNode) {
    CPMempool pool(sizeof(DirtyRect));
    EXPECT_GE(pool.blockSize(), sizeof(DirtyRect));
    EXPECT_EQ(pool.blockSize() % alignof(void*), 0u);
    CPMempool tiny(1);
    // Even a one-byte node gets a pointer-sized block, which keeps neighbouring blocks aligned for
    // a pointer.
    EXPECT_EQ(tiny.blockSize(), sizeof(void*));
    // Every block holds a whole node without touching its neighbours.
    std::vector<DirtyRect*> nodes;
    for (int i = 0; i < 256; ++i) {
        DirtyRect* r = static_cast<DirtyRect*>(pool.alloc());
        *r = DirtyRect{i, i, i, i, nullptr};
        nodes.push_back(r);
    }
    // Checked only after all 256 nodes are written: if blocks overlapped, a later write would have
    // changed an earlier node.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(nodes[static_cast<std::size_t>(i)]->bottom, i);
}

TEST(Mempool, OverflowPoolComesAndGoes) {
    CPMempool pool(sizeof(DirtyRect));
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i)
        blocks.push_back(pool.alloc());
    EXPECT_EQ(pool.poolCount(), 1);
    EXPECT_EQ(pool.totalAllocs(), 256);
    // A set drops duplicates, so 256 entries prove that no block was handed out twice.
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), 256u);
    // Block 257 no longer fits the first chunk. It is alone in the second one, so freeing it
    // empties that chunk and the count falls back to 1.
    void* extra = pool.alloc();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(pool.poolCount(), 2);
    EXPECT_TRUE(pool.free(extra));
    EXPECT_EQ(pool.poolCount(), 1);
    for (void* b : blocks)
        EXPECT_TRUE(pool.free(b));
    EXPECT_EQ(pool.totalAllocs(), 0);
}

TEST(Mempool, MiddleOverflowPoolIsGivenBackKeepingTheRest) {
    // Chunks of two blocks: six allocations fill three chunks with b[0] and b[1], b[2] and b[3],
    // b[4] and b[5].
    CPMempool pool(8, 2);
    std::vector<void*> b;
    for (int i = 0; i < 6; ++i)
        b.push_back(pool.alloc());
    EXPECT_EQ(pool.poolCount(), 3);
    EXPECT_TRUE(pool.free(b[2]));
    EXPECT_TRUE(pool.free(b[3]));
    EXPECT_EQ(pool.poolCount(), 2);
    // These frees succeed only if the third chunk is still linked in after the middle one has
    // gone.
    EXPECT_TRUE(pool.free(b[4]));
    EXPECT_TRUE(pool.free(b[5]));
    EXPECT_EQ(pool.poolCount(), 1);
}

TEST(Mempool, MostRecentlyFreedFirst) {
    CPMempool pool(sizeof(DirtyRect));
    void* a = pool.alloc();
    void* b = pool.alloc();
    void* c = pool.alloc();
    EXPECT_TRUE(pool.free(a));
    EXPECT_TRUE(pool.free(c));
    // c was freed last, so it comes back first, then a. b stays allocated and cannot turn up here.
    EXPECT_EQ(pool.alloc(), c);
    EXPECT_EQ(pool.alloc(), a);
    (void)b;
}

TEST(Mempool, ResetFreesEverything) {
    CPMempool pool(sizeof(DirtyRect));
    // 300 blocks spill 44 into a second chunk, so reset has to deal with more than the first one.
    for (int i = 0; i < 300; ++i)
        pool.alloc();
    pool.reset();
    EXPECT_EQ(pool.totalAllocs(), 0);
    std::set<void*> blocks;
    for (int i = 0; i < 256; ++i)
        blocks.insert(pool.alloc());
    EXPECT_EQ(blocks.size(), 256u);
}

TEST(Mempool, FreeRefusesForeignMisalignedAndDoubleFrees) {
    CPMempool pool(sizeof(DirtyRect));
    void* a = pool.alloc();
    int local = 0;
    EXPECT_FALSE(pool.free(&local));
    EXPECT_FALSE(pool.free(nullptr));
    EXPECT_FALSE(pool.free(static_cast<char*>(a) + 4)) << "inside a block, not its start";
    EXPECT_TRUE(pool.free(a));
    EXPECT_FALSE(pool.free(a)) << "double free";
    EXPECT_EQ(pool.totalAllocs(), 0);
    // Had the second free been accepted, the block would be in the free list twice and both calls
    // would return it.
    void* x = pool.alloc();
    void* y = pool.alloc();
    EXPECT_NE(x, y) << "the free list was not corrupted";
}

TEST(MempoolDeath, AssertionTextNamesItsSource) {
    // EXPECT_DEATH runs the call in a child process, so the test run survives. The pattern matches
    // part of the output and leaves out the line number.
    EXPECT_DEATH(cpAssertFailed("_locked==0", "CPMempool", 7),
                 "Assertion failed: _locked==0, file CPMempool");
}

TEST(Mempool, ReleaseNodeListFreesEveryNode) {
    CPMempool pool(sizeof(DirtyRect));
    DirtyRect* head = nullptr;
    for (int i = 0; i < 300; ++i) {
        DirtyRect* r = static_cast<DirtyRect*>(pool.alloc());
        *r = DirtyRect{i, 0, 0, 0, head};
        // Each node goes in front, so the list runs from the newest node, in the second chunk,
        // back to the oldest in the first.
        head = r;
    }
    EXPECT_EQ(pool.poolCount(), 2);
    cpReleaseNodeList(pool, head);
    EXPECT_EQ(pool.totalAllocs(), 0);
    EXPECT_EQ(pool.poolCount(), 1);
}

// The process-wide pool keeps the window's rectangle nodes; a list of more than one chunk
// grows the chain and is given back whole.
TEST(Mempool, ProcessWidePoolTakesRectangleNodes) {
    CPMempool& pool = cpRectNodePool();
    EXPECT_EQ(&pool, &cpRectNodePool());
    EXPECT_GE(pool.blockSize(), sizeof(DirtyRect));
    // Other code in the process may already hold nodes, so the final count is compared with this
    // one and not with 0.
    const int before = pool.totalAllocs();
    DirtyRect* head = nullptr;
    for (int i = 0; i < 300; ++i) {
        DirtyRect* node = cpAllocRectNode<DirtyRect>();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->next, nullptr);
        *node = DirtyRect{i, i, i + 1, i + 1, head};
        head = node;
    }
    EXPECT_EQ(pool.poolCount(), 2);
    cpReleaseNodeList(pool, head);
    EXPECT_EQ(pool.poolCount(), 1);
    EXPECT_EQ(pool.totalAllocs(), before);
}
