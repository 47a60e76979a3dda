// Counts every allocation of the test binary by replacing the global operator new and delete.
#include "Convolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

namespace {

std::atomic<long> gAllocations{0};
std::atomic<long> gLiveBytes{0};
// When not negative, allocations fail once gAllocations has reached this count.
std::atomic<long> gFailFrom{-1};
// When set, every allocation is handed out filled with 0xff bytes (a NaN in every float), so that
// memory read before it was written shows in the results.
std::atomic<bool> gFillGarbage{false};

// Each block carries its size in front, so that delete can account for it.
constexpr size_t kHeader = 16;

__attribute__((noinline)) void* countedAlloc(size_t size) {
    const long failFrom = gFailFrom.load();
    if (failFrom >= 0 && gAllocations.load() >= failFrom)
        return nullptr;
    void* raw = std::malloc(size + kHeader);
    if (!raw)
        return nullptr;
    *static_cast<size_t*>(raw) = size;
    if (gFillGarbage.load())
        std::memset(static_cast<char*>(raw) + kHeader, 0xff, size);
    gAllocations.fetch_add(1);
    gLiveBytes.fetch_add(static_cast<long>(size));
    return static_cast<char*>(raw) + kHeader;
}

__attribute__((noinline)) void countedFree(void* p) {
    if (!p)
        return;
    void* raw = static_cast<char*>(p) - kHeader;
    gLiveBytes.fetch_sub(static_cast<long>(*static_cast<size_t*>(raw)));
    std::free(raw);
}

} // namespace

void* operator new(size_t size) {
    void* p = countedAlloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return countedAlloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return countedAlloc(size);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
void operator delete(void* p, size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    countedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}

namespace {

std::vector<float> response(int length, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(length);
    for (float& x : v)
        x = d(rng);
    return v;
}

TEST(ConvolverAllocation, ProcessNeverAllocates) {
    const std::vector<float> ir = response(60000, 1);
    const float* ch[4] = {ir.data(), ir.data(), ir.data(), ir.data()};
    std::vector<float> in0(20000, 0.25f), in1(20000, -0.5f), out0(20000), out1(20000);
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[2] = {out0.data(), out1.data()};
    struct Row {
        int block, latency, routing;
    } rows[] = {{32, 0, 3}, {128, 0, 2}, {300, 0, 3}, {1024, 11, 3}, {512, 13, 2}, {10000, 0, 3}};
    for (const Row& r : rows) {
        Convolver conv;
        ASSERT_EQ(
            conv.init(2, r.routing == 3 ? 4 : 2, 2, r.block, r.routing, 60000, ch, true, true, r.latency), 0);
        const long before = gAllocations.load();
        // Whole, partial (forcing a rebuild) and oversized blocks, in replace and add mode, across
        // several periods of every stage, and a reset in between.
        std::mt19937 rng(r.block);
        std::uniform_int_distribution<int> sizes(1, 2 * r.block + 1);
        for (int k = 0; k < 200; ++k) {
            const int n = k % 3 == 0 ? r.block : sizes(rng);
            conv.process(k % 2 == 0, std::min(n, 20000), ins, outs);
            if (k == 100)
                conv.reset();
        }
        EXPECT_EQ(gAllocations.load(), before) << "block " << r.block;
    }
}

TEST(ConvolverAllocation, MemoryIsConstantOverForcedReinitialisations) {
    const std::vector<float> a = response(100000, 2), b = response(100000, 3);
    const float* chA[4] = {a.data(), a.data(), a.data(), a.data()};
    const float* chB[4] = {b.data(), b.data(), b.data(), b.data()};
    std::vector<float> in(512, 0.1f), out0(512), out1(512);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    Convolver conv;
    // A first round over every shape, so that each kind of set-up has been seen once.
    auto cycle = [&](int k) {
        const int shapes[][4] = {{4, 512, 0, 3}, {2, 128, 0, 2}, {4, 1024, 11, 3}, {2, 64, 13, 2}};
        const int* s = shapes[k % 4];
        const int length = k % 2 == 0 ? 100000 : 37000;
        ASSERT_EQ(conv.init(2, s[0], 2, s[1], s[3], length, k % 3 ? chA : chB, true, true, s[2]), 0);
        conv.process(true, 512, ins, outs);
        conv.process(true, 100, ins, outs);
    };
    for (int k = 0; k < 4; ++k)
        cycle(k);
    const long baseline = gLiveBytes.load();
    for (int k = 0; k < 100; ++k) {
        cycle(k);
        if (k % 4 == 3) {
            EXPECT_EQ(gLiveBytes.load(), baseline) << "after re-initialisation " << k;
        }
    }
    // A smaller response frees the partitions beyond its count.
    ASSERT_EQ(conv.init(2, 4, 2, 512, 3, 1000, chA, true, true, 0), 0);
    EXPECT_LT(gLiveBytes.load(), baseline);
}

TEST(ConvolverAllocation, MoreInputsOnALaterInitGetTheirHistory) {
    const std::vector<float> ir = response(5000, 4);
    const float* ch[8] = {ir.data(), ir.data(), ir.data(), ir.data(),
                          ir.data(), ir.data(), ir.data(), ir.data()};
    Convolver conv;
    ASSERT_EQ(conv.init(1, 1, 1, 64, 2, 5000, ch, true, true, 0), 0);
    ASSERT_EQ(conv.init(4, 4, 4, 64, 2, 5000, ch, true, true, 0), 0);
    std::vector<std::vector<float>> x(4, std::vector<float>(100, 0.5f)), y(4, std::vector<float>(100));
    float* ins[4] = {x[0].data(), x[1].data(), x[2].data(), x[3].data()};
    float* outs[4] = {y[0].data(), y[1].data(), y[2].data(), y[3].data()};
    conv.process(true, 100, ins, outs); // partial block: rebuilds from all four histories
    conv.process(true, 64, ins, outs);
    SUCCEED();
}

// Every allocation of a set-up, failed in turn: init reports it, nothing throws, and the convolver
// stays silent until an init succeeds.
TEST(ConvolverAllocation, AllocationFailureIsAnErrorCode) {
    const std::vector<float> ir = response(40000, 5);
    const float* ch[4] = {ir.data(), ir.data(), ir.data(), ir.data()};
    std::vector<float> in(256, 0.5f), out0(256), out1(256);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    // Count the allocations of a full set-up.
    long needed = 0;
    {
        Convolver probe;
        const long before = gAllocations.load();
        ASSERT_EQ(probe.init(2, 4, 2, 256, 3, 40000, ch, true, true, 0), 0);
        needed = gAllocations.load() - before;
    }
    ASSERT_GT(needed, 10);
    int failures = 0;
    for (long k = 0; k < needed; k += std::max<long>(1, needed / 60)) {
        for (bool reinit : {false, true}) {
            Convolver conv;
            if (reinit) {
                ASSERT_EQ(conv.init(2, 2, 2, 128, 2, 40000, ch, true, true, 11), 0);
            }
            gFailFrom = gAllocations.load() + k;
            const int result = conv.init(2, 4, 2, 256, 3, 40000, ch, true, true, 0);
            gFailFrom = -1;
            // A lost block name is no failure; anything else that fails is reported.
            ASSERT_TRUE(result == 0 || result == Convolver::kErrOutOfMemory) << result;
            if (result == Convolver::kErrOutOfMemory) {
                ++failures;
                std::fill(out0.begin(), out0.end(), 9.0f);
                conv.process(true, 256, ins, outs);
                for (float v : out0)
                    ASSERT_EQ(v, 0.0f);
            }
            // With memory back, the next init works.
            ASSERT_EQ(conv.init(2, 4, 2, 256, 3, 40000, ch, true, true, 0), 0);
            conv.process(true, 256, ins, outs);
        }
    }
    EXPECT_GT(failures, 40);
}

} // namespace

// Runs a fixed stream of blocks (whole, partial and oversized) through the convolver and returns
// every output sample.
std::vector<float> play(Convolver& conv, int blockSize, int blocks, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::uniform_int_distribution<int> sizes(1, 2 * blockSize + 1);
    std::vector<float> in0(4 * blockSize + 2), in1(in0.size()), out0(in0.size()), out1(in0.size());
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[2] = {out0.data(), out1.data()};
    std::vector<float> all;
    for (int b = 0; b < blocks; ++b) {
        const int n = b % 3 == 0 ? blockSize : sizes(rng);
        for (int k = 0; k < n; ++k) {
            in0[k] = d(rng);
            in1[k] = d(rng);
        }
        conv.process(true, n, ins, outs);
        all.insert(all.end(), out0.begin(), out0.begin() + n);
        all.insert(all.end(), out1.begin(), out1.begin() + n);
    }
    return all;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

// A set-up reuses the blocks of the one before where their sizes agree and leaves the blocks it
// writes in full unzeroed. With every allocation full of NaNs, a forced init over a convolver
// that played (after set-ups of other sizes and of the same ones) gives the very output of a
// fresh convolver on zeroed memory, and so does a fresh one on garbage.
TEST(ConvolverAllocation, ReinitialisationOverGarbageGivesTheFreshOutput) {
    struct Shape {
        int irs, block, routing, latency, length;
    };
    const Shape shapes[] = {{4, 512, 3, 0, 150001}, {2, 128, 2, 0, 40000}, {4, 300, 3, 11, 70000},
                            {2, 1024, 2, 13, 20000}, {4, 64, 3, 0, 9000}};
    std::vector<std::vector<float>> irs;
    for (unsigned c = 0; c < 4; ++c)
        irs.push_back(response(150001, 20 + c));
    const float* ch[4] = {irs[0].data(), irs[1].data(), irs[2].data(), irs[3].data()};
    const int blocks = 60;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << "block " << s.block << " latency " << s.latency);
        std::vector<float> fresh;
        {
            Convolver conv;
            ASSERT_EQ(conv.init(2, s.irs, 2, s.block, s.routing, s.length, ch, true, true, s.latency), 0);
            fresh = play(conv, s.block, blocks, 7);
        }
        gFillGarbage = true;
        {
            Convolver conv;
            ASSERT_EQ(conv.init(2, s.irs, 2, s.block, s.routing, s.length, ch, true, true, s.latency), 0);
            EXPECT_TRUE(sameBits(play(conv, s.block, blocks, 7), fresh)) << "fresh on garbage";
        }
        {
            Convolver conv;
            // Every other shape first, then this one twice: a set-up of other sizes, one of the
            // same sizes over a convolver that played, and the one under test.
            for (const Shape& o : shapes) {
                ASSERT_EQ(conv.init(2, o.irs, 2, o.block, o.routing, o.length, ch, true, true, o.latency), 0);
                play(conv, o.block, 20, 3);
            }
            for (int round = 0; round < 2; ++round) {
                ASSERT_EQ(conv.init(2, s.irs, 2, s.block, s.routing, s.length, ch, true, true, s.latency), 0);
                EXPECT_TRUE(sameBits(play(conv, s.block, blocks, 7), fresh)) << "re-initialised, round " << round;
            }
        }
        gFillGarbage = false;
    }
}
