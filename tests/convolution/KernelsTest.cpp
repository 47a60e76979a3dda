/*
 * Checks the aligned memory pool, the processor feature query, the complex multiply-accumulate
 * kernels and the kernels that move samples in and out of FFT buffers. The kernel tests share a
 * pattern: a seed gives reproducible contents, the kernel runs, and the result is compared with a
 * plain expression or with another kernel. Spectra are laid out in groups of eight floats, four
 * real parts and then four imaginary ones, while the transfer buffers hold interleaved complex
 * points.
 */
#include "AlignedMemPool.h"
#include "CpuFeatures.h"
#include "kernels/Kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Keeps a pool beside the one block taken from it. Members are initialised in declaration order,
// so pool must stay declared before data, whose initialiser calls pool.alloc. The size is passed
// in bytes, four per float.
struct AlignedBuffer {
    explicit AlignedBuffer(int floats) : data(static_cast<float*>(pool.alloc(floats * 4, "test"))) {}
    AlignedMemPool pool;
    float* data;
};

// The generator starts afresh at each call, so the same seed and count give equal contents. The
// tests rely on this to give several buffers the same earlier values.
void fillRandom(float* p, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    for (int k = 0; k < count; ++k)
        p[k] = d(rng);
}

TEST(AlignedMemPool, AccountsPaddingAndAlignsZeroFilledBlocks) {
    AlignedMemPool pool;
    auto* a = static_cast<unsigned char*>(pool.alloc(20, "a"));
    ASSERT_NE(a, nullptr);
    // The 20 bytes are padded to 24, the next multiple of 8, and the raw allocation adds 16 more,
    // which leaves room to move the start to a 16-byte boundary.
    EXPECT_EQ(pool.firstBlock()->paddedSize, 24u);
    EXPECT_EQ(pool.firstBlock()->rawSize, 40u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(a[k], 0);
    AlignedMemPool two;
    two.alloc(100, "x");
    two.alloc(64, "y");
    // (104 + 16) + (64 + 16) = 200: the total counts padding and alignment room, and 64 needs no
    // padding.
    EXPECT_EQ(two.totalBytes(), 200u);
    for (int size : {1, 15, 16, 17, 4097}) {
        auto* p = static_cast<unsigned char*>(pool.alloc(size, "s"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        for (int k = 0; k < size; ++k)
            ASSERT_EQ(p[k], 0);
    }
}

TEST(AlignedMemPool, FreeRemovesOneBlockAndKeepsTheOrder) {
    AlignedMemPool pool;
    void* a = pool.alloc(16, "a");
    void* b = pool.alloc(32, "b");
    void* c = pool.alloc(48, "c");
    // Freeing the middle block forces the list to link a directly to c.
    EXPECT_TRUE(pool.free(b));
    ASSERT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(pool.firstBlock()->aligned, a);
    EXPECT_EQ(pool.firstBlock()->next->aligned, c);
    EXPECT_EQ(pool.firstBlock()->next->name, "c");
    EXPECT_FALSE(pool.free(b)); // no longer handed out
    int local = 0;
    EXPECT_FALSE(pool.free(&local));
    EXPECT_FALSE(pool.free(nullptr));
    EXPECT_EQ(pool.blockCount(), 2);
}

TEST(AlignedMemPool, RefusesNegativeSizes) {
    AlignedMemPool pool;
    EXPECT_EQ(pool.alloc(-1, "neg"), nullptr);
    EXPECT_EQ(pool.blockCount(), 0);
}

TEST(Kernels, ProcessorFeatureQuery) {
#if defined(__x86_64__)
    EXPECT_TRUE(cpuHasSSE()); // every x86-64 processor has SSE
#endif
    SUCCEED();
}

using MacFn = void (*)(const float*, const float*, float*, int, bool);

// Portable (double precision), SSE and, where available, AVX agree to single-precision rounding,
// both when storing and when adding; SSE and AVX agree exactly.
TEST(Kernels, MultiplyAccumulateVariantsAgree) {
    const int groups = 129;
    AlignedBuffer a(8 * groups), b(8 * groups);
    fillRandom(a.data, 8 * groups, 1);
    fillRandom(b.data, 8 * groups, 2);
    std::vector<MacFn> fns = {kernels::macPortable, kernels::macSSE};
    // An AVX kernel on a processor without AVX would end the run with an illegal instruction.
    if (cpuHasAVX())
        fns.push_back(kernels::macAVX);
    std::vector<std::vector<float>> results;
    for (MacFn fn : fns) {
        AlignedBuffer c(8 * groups);
        fillRandom(c.data, 8 * groups, 3);
        fn(a.data, b.data, c.data, groups, false); // add onto random contents
        // Complex multiplication commutes, so swapping the operands adds the same product again,
        // and the reference expects init + 2 * product.
        fn(b.data, a.data, c.data, groups, false);
        std::vector<float> r(c.data, c.data + 8 * groups);
        // c still holds the accumulated sums, so a store that failed to replace them would show.
        // Each result ends up with 8 * groups accumulated floats followed by 8 * groups stored
        // ones.
        fn(a.data, b.data, c.data, groups, true); // store
        r.insert(r.end(), c.data, c.data + 8 * groups);
        results.push_back(r);
    }
    // The exact reference: double products of the float inputs.
    std::vector<float> init(8 * groups);
    fillRandom(init.data(), 8 * groups, 3);
    for (size_t v = 0; v < results.size(); ++v) {
        for (int g = 0; g < groups; ++g)
            for (int t = 0; t < 4; ++t) {
                // For g = 2 and t = 1 the real part is float 17 and the imaginary part float 21.
                const int re = 8 * g + t, im = re + 4;
                const double ar = a.data[re], ai = a.data[im], br = b.data[re], bi = b.data[im];
                const double pr = ar * br - ai * bi, pi = ar * bi + ai * br;
                const double addRe = init[re] + 2 * pr, addIm = init[im] + 2 * pi;
                const double tol = 4e-7 * 16;
                EXPECT_NEAR(results[v][re], addRe, tol) << "variant " << v;
                EXPECT_NEAR(results[v][im], addIm, tol) << "variant " << v;
                EXPECT_NEAR(results[v][8 * groups + re], pr, tol) << "variant " << v;
                EXPECT_NEAR(results[v][8 * groups + im], pi, tol) << "variant " << v;
            }
    }
    if (results.size() == 3) {
        EXPECT_EQ(results[1], results[2]); // same single-precision operations
    }
}

using MacListFn = void (*)(const float* const*, const float* const*, int, float*, int, bool);

// The list kernels against their one-pair kernels called once per product (the first storing
// when asked): bit for bit, for every list length 1..17, group counts that are odd, short or
// longer than the prefetch distance, storing and adding onto earlier contents.
TEST(Kernels, MultiplyAccumulateListsEqualRepeatedSingleCalls) {
    struct Path {
        const char* name;
        MacFn single;
        MacListFn list;
    };
    std::vector<Path> paths = {{"portable", kernels::macPortable, kernels::macListPortable},
                               {"SSE", kernels::macSSE, kernels::macListSSE}};
    if (cpuHasAVX())
        paths.push_back({"AVX", kernels::macAVX, kernels::macListAVX});
    constexpr int kMaxList = 17, kMaxGroups = 41;
    constexpr int kFloats = 8 * kMaxGroups;
    AlignedBuffer spectra(2 * kMaxList * kFloats);
    fillRandom(spectra.data, 2 * kMaxList * kFloats, 100);
    // The first 17 spectra are left operands and the next 17 right ones. With kFloats = 328, b(0)
    // starts at float 5576.
    const auto a = [&](int k) { return spectra.data + k * kFloats; };
    const auto b = [&](int k) { return spectra.data + (kMaxList + k) * kFloats; };
    AlignedBuffer expected(kFloats), actual(kFloats);
    for (const Path& path : paths)
        for (int groups : {1, 2, 3, 4, 7, 8, 41})
            for (int count = 1; count <= kMaxList; ++count)
                for (bool store : {true, false}) {
                    SCOPED_TRACE(std::string(path.name) + " groups " + std::to_string(groups) + " count " +
                                 std::to_string(count) + (store ? " store" : " add"));
                    // Earlier contents, in both buffers alike, beyond the groups too.
                    fillRandom(expected.data, kFloats, 300 + count);
                    fillRandom(actual.data, kFloats, 300 + count);
                    const float* as[kMaxList];
                    const float* bs[kMaxList];
                    for (int k = 0; k < count; ++k) {
                        // Not in storage order, so that the list order is what counts.
                        const int pick = (5 * k + count) % kMaxList;
                        // 5 and 17 share no factor, so the picks in a list are distinct. For count
                        // 3 they are 3, 8 and 13, paired with right operands 6, 11 and 16.
                        as[k] = a(pick);
                        bs[k] = b((pick + 3) % kMaxList);
                        // Storing again at k = 1 would wipe out the sum so far.
                        path.single(as[k], bs[k], expected.data, groups, store && k == 0);
                    }
                    path.list(as, bs, count, actual.data, groups, store);
                    // Comparing the full buffer also covers the floats past 8 * groups, so a list
                    // kernel that writes too far is caught. memcmp tells -0.0 from 0.0, which ==
                    // does not.
                    ASSERT_EQ(std::memcmp(expected.data, actual.data, sizeof(float) * kFloats), 0);
                }
}

TEST(Kernels, TransferKernels) {
    const int half = 8;
    AlignedBuffer buf(4 * half);
    for (int k = 0; k < 4 * half; ++k)
        buf.data[k] = 7.0f;
    const float in[6] = {1, 2, 3, 4, 5, 6};
    // Collecting 5 samples at position 1 puts them in the real parts of points 1 to 5, zeroes
    // their imaginary parts and clears points 9 to 13 in the second half. Points 0 and 6 lie just
    // outside and keep the 7.
    kernels::collectInput(buf.data, half, 1, 5, in);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(buf.data[2 * (1 + k)], in[k]);
        EXPECT_EQ(buf.data[2 * (1 + k) + 1], 0.0f);
        EXPECT_EQ(buf.data[2 * (half + 1 + k)], 0.0f);
        EXPECT_EQ(buf.data[2 * (half + 1 + k) + 1], 0.0f);
    }
    EXPECT_EQ(buf.data[0], 7.0f);
    EXPECT_EQ(buf.data[2 * 6], 7.0f);
    kernels::zeroInput(buf.data, half, 0, 2);
    EXPECT_EQ(buf.data[0], 0.0f);
    EXPECT_EQ(buf.data[2 * half], 0.0f);

    AlignedBuffer newest(4 * half), previous(4 * half);
    for (int k = 0; k < 2 * half; ++k) {
        newest.data[2 * k] = static_cast<float>(k);
        previous.data[2 * k] = static_cast<float>(100 + k);
    }
    float out[3] = {1, 1, 1};
    // Overlap-add: point 2 + k of the newest buffer plus point half + 2 + k of the previous one.
    // For k = 0 that is 1 + 0.5 * (2 + 110) = 57.
    kernels::spreadOutput(out, newest.data, previous.data, half, 2, 3, 0.5f, false);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(out[k], 1 + 0.5f * ((2 + k) + (100 + half + 2 + k)));
    // The first call replaces and the second adds, so their order matters. For k = 0 the result is
    // 0 + 0.25 * 105 = 26.25, with nothing left of the earlier 57.
    kernels::blockOutputNewest(out, newest.data, 3, 0.25f, true);
    kernels::blockOutputPrevious(out, previous.data, 5, 3, 0.25f);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(out[k], 0.25f * k + 0.25f * (105 + k));
}

// Every count from 0 to 13 at odd and even positions, so that the four-sample vector loops, their
// remainders and each lane are checked against the one-sample double-precision expressions.
TEST(Kernels, TransferKernelsMatchTheDoubleExpressionsAtEveryCount) {
    const int half = 32;
    AlignedBuffer newest(4 * half), previous(4 * half), buf(4 * half);
    fillRandom(newest.data, 4 * half, 11);
    fillRandom(previous.data, 4 * half, 12);
    std::vector<float> in(16), start(16);
    fillRandom(in.data(), 16, 13);
    fillRandom(start.data(), 16, 14);
    const float scale = 0.3f;
    // Taken from the float and not from the literal 0.3, so the reference scales by exactly the
    // value the kernels receive.
    const double s = scale;
    for (int position : {0, 3}) {
        for (int count = 0; count <= 13; ++count) {
            SCOPED_TRACE("position " + std::to_string(position) + " count " + std::to_string(count));
            fillRandom(buf.data, 4 * half, 15);
            const std::vector<float> before(buf.data, buf.data + 4 * half);
            kernels::collectInput(buf.data, half, position, count, in.data());
            // The scan covers the whole buffer, so stray writes show up too. At position 3 with
            // count 5, points 3 to 7 hold input and points 35 to 39 are cleared; count 0 must
            // change nothing.
            for (int k = 0; k < 2 * half; ++k) {
                const bool written = (k >= position && k < position + count);
                const bool cleared = (k >= half + position && k < half + position + count);
                EXPECT_EQ(buf.data[2 * k], written ? in[k - position] : cleared ? 0.0f : before[2 * k]);
                EXPECT_EQ(buf.data[2 * k + 1], written || cleared ? 0.0f : before[2 * k + 1]);
            }
            std::copy(before.begin(), before.end(), buf.data);
            // The same ranges as collectInput, but the second signal goes into the imaginary
            // parts.
            kernels::collectPair(buf.data, half, position, count, in.data(), start.data());
            for (int k = 0; k < 2 * half; ++k) {
                const bool written = (k >= position && k < position + count);
                const bool cleared = (k >= half + position && k < half + position + count);
                EXPECT_EQ(buf.data[2 * k], written ? in[k - position] : cleared ? 0.0f : before[2 * k]);
                EXPECT_EQ(buf.data[2 * k + 1],
                          written ? start[k - position] : cleared ? 0.0f : before[2 * k + 1]);
            }
            for (bool replace : {true, false}) {
                std::vector<float> out(start), expected(start);
                kernels::spreadOutput(out.data(), newest.data, previous.data, half, position, count, scale,
                                      replace);
                for (int k = 0; k < count; ++k) {
                    // Computed in double and rounded to float once. The comparison is exact, so a
                    // kernel that rounds in between can fail it.
                    const double v = (static_cast<double>(newest.data[2 * (position + k)]) +
                                      previous.data[2 * (half + position + k)]) *
                                     s;
                    expected[k] = static_cast<float>(replace ? v : expected[k] + v);
                }
                EXPECT_EQ(out, expected) << "spreadOutput replace " << replace;

                out = start;
                expected = start;
                // This kernel takes no position, so the pointer is advanced by two floats per
                // point.
                kernels::blockOutputNewest(out.data(), newest.data + 2 * position, count, scale, replace);
                for (int k = 0; k < count; ++k) {
                    const double v = newest.data[2 * (position + k)] * s;
                    expected[k] = static_cast<float>(replace ? v : expected[k] + v);
                }
                EXPECT_EQ(out, expected) << "blockOutputNewest replace " << replace;
            }
            std::vector<float> out(start), expected(start);
            kernels::blockOutputPrevious(out.data(), previous.data, position, count, scale);
            for (int k = 0; k < count; ++k)
                expected[k] = static_cast<float>(expected[k] + previous.data[2 * (position + k)] * s);
            EXPECT_EQ(out, expected) << "blockOutputPrevious";
        }
    }
}

} // namespace
