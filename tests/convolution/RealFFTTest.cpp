/*
 * Checks the FFT routines against a direct double-precision DFT, against FFTW when it is
 * available, and against each other. Signals are interleaved complex floats, and n counts floats,
 * so a transform has n / 2 points. Real-signal spectra come out in groups of four real and four
 * imaginary parts for bins 0 to N/2. Comparisons with a reference use a tolerance that grows with
 * the transform length, while the packed, separate-buffer and stepped forms must equal the plain
 * in-place ones exactly.
 */
#include "RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#ifdef ONDEVAR_HAVE_FFTW3
#include <fftw3.h>
#endif

namespace {

using cd = std::complex<double>;

// A transform's buffers and tables, sized as a stage sizes them (n floats, N = n/2 points).
struct Tables {
    // The transforms build their tables in these arrays on use, so one object can serve several
    // calls, provided it was sized for the largest n among them.
    explicit Tables(int n) : work(std::max(n / 2, 2), 0), w(std::max(n / 2, 2), 0.0f) {}
    std::vector<int> work;
    std::vector<float> w;
};

// A direct sum without scaling, where sign -1 is the forward transform and +1 the inverse. The
// cost grows with the square of the length, which limits it to modest sizes.
std::vector<cd> naiveDFT(const std::vector<cd>& x, int sign) {
    const size_t count = x.size();
    std::vector<cd> out(count);
    const double pi = 3.14159265358979323846;
    for (size_t k = 0; k < count; ++k) {
        cd sum = 0;
        for (size_t j = 0; j < count; ++j) {
            // Reducing j * k modulo count keeps the angle below one turn, so large products cost
            // no accuracy. For count 4, j = k = 3 gives 9 % 4 = 1, a quarter turn.
            const double angle = sign * 2.0 * pi * static_cast<double>((j * k) % count) / count;
            sum += x[j] * cd(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

std::vector<float> randomSignal(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& x : v)
        x = dist(rng);
    return v;
}

// Largest error against the reference relative to the reference's RMS level.
double relativeError(const std::vector<cd>& ref, const float* got, int stride) {
    double energy = 0, worst = 0;
    for (size_t k = 0; k < ref.size(); ++k) {
        energy += std::norm(ref[k]);
        const cd g(got[stride * k], got[stride * k + 1]);
        worst = std::max(worst, std::abs(g - ref[k]));
    }
    // Dividing by the RMS level allows for spectra growing with the transform length. The tiny
    // term keeps an all-zero reference from causing a division by zero.
    return worst / std::sqrt(energy / ref.size() + 1e-300);
}

// Single-precision rounding over log2(N) stages.
double tolerance(int points) {
    // 4 points give 2e-7 * (2 + 2) * 4 = 3.2e-6, and 4096 points give 1.12e-5.
    return 2e-7 * (std::log2(static_cast<double>(points)) + 2) * 4;
}

TEST(RealFFT, ComplexTransformsMatchNaiveDoubleDFT) {
    for (int points = 4; points <= 4096; points *= 2) {
        SCOPED_TRACE(points);
        const int n = 2 * points;
        std::vector<float> data = randomSignal(n, points);
        std::vector<cd> x(points);
        for (int k = 0; k < points; ++k)
            x[k] = cd(data[2 * k], data[2 * k + 1]);
        for (int sign : {-1, 1}) {
            Tables t(n);
            // The transform works in place, so each direction starts from a fresh copy.
            std::vector<float> a = data;
            if (sign < 0)
                fft::complexForward(n, a.data(), t.work.data(), t.w.data());
            else
                fft::complexInverse(n, a.data(), t.work.data(), t.w.data());
            EXPECT_LT(relativeError(naiveDFT(x, sign), a.data(), 2), tolerance(points)) << "sign " << sign;
        }
    }
}

TEST(RealFFT, ForwardButterflyOfFourPoints) {
    // (p0, p1, p2, p3) -> X1 = (p0 - p2) - i (p1 - p3)
    std::vector<float> a = {1, 2, 3, 5, 7, 11, 13, 17};
    Tables t(8);
    fft::complexForward(8, a.data(), t.work.data(), t.w.data());
    const cd p0(1, 2), p1(3, 5), p2(7, 11), p3(13, 17);
    // p0 - p2 = (-6, -9) and p1 - p3 = (-10, -12); i times the latter is (12, -10), so X1 = (-18,
    // 1). The opposite sign convention would give (6, -19), so this pins the direction of the
    // transform.
    const cd x1 = (p0 - p2) - cd(0, 1) * (p1 - p3);
    EXPECT_FLOAT_EQ(a[2], static_cast<float>(x1.real()));
    EXPECT_FLOAT_EQ(a[3], static_cast<float>(x1.imag()));
}

#ifdef ONDEVAR_HAVE_FFTW3
TEST(RealFFT, ComplexTransformsMatchFFTW) {
    for (int points = 4; points <= 32768; points *= 2) {
        SCOPED_TRACE(points);
        const int n = 2 * points;
        std::vector<float> data = randomSignal(n, 7 + points);
        for (int sign : {FFTW_FORWARD, FFTW_BACKWARD}) {
            std::vector<cd> in(points), out(points);
            for (int k = 0; k < points; ++k)
                in[k] = cd(data[2 * k], data[2 * k + 1]);
            // FFTW_ESTIMATE plans without touching the arrays. FFTW's measuring planners overwrite
            // them, and the input filled above would be lost.
            fftw_plan plan =
                fftw_plan_dft_1d(points, reinterpret_cast<fftw_complex*>(in.data()),
                                 reinterpret_cast<fftw_complex*>(out.data()), sign, FFTW_ESTIMATE);
            fftw_execute(plan);
            fftw_destroy_plan(plan);
            Tables t(n);
            std::vector<float> a = data;
            if (sign == FFTW_FORWARD)
                fft::complexForward(n, a.data(), t.work.data(), t.w.data());
            else
                fft::complexInverse(n, a.data(), t.work.data(), t.w.data());
            EXPECT_LT(relativeError(out, a.data(), 2), tolerance(points)) << "sign " << sign;
        }
    }
}

TEST(RealFFT, RealSpectraMatchFFTWr2c) {
    for (int points = 8; points <= 16384; points *= 2) {
        SCOPED_TRACE(points);
        const int n = 2 * points;
        std::vector<double> x(points), y(points);
        std::vector<float> a(n, 0.0f), b(n, 0.0f), c(n, 0.0f);
        const std::vector<float> sx = randomSignal(points, 1 + points), sy = randomSignal(points, 2 + points);
        for (int k = 0; k < points; ++k) {
            x[k] = sx[k];
            y[k] = sy[k];
            a[2 * k] = sx[k];
            a[2 * k + 1] = 123.0f; // ignored by the two-channel transform
            b[2 * k] = sy[k];
            c[2 * k] = sx[k];
        }
        // A real signal's spectrum is conjugate symmetric, so FFTW returns only bins 0 to N/2,
        // which is N/2 + 1 values.
        std::vector<cd> refX(points / 2 + 1), refY(points / 2 + 1);
        fftw_plan plan = fftw_plan_dft_r2c_1d(points, x.data(), reinterpret_cast<fftw_complex*>(refX.data()),
                                              FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_execute_dft_r2c(plan, y.data(), reinterpret_cast<fftw_complex*>(refY.data()));
        fftw_destroy_plan(plan);

        Tables t2(n), t1(n);
        fft::forward2(n, a.data(), b.data(), t2.work.data(), t2.w.data());
        fft::forward1(n, c.data(), t1.work.data(), t1.w.data());
        // Read the grouped layout back as bins 0..N/2.
        auto grouped = [](const std::vector<float>& s, int bin) {
            // Bin 5 is lane 1 of group 1, with its real part at float 9 and its imaginary part at
            // float 13. Bin N/2 opens one further group at float N.
            const int g = bin / 4, i = bin % 4;
            return cd(s[8 * g + i], s[8 * g + 4 + i]);
        };
        for (const auto* spectrum : {&a, &b, &c}) {
            // Only b carried the second signal; a and c both carried the first.
            const std::vector<cd>& ref = spectrum == &b ? refY : refX;
            std::vector<float> flat;
            for (int k = 0; k <= points / 2; ++k) {
                const cd v = grouped(*spectrum, k);
                flat.push_back(static_cast<float>(v.real()));
                flat.push_back(static_cast<float>(v.imag()));
            }
            EXPECT_LT(relativeError(ref, flat.data(), 2), tolerance(points));
        }
    }
}
#endif

TEST(RealFFT, TwoChannelInverseOfForwardGivesNTimesTheSignals) {
    for (int points = 8; points <= 16384; points *= 2) {
        SCOPED_TRACE(points);
        const int n = 2 * points;
        const std::vector<float> sx = randomSignal(points, 11), sy = randomSignal(points, 12);
        std::vector<float> a(n, 0.0f), b(n, 0.0f), c(n, 0.0f);
        for (int k = 0; k < points; ++k) {
            a[2 * k] = sx[k];
            b[2 * k] = sy[k];
            c[2 * k] = sy[k];
        }
        Tables t(n);
        fft::forward2(n, a.data(), b.data(), t.work.data(), t.w.data());
        fft::forward1(n, c.data(), t.work.data(), t.w.data());
        fft::inverse2(n, a.data(), b.data(), t.work.data(), t.w.data());
        fft::inverse1(n, c.data(), t.work.data(), t.w.data());
        double worst = 0;
        for (int k = 0; k < points; ++k) {
            // The inverse is unscaled, so a round trip multiplies the signal by the number of
            // points, which is divided out here. The wider bound below leaves room for the
            // rounding of two transforms.
            worst = std::max(worst, static_cast<double>(std::abs(a[2 * k] / points - sx[k])));
            worst = std::max(worst, static_cast<double>(std::abs(b[2 * k] / points - sy[k])));
            worst = std::max(worst, static_cast<double>(std::abs(c[2 * k] / points - sy[k])));
        }
        EXPECT_LT(worst, tolerance(points) * 4);
    }
}

// Signals collected already packed (the second in the imaginary parts) give the very spectra of
// the two-channel transform, whatever the second buffer held.
TEST(RealFFT, PackedForwardEqualsTheTwoChannelForwardBitForBit) {
    for (int points = 8; points <= 16384; points *= 4) {
        SCOPED_TRACE(points);
        const int n = 2 * points;
        const std::vector<float> sx = randomSignal(points, 21), sy = randomSignal(points, 22);
        std::vector<float> a(n, 0.0f), b(n, 0.0f), packed(n, 0.0f), other(n, 7.0f);
        for (int k = 0; k < points; ++k) {
            a[2 * k] = packed[2 * k] = sx[k];
            b[2 * k] = packed[2 * k + 1] = sy[k];
        }
        Tables t(n);
        fft::forward2(n, a.data(), b.data(), t.work.data(), t.w.data());
        fft::forward2Packed(n, packed.data(), other.data(), t.work.data(), t.w.data());
        // Bins 0..N/2; the last group's other lanes are padding that no result reads.
        const int last = 8 * (points / 8);
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + last, packed.begin()));
        EXPECT_TRUE(std::equal(b.begin(), b.begin() + last, other.begin()));
        EXPECT_EQ(a[last], packed[last]);
        EXPECT_EQ(a[last + 4], packed[last + 4]);
        EXPECT_EQ(b[last], other[last]);
        EXPECT_EQ(b[last + 4], other[last + 4]);
    }
}

// The transforms that write their spectra to buffers of their own give the very bits of the
// in-place ones (all N + 8 floats, padding included), for signals filling the buffer and for
// zero-padded ones with signed zeros, as an impulse-response partition is transformed.
TEST(RealFFT, ForwardIntoOwnBuffersEqualsTheInPlaceForwardBitForBit) {
    for (int points = 32; points <= 16384; points *= 2) {
        for (const bool padded : {false, true}) {
            SCOPED_TRACE(testing::Message() << points << (padded ? " padded" : " full"));
            const int n = 2 * points;
            // For 32 points the padded case keeps 13 samples. The length is one more than a
            // multiple of 4 at each size, so the signal ends inside a group of four.
            const int used = padded ? points / 2 - 3 : points;
            std::vector<float> sx = randomSignal(points, 31), sy = randomSignal(points, 32);
            // Puts a zero at every seventh sample, negative where bit 3 of k is set: k = 7 gives
            // 0.0 and k = 14 gives -0.0.
            for (int k = 0; k < points; k += 7)
                sx[k] = (k & 8) ? -0.0f : 0.0f;
            std::vector<float> packed(n, 0.0f), single(n, 0.0f), b(n, 0.0f);
            for (int k = 0; k < used; ++k) {
                packed[2 * k] = single[2 * k] = sx[k];
                packed[2 * k + 1] = sy[k];
            }
            // The in-place transforms overwrite their input, so the copies have to be taken before
            // them.
            std::vector<float> packedCopy = packed, singleCopy = single;
            Tables t(n);
            fft::forward2Packed(n, packed.data(), b.data(), t.work.data(), t.w.data());
            fft::forward1(n, single.data(), t.work.data(), t.w.data());
            // N / 8 groups hold bins 0 to N/2 - 1, and one more group holds bin N/2. Comparing
            // bytes also catches a zero of the wrong sign, and the fill of 5 below exposes floats
            // that were not written.
            const size_t bytes = sizeof(float) * static_cast<size_t>(points + 8);
            std::vector<float> outA(points + 8, 5.0f), outB(points + 8, 5.0f), out1(points + 8, 5.0f);
            fft::forward2PackedInto(n, packedCopy.data(), outA.data(), outB.data(), t.work.data(), t.w.data());
            fft::forward1Into(n, singleCopy.data(), out1.data(), t.work.data(), t.w.data());
            EXPECT_EQ(0, std::memcmp(outA.data(), packed.data(), bytes));
            EXPECT_EQ(0, std::memcmp(outB.data(), b.data(), bytes));
            EXPECT_EQ(0, std::memcmp(out1.data(), single.data(), bytes));
        }
    }
}

TEST(RealFFT, GroupThenUngroupRestoresTheFullSymmetricSpectrum) {
    for (int points = 8; points <= 1024; points *= 2) {
        SCOPED_TRACE(points);
        const int n = 2 * points;
        std::vector<float> a(n, 0.0f);
        const std::vector<float> s = randomSignal(points, 3);
        for (int k = 0; k < points; ++k)
            a[2 * k] = s[k];
        Tables t(n);
        fft::complexForward(n, a.data(), t.work.data(), t.w.data());
        // group rearranges its buffer in place, so the interleaved spectrum is kept here for the
        // comparison.
        const std::vector<float> full = a;
        std::vector<float> b = a;
        fft::group(b.data(), n);
        // Floats beyond the grouped area are untouched by group; scramble them to prove ungroup
        // rebuilds the upper half itself.
        for (int f = points + 8; f < n; ++f)
            b[f] = 99.0f;
        fft::ungroup(b.data(), n);
        // Bins 0..N/2 come back exactly; the upper half is their conjugate, which the float FFT's
        // own upper half matches only to rounding.
        for (int f = 0; f < n; ++f) {
            // In interleaved order bin N/2 sits at floats N and N + 1, so the exact comparison
            // runs up to points + 1.
            if (f <= points + 1)
                EXPECT_EQ(b[f], full[f]) << "float " << f;
            else
                EXPECT_NEAR(b[f], full[f], 1e-5 * points) << "float " << f;
        }
    }
}

// Neighbouring sizes share a plan in pairs, except the largest, which stands alone here. The leaf
// count runs 3, 15, 63, 255, each four times the one before plus three.
TEST(RealFFT, StepCounts) {
    struct Row {
        int n, steps, leafCount;
    } rows[] = {{1024, 16, 3},   {2048, 16, 3},   {4096, 17, 15},  {8192, 17, 15},
                {16384, 21, 63}, {32768, 21, 63}, {65536, 22, 255}};
    for (const Row& r : rows) {
        const fft::StepPlan plan = fft::stepPlan(r.n);
        EXPECT_EQ(plan.count, r.steps) << r.n;
        EXPECT_EQ(plan.leafCount, r.leafCount) << r.n;
    }
}

TEST(RealFFT, SteppedTransformsEqualTheFullOnesBitForBit) {
    for (int n = 1024; n <= 65536; n *= 2) {
        SCOPED_TRACE(n);
        const int points = n / 2;
        const fft::StepPlan plan = fft::stepPlan(n);
        std::vector<float> a(n, 0.0f), b(n, 0.0f);
        const std::vector<float> sx = randomSignal(points, 21), sy = randomSignal(points, 22);
        for (int k = 0; k < points; ++k) {
            a[2 * k] = sx[k];
            b[2 * k] = sy[k];
        }
        // Separate tables make the stepped transforms build their own during their steps; they
        // cannot borrow those of the full transforms.
        Tables full(n), stepped(n);
        std::vector<float> fa = a, fb = b, sa = a, sb = b, f1 = a, s1 = a;
        fft::forward2(n, fa.data(), fb.data(), full.work.data(), full.w.data());
        fft::forward1(n, f1.data(), full.work.data(), full.w.data());
        // Steps run in order from 0 to count - 1, each continuing from what the one before left in
        // the buffers. The two-channel and one-channel transforms take turns on the same tables,
        // so a step that kept signal data there would disturb the other and break the equality.
        for (int s = 0; s < plan.count; ++s) {
            fft::forward2Step(s, plan, n, sa.data(), sb.data(), stepped.work.data(), stepped.w.data());
            fft::forward1Step(s, plan, n, s1.data(), stepped.work.data(), stepped.w.data());
        }
        EXPECT_EQ(fa, sa);
        EXPECT_EQ(fb, sb);
        EXPECT_EQ(f1, s1);
        fft::inverse2(n, fa.data(), fb.data(), full.work.data(), full.w.data());
        fft::inverse1(n, f1.data(), full.work.data(), full.w.data());
        // The inverse uses the same plan and step count as the forward transform, and starts from
        // the spectra that the forward steps produced.
        for (int s = 0; s < plan.count; ++s) {
            fft::inverse2Step(s, plan, n, sa.data(), sb.data(), stepped.work.data(), stepped.w.data());
            fft::inverse1Step(s, plan, n, s1.data(), stepped.work.data(), stepped.w.data());
        }
        EXPECT_EQ(fa, sa);
        EXPECT_EQ(fb, sb);
        EXPECT_EQ(f1, s1);
    }
}

TEST(RealFFT, TablesAreBuiltOnceForTheLargestSize) {
    Tables t(4096);
    std::vector<float> a(4096, 0.0f);
    fft::complexForward(4096, a.data(), t.work.data(), t.w.data());
    // 1024 is a quarter of the 4096 floats. The entry was 0 before the call, so the transform
    // itself recorded it while building the table.
    EXPECT_EQ(t.work[0], 1024);
    fft::complexForward(1024, a.data(), t.work.data(), t.w.data());
    EXPECT_EQ(t.work[0], 1024); // a smaller transform reuses the table
}

} // namespace
