#include "IRRenderLanes.h"

#include "LaneVector.h"
#include "OnePoleSection.h"
#include "OversampleFilter.h"

namespace {

#define ONDEVAR_LANE_INLINE inline __attribute__((always_inline))

// The filter runs in two or four double lanes; the band shaping always in four float lanes
// (unused ones on zeros).
// Values are passed by reference only: the vectors never cross a call boundary, so the generic
// and the AVX build of the kernel share these helpers without a calling-convention difference.
template <class D> struct FilterLanes {
    D a, q[6], r[6], emphasis;
    D z[21];
    D prev;
};

struct BandLanes {
    Float4 lowA, lowK, highA, highK, lowGain, highGain;
    Float4 lowX1, lowS, highX1, highS;
};

// OversampleFilter::step split into four stages: stage 0 takes the input through the first-order
// pair, stages 1 to 3 run the first, second and third section of both chains (stage 3 also the
// output). The loop below runs stage 3 of step n - 3, stage 2 of step n - 2, stage 1 of step n - 1
// and stage 0 of step n together: their chains are independent, so the processor overlaps them,
// while every value is still computed from the same inputs by the same operations as in one step
// at a time (stage 1 runs before the next stage 0, so z0 and z2 still hold its step's input and
// first-order output).
template <class D> ONDEVAR_LANE_INLINE void stage0(FilterLanes<D>& f, const D& x) {
    D* z = f.z;
    const D& a = f.a;
    const D t = (z[1] - x) * a + z[0];
    z[2] = (z[2] - t) * a + z[1];
    z[1] = t;
    z[0] = x;
}

template <class D> ONDEVAR_LANE_INLINE void stage1(FilterLanes<D>& f) {
    D* z = f.z;
    oversampleSection(f.a, z[0], z[2], z[3], z[4], z[5], f.q[0], f.r[0]);
    oversampleSection(f.a, z[0], z[2], z[12], z[13], z[14], f.q[3], f.r[3]);
}

template <class D> ONDEVAR_LANE_INLINE void stage2(FilterLanes<D>& f) {
    D* z = f.z;
    oversampleSection(f.a, z[3], z[5], z[6], z[7], z[8], f.q[1], f.r[1]);
    oversampleSection(f.a, z[12], z[14], z[15], z[16], z[17], f.q[4], f.r[4]);
}

template <class D> ONDEVAR_LANE_INLINE void stage3(FilterLanes<D>& f, D& result) {
    D* z = f.z;
    oversampleSection(f.a, z[6], z[8], z[9], z[10], z[11], f.q[2], f.r[2]);
    oversampleSection(f.a, z[15], z[17], z[18], z[19], z[20], f.q[5], f.r[5]);
    const D y = (z[19] + z[9]) * 0.5;
    result = y + (y - f.prev) * f.emphasis;
    f.prev = y;
}

// Runs steps filter steps: input.next(x) gives the input of each step in turn, output.put(n, y)
// takes the result of step n (in order of n). The iterations go in chunks of kChunk: a chunk's
// inputs are fetched before it runs and its results handed out after it. In the steady chunks the
// previous chunk's results go out and the next chunk's inputs come in between the recursion's
// iterations: that work does not depend on the recursion, so the processor does it while the
// recursion's latency holds the filter's own operations back. A step's result is put after its
// own input was fetched, so the backward pass may read and write the same buffers.
constexpr int kChunk = 64;

template <class D>
ONDEVAR_LANE_INLINE void filterIteration(FilterLanes<D>& f, int i, int steps, const D& in, D& out) {
    if (i >= 3)
        stage3(f, out);
    if (i >= 2 && i <= steps + 1)
        stage2(f);
    if (i >= 1 && i <= steps)
        stage1(f);
    if (i < steps)
        stage0(f, in);
}

template <class D, class Input, class Output>
ONDEVAR_LANE_INLINE void runFilter(FilterLanes<D>& f, int steps, Input& input, Output& output) {
    D in[2][kChunk], out[2][kChunk];
    const int iterations = steps + 3;
    const int chunks = (iterations + kChunk - 1) / kChunk;
    auto chunkEnd = [&](int c) { return (c + 1) * kChunk < iterations ? (c + 1) * kChunk : iterations; };
    auto fill = [&](int c) {
        const int end = chunkEnd(c) < steps ? chunkEnd(c) : steps;
        for (int i = c * kChunk; i < end; ++i)
            input.next(in[c & 1][i - c * kChunk]);
    };
    auto flush = [&](int c) {
        for (int i = c * kChunk < 3 ? 3 : c * kChunk; i < chunkEnd(c); ++i)
            output.put(i - 3, out[c & 1][i - c * kChunk]);
    };
    fill(0);
    for (int c = 0; c < chunks; ++c) {
        const int b = c * kChunk, end = chunkEnd(c);
        D* cin = in[c & 1];
        D* cout = out[c & 1];
        const bool steady = c >= 1 && b - kChunk >= 3 && end == b + kChunk && (c + 2) * kChunk <= steps;
        if (steady) {
            D* nin = in[(c + 1) & 1];
            const D* pout = out[(c + 1) & 1];
            for (int e = 0; e < kChunk; ++e) {
                stage3(f, cout[e]);
                stage2(f);
                stage1(f);
                stage0(f, cin[e]);
                output.put(b - kChunk + e - 3, pout[e]);
                input.next(nin[e]);
            }
        } else {
            for (int i = b; i < end; ++i)
                filterIteration(f, i, steps, cin[i - b], cout[i - b]);
            if (c >= 1)
                flush(c - 1);
            if (c + 1 < chunks)
                fill(c + 1);
        }
    }
    flush(chunks - 1);
}

// y + lowpass(y) x lowGain + highpass(y) x highGain, as IRRenderUnit shapes one value.
ONDEVAR_LANE_INLINE void shape(BandLanes& b, Float4& y) {
    b.lowS = (y + b.lowX1) * b.lowK + b.lowS * b.lowA;
    b.lowX1 = y;
    b.highS = (y - b.highX1) * b.highK + b.highS * b.highA;
    b.highX1 = y;
    y = y + b.lowS * b.lowGain + b.highS * b.highGain;
}

// The vector of N values v(0) .. v(N - 1), built from the values (not lane by lane in memory,
// which would stall the vector's load behind the lane stores).
template <int N, class D, class F> ONDEVAR_LANE_INLINE void gather(D& out, F v) {
    if constexpr (N == 4)
        out = D{v(0), v(1), v(2), v(3)};
    else
        out = D{v(0), v(1)};
}

template <class D> ONDEVAR_LANE_INLINE void clearState(FilterLanes<D>& f, BandLanes& b) {
    for (D& v : f.z)
        v = D{};
    f.prev = D{};
    b.lowX1 = b.lowS = b.highX1 = b.highS = Float4{};
}

// The forward pass's input: lead steps of silence, then every input sample followed by factor - 1
// zeros, then silence.
template <int N, class D> struct ForwardInput {
    const LaneChannel* ch;
    int lead, factor, n;
    int step = 0, index = 0, phase = 0;
    ONDEVAR_LANE_INLINE void next(D& x) {
        x = D{};
        if (step >= lead && index < n) {
            if (phase == 0) {
                const int i = index;
                gather<N>(x, [this, i](int l) { return static_cast<double>(ch[l].input[i]); });
            }
            if (++phase == factor) {
                phase = 0;
                ++index;
            }
        }
        ++step;
    }
};

// The backward pass's input: the work buffers from their end down to index 1.
template <int N, class D> struct BackwardInput {
    const LaneChannel* ch;
    int j;
    ONDEVAR_LANE_INLINE void next(D& x) {
        const int at = j;
        gather<N>(x, [this, at](int l) { return static_cast<double>(ch[l].work[at]); });
        --j;
    }
};

// Scales by gain (the forward pass's 1 leaves every value as it is), rounds to float, shapes and
// stores step n at index first + direction x n of every work buffer.
template <int N, class D, bool Shaping> struct WorkOutput {
    const LaneChannel* ch;
    BandLanes* bands;
    D gain;
    int first, direction;
    ONDEVAR_LANE_INLINE void put(int n, const D& result) {
        const D scaled = result * gain;
        Float4 y;
        if constexpr (N == 4)
            y = __builtin_convertvector(scaled, Float4);
        else
            y = Float4{static_cast<float>(scaled[0]), static_cast<float>(scaled[1]), 0.0f, 0.0f};
        if constexpr (Shaping)
            shape(*bands, y);
        const int j = first + direction * n;
        for (int l = 0; l < N; ++l)
            ch[l].work[j] = y[l];
    }
};

// Shaping is a template argument so that the loops without it carry no branch and no band state.
template <int N, class D, bool Shaping> ONDEVAR_LANE_INLINE void passesShaped(const LaneChannel* ch, const LaneLayout& s) {
    FilterLanes<D> f;
    BandLanes b{};
    for (int l = 0; l < N; ++l) {
        f.a[l] = ch[l].a;
        f.emphasis[l] = ch[l].emphasis;
        for (int k = 0; k < 6; ++k) {
            f.q[k][l] = ch[l].q[k];
            f.r[k][l] = ch[l].r[k];
        }
        b.lowA[l] = ch[l].lowA;
        b.lowK[l] = ch[l].lowK;
        b.highA[l] = ch[l].highA;
        b.highK[l] = ch[l].highK;
        b.lowGain[l] = ch[l].lowGain;
        b.highGain[l] = ch[l].highGain;
    }
    for (int l = N; l < 4; ++l)
        b.lowA[l] = b.lowK[l] = b.highA[l] = b.highK[l] = b.lowGain[l] = b.highGain[l] = 0.0f;
    D one, back;
    for (int l = 0; l < N; ++l) {
        one[l] = 1.0;
        back[l] = s.backGain;
    }

    clearState(f, b);
    ForwardInput<N, D> forward{ch, s.lead, s.factor, s.n};
    WorkOutput<N, D, Shaping> forwardOut{ch, &b, one, 0, 1};
    runFilter(f, s.total, forward, forwardOut);

    // Backward over the same filter from rest; index 0 keeps its forward value.
    clearState(f, b);
    BackwardInput<N, D> backward{ch, s.total - 1};
    WorkOutput<N, D, Shaping> backwardOut{ch, &b, back, s.total - 1, -1};
    runFilter(f, s.total - 1, backward, backwardOut);
}

template <int N, class D> ONDEVAR_LANE_INLINE void passes(const LaneChannel* ch, const LaneLayout& s) {
    if (s.shaping)
        passesShaped<N, D, true>(ch, s);
    else
        passesShaped<N, D, false>(ch, s);
}

void passes2(const LaneChannel* ch, const LaneLayout& s) {
    passes<2, Double2>(ch, s);
}
void passes4(const LaneChannel* ch, const LaneLayout& s) {
    passes<4, Double4>(ch, s);
}
__attribute__((target("avx"))) void passes4Wide(const LaneChannel* ch, const LaneLayout& s) {
    passes<4, Double4>(ch, s);
}

} // namespace

void setLaneCoefficients(LaneChannel& lane, const OversampleFilter& filter, const OnePoleSection& low,
                         const OnePoleSection& high, float lowGain, float highGain) {
    lane.a = filter.allpassCoefficient();
    for (int k = 0; k < 6; ++k) {
        lane.q[k] = filter.sectionQ()[k];
        lane.r[k] = filter.sectionR()[k];
    }
    lane.emphasis = filter.emphasis();
    lane.lowA = low.a;
    lane.lowK = low.k;
    lane.highA = high.a;
    lane.highK = high.k;
    lane.lowGain = lowGain;
    lane.highGain = highGain;
}

bool runLanePasses(const LaneChannel* channels, int count, const LaneLayout& layout, bool allowWide) {
    if (channels == nullptr || layout.n < 0 || layout.total < 1)
        return false;
    if (count == 2) {
        passes2(channels, layout);
        return true;
    }
    if (count == 4) {
        // The compiler's processor check includes the operating system's saving of the wide registers.
        if (allowWide && __builtin_cpu_supports("avx"))
            passes4Wide(channels, layout);
        else
            passes4(channels, layout);
        return true;
    }
    return false;
}
