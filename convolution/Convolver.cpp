#include "Convolver.h"

#include "AlignedMemPool.h"
#include "PartitionConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <immintrin.h>

namespace {

constexpr int kTailExponent = 14;
constexpr int kTailLatency = 1 << kTailExponent;
constexpr int kRingFloats = Convolver::kRingLength + Convolver::kRingMirror;

bool active(const std::unique_ptr<PartitionConvolver>& stage) {
    return stage && !stage->isInactive();
}

// A stage made without throwing; null when memory ran out.
std::unique_ptr<PartitionConvolver> makeStage(int exponent, int inputs, int irs, int outputs, int partitionLength,
                                              int routingMode, bool useSSE) {
    return std::unique_ptr<PartitionConvolver>(new (std::nothrow) PartitionConvolver(
        exponent, inputs, irs, outputs, partitionLength, routingMode, useSSE));
}

// FFT exponent of the head stage: twice the smallest power of two not below the block, computed
// in integers (the exponent is one more than the bit length of blockSize - 1).
int headExponent(int blockSize) {
    int bits = 0;
    for (unsigned v = blockSize > 1 ? static_cast<unsigned>(blockSize - 1) : 0u; v; v >>= 1)
        ++bits;
    return bits + 1;
}

} // namespace

Convolver::Convolver() {
    for (int c = 0; c < kMaxChannels; ++c) {
        _gain[c] = 1.0f;
        _irChannels[c] = nullptr;
        _rings[c] = nullptr;
    }
    _pool.reset(new (std::nothrow) AlignedMemPool);
}

Convolver::~Convolver() = default;

void Convolver::deleteStages() {
    _head.reset();
    _tail.reset();
    _middle.reset();
}

int Convolver::failOutOfMemory() {
    // Without its stages the convolver is silent; the next init starts from scratch.
    deleteStages();
    _notInitialised = true;
    _ready = false;
    return kErrOutOfMemory;
}

int Convolver::init(int numInputs, int numIRs, int numOutputs, int blockSize, int routingMode, int irLength,
                    const float** irChannels, bool useSSE, bool force, int latencyExponent) {
    if (latencyExponent != 0 && (latencyExponent < 9 || latencyExponent > 13))
        return kErrLatencyExponent;
    if (numInputs < 1 || numInputs > kMaxChannels || numIRs < 1 || numIRs > kMaxChannels || numOutputs < 1 ||
        numOutputs > kMaxChannels)
        return kErrChannelCount;
    if (routingMode < 0 || routingMode > 3)
        return kErrRoutingMode;
    if (blockSize < 1)
        return kErrBlockSize;
    if (irLength < 0)
        return kErrLength;
    if (irLength > 0) {
        if (!irChannels)
            return kErrNullPointer;
        for (int c = 0; c < numIRs; ++c)
            if (!irChannels[c])
                return kErrNullPointer;
    }
    // A first set-up always builds every stage, whatever force says.
    if (_notInitialised)
        force = true;
    if (!force) {
        if (numInputs != _numInputs)
            return kErrInputCountChanged;
        if (numOutputs != _numOutputs)
            return kErrOutputCountChanged;
        if (numIRs != _numIRs)
            return kErrIRCountChanged;
        if ((useSSE ? 1 : 0) != _useSSE)
            return kErrUseSSEChanged;
        if (latencyExponent != _latencyExponent)
            return kErrLatencyChanged;
        if (irLength != _irLength)
            return kErrLengthChanged;
        // The tail keeps its response and routing on a non-forced init, so the routing cannot
        // change without rebuilding it.
        if (routingMode != _routingMode)
            return kErrRoutingChanged;
        // With a fixed latency the tail's share starts where the middle stage's ends, so the
        // head and middle cannot be reloaded on their own.
        if (latencyExponent != 0)
            return kErrNeedsForce;
    } else {
        int64_t tailCover = 0;
        if (latencyExponent != 0) {
            const int64_t middleCover = std::min<int64_t>(irLength, kTailLatency - (1 << latencyExponent));
            tailCover = irLength - middleCover;
        } else {
            tailCover = irLength > kTailLatency ? irLength - kTailLatency : 0;
        }
        if (PartitionConvolver::partitionsFor(tailCover, kTailLatency / 2) > kMaxPartitions)
            return kErrPartitionLimit;
    }
    if (!_pool)
        return kErrOutOfMemory;

    _useSSE = useSSE ? 1 : 0;
    bool ok;
    if (_notInitialised) {
        ok = setup(true, true, numInputs, numIRs, numOutputs, blockSize, routingMode, latencyExponent);
        if (ok)
            _notInitialised = false;
    } else {
        ok = setup(false, force, numInputs, numIRs, numOutputs, blockSize, routingMode, latencyExponent);
    }
    if (!ok)
        return failOutOfMemory();

    _irLength = irLength;
    const int L = irLength;
    const int latTail = _tail->latency();
    const int latMiddle = _middle->latency();
    const auto loaded = PartitionConvolver::IRSpectra::LoadedByCaller;
    if (latencyExponent != 0) {
        ok = _head->setIRLength(0);
        int middleCover = L < latTail - latMiddle ? L : latTail - latMiddle;
        if (middleCover < 0)
            middleCover = 0;
        ok = _middle->setIRLength(middleCover, loaded) && ok;
        if (force)
            ok = _tail->setIRLength(L - middleCover > 0 ? L - middleCover : 0, loaded) && ok;
    } else {
        int middleCover = 0;
        if (blockSize < 257) {
            if (L <= latMiddle)
                middleCover = 0;
            else if (L <= latTail)
                middleCover = L - latMiddle;
            else
                middleCover = latTail - latMiddle;
        }
        ok = _middle->setIRLength(middleCover, loaded);
        const int headLimit = active(_middle) ? latMiddle : latTail;
        ok = _head->setIRLength(L < headLimit ? L : headLimit, loaded) && ok;
        if (force)
            ok = _tail->setIRLength(L > latTail ? L - latTail : 0, loaded) && ok;
    }
    if (!ok)
        return failOutOfMemory();

    // Every channel pointer is set when the length is not 0, so the stages may leave their
    // impulse-response spectra for setIR to fill.
    if (L > 0) {
        irNormalizationGains(_numIRs, L, irChannels);
        for (int c = 0; c < _numIRs; ++c)
            loadChannel(c, irChannels[c], force);
    } else {
        for (int c = 0; c < _numIRs; ++c)
            setChannelIR(c, irChannels ? irChannels[c] : nullptr, force);
    }
    _ready = L != 0;
    for (int c = 0; c < _numIRs; ++c)
        if (!_irChannels[c])
            _ready = false;
    if (!force)
        prime();
    return kOk;
}

bool Convolver::setup(bool createStages, bool clearHistory, int numInputs, int numIRs, int numOutputs,
                      int blockSize, int routingMode, int latencyExponent) {
    _numInputs = numInputs;
    _numIRs = numIRs;
    _numOutputs = numOutputs;
    _routingMode = routingMode;
    _latencyExponent = latencyExponent;
    _ready = false;
    for (int c = 0; c < kMaxChannels; ++c)
        _irChannels[c] = nullptr;
    _irLength = -1;

    int headExp = headExponent(blockSize);
    int headPartition = blockSize;
    if (headExp < 6)
        headExp = 6;
    if (headExp > kTailExponent) {
        headExp = kTailExponent;
        headPartition = kTailLatency / 2;
    }

    // Every input has its history ring, also when a later set-up has more inputs than the first.
    for (int i = 0; i < numInputs; ++i) {
        if (_rings[i])
            continue;
        char name[40];
        std::snprintf(name, sizeof name, "Latency_buffer Channel%d", i);
        _rings[i] = static_cast<float*>(_pool->alloc(kRingFloats * static_cast<int>(sizeof(float)), name));
        if (!_rings[i])
            return false;
    }
    for (float& g : _gain)
        g = 1.0f;
    if (clearHistory) {
        clearRingWrites();
        _writeIndex = _ringWriteStart = _ringWritten = 0;
    }

    int middleExp = latencyExponent;
    if (middleExp == 0)
        middleExp = headPartition >= 128 ? 11 : headPartition >= 64 ? 10 : 9;

    const bool sse = _useSSE != 0;
    // The head and middle stages start anew; an existing stage is rebuilt in place, which keeps
    // its tables and buffers where the sizes agree.
    const auto renew = [&](std::unique_ptr<PartitionConvolver>& stage, int exponent, int partitionLength) {
        if (stage && !stage->allocationFailed())
            stage->allocate(exponent, numInputs, numIRs, numOutputs, partitionLength, routingMode, false, sse);
        else
            stage = makeStage(exponent, numInputs, numIRs, numOutputs, partitionLength, routingMode, sse);
    };
    renew(_head, headExp, headPartition);
    if (createStages || !_tail) {
        _tail.reset();
        _tail = makeStage(kTailExponent, numInputs, numIRs, numOutputs, -1, routingMode, sse);
    } else if (clearHistory) {
        _tail->allocate(kTailExponent, numInputs, numIRs, numOutputs, -1, routingMode, false, sse);
    }
    renew(_middle, middleExp, -1);
    for (const auto* stage : {&_head, &_tail, &_middle})
        if (!*stage || (*stage)->allocationFailed())
            return false;
    return true;
}

namespace {

// Sum and peak of |x| over the first count samples of 2 x Pairs channels in one pass, a pair of
// channels in the two lanes of a vector: each channel's sum is still formed in sample order, so it
// is the one a pass over that channel alone gives, but the additions of the channels do not wait
// for one another.
template <int Pairs> void absSumAndPeak(const float* const* samples, int count, double* sum, double* peak) {
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    __m128d s[Pairs], m[Pairs];
    for (int p = 0; p < Pairs; ++p)
        s[p] = m[p] = _mm_setzero_pd();
    // One sample of the pair's two channels, as doubles.
    const auto add = [&](int p, __m128d v) {
        v = _mm_and_pd(v, absMask);
        s[p] = _mm_add_pd(s[p], v);
        m[p] = _mm_max_pd(v, m[p]); // v > peak ? v : peak
    };
    int k = 0;
    for (; k + 4 <= count; k += 4)
        for (int p = 0; p < Pairs; ++p) {
            const __m128 a = _mm_loadu_ps(samples[2 * p] + k), b = _mm_loadu_ps(samples[2 * p + 1] + k);
            const __m128 lo = _mm_unpacklo_ps(a, b), hi = _mm_unpackhi_ps(a, b);
            add(p, _mm_cvtps_pd(lo));
            add(p, _mm_cvtps_pd(_mm_movehl_ps(lo, lo)));
            add(p, _mm_cvtps_pd(hi));
            add(p, _mm_cvtps_pd(_mm_movehl_ps(hi, hi)));
        }
    for (; k < count; ++k)
        for (int p = 0; p < Pairs; ++p)
            add(p, _mm_setr_pd(samples[2 * p][k], samples[2 * p + 1][k]));
    for (int p = 0; p < Pairs; ++p) {
        _mm_storeu_pd(sum + 2 * p, s[p]);
        _mm_storeu_pd(peak + 2 * p, m[p]);
    }
}

void absSumAndPeak1(const float* samples, int count, double* sum, double* peak) {
    double s = 0.0, m = 0.0;
    for (int k = 0; k < count; ++k) {
        const double v = std::fabs(static_cast<double>(samples[k]));
        s += v;
        if (v > m)
            m = v;
    }
    *sum = s;
    *peak = m;
}

float normalizationGain(double sum, double peak) {
    if (sum == 0.0)
        sum = 0.0001;
    if (peak == 0.0)
        peak = 0.0001;
    return static_cast<float>(std::pow(peak / sum, 5.0 / 12.0) * 1.7 / peak);
}

} // namespace

void Convolver::irNormalizationGains(int channels, int count, const float* const* samples) {
    for (int c = 0; c < channels;) {
        const int m = std::min(channels - c, 4);
        double sum[4], peak[4];
        if (m == 4)
            absSumAndPeak<2>(samples + c, count, sum, peak);
        else if (m >= 2)
            absSumAndPeak<1>(samples + c, count, sum, peak);
        else
            absSumAndPeak1(samples[c], count, sum, peak);
        if (m == 3)
            absSumAndPeak1(samples[c + 2], count, sum + 2, peak + 2);
        for (int k = 0; k < m; ++k)
            _gain[c + k] = normalizationGain(sum[k], peak[k]);
        c += m;
    }
}

void Convolver::setChannelIR(int channel, const float* samples, bool force) {
    if (_notInitialised || channel < 0 || channel >= _numIRs || !samples)
        return;
    irNormalizationGains(1, _irLength, &samples);
    loadChannel(channel, samples, force);
}

void Convolver::loadChannel(int channel, const float* samples, bool force) {
    _irChannels[channel] = samples;
    _head->setIR(channel, samples);
    if (force && active(_tail))
        _tail->setIR(channel, samples + (_latencyExponent == 0 ? _tail->latency()
                                                               : _tail->latency() - _middle->latency()));
    if (active(_middle))
        _middle->setIR(channel, samples + (_latencyExponent == 0 ? _middle->latency() : 0));
}

float Convolver::averageGain() const {
    if (!_ready || _numIRs < 1)
        return 1.0f;
    float sum = 0.0f;
    for (int c = 0; c < _numIRs; ++c)
        sum += _gain[c];
    return sum / static_cast<float>(_numIRs);
}

void Convolver::mirrorRings(int count) {
    if (count > kRingMirror)
        count = kRingMirror;
    for (int i = 0; i < _numInputs; ++i)
        std::memcpy(_rings[i] + kRingLength, _rings[i], sizeof(float) * static_cast<size_t>(count));
}

void Convolver::prime() {
    const float* starts[kMaxChannels] = {};
    // The head stage needs its delay line and the overlap of the last block. Only the last block
    // is multiplied and transformed back; the others are just transformed into the delay line.
    if (_head) {
        _head->reset();
        if (active(_head)) {
            const int P = _head->partitionLength();
            const int n = _head->partitionCount();
            mirrorRings(P);
            for (int b = 0; b < n; ++b) {
                const int start = (_writeIndex - (n - b) * P + 2 * kRingLength) % kRingLength;
                for (int i = 0; i < _numInputs; ++i)
                    starts[i] = _rings[i] + start;
                _head->primeBlock(starts, b == n - 1);
            }
        }
    }
    // The middle stage lags by two periods: besides the n blocks of its delay line, the two blocks
    // whose results it is still playing out are fed too, so that it continues seamlessly.
    if (active(_middle)) {
        _middle->reset();
        const int H = _middle->partitionLength();
        const int blocks = _middle->partitionCount() + 2;
        mirrorRings(H);
        float* feedStarts[kMaxChannels] = {};
        for (int b = 0; b < blocks; ++b) {
            const int start = (_writeIndex - (blocks - b) * H + 2 * kRingLength) % kRingLength;
            for (int i = 0; i < _numInputs; ++i)
                feedStarts[i] = _rings[i] + start;
            _middle->feed(false, H, feedStarts);
        }
    }
}

// Clears the ring samples written since the rings were last all zero: they were written in one
// run from _ringWriteStart on, so a short history is cleared without touching the rest.
void Convolver::clearRingWrites() {
    const int count = _ringWritten;
    const int first = std::min(count, kRingLength - _ringWriteStart);
    for (float* ring : _rings) {
        if (!ring)
            continue;
        std::memset(ring + _ringWriteStart, 0, sizeof(float) * static_cast<size_t>(first));
        std::memset(ring, 0, sizeof(float) * static_cast<size_t>(count - first));
    }
}

void Convolver::writeRings(int frames, float** inputs) {
    _ringWritten = frames < kRingLength - _ringWritten ? _ringWritten + frames : kRingLength;
    int offset = 0;
    if (frames > kRingLength) {
        // Only the newest kRingLength samples can be kept.
        offset = frames - kRingLength;
        _writeIndex = (_writeIndex + offset) % kRingLength;
        frames = kRingLength;
    }
    const int first = frames < kRingLength - _writeIndex ? frames : kRingLength - _writeIndex;
    for (int i = 0; i < _numInputs; ++i) {
        std::memcpy(_rings[i] + _writeIndex, inputs[i] + offset, sizeof(float) * static_cast<size_t>(first));
        if (frames > first)
            std::memcpy(_rings[i], inputs[i] + offset + first,
                        sizeof(float) * static_cast<size_t>(frames - first));
    }
    _writeIndex = (_writeIndex + frames) % kRingLength;
}

void Convolver::process(bool replace, int frames, float** inputs, float** outputs) {
    if (frames < 1)
        return;
    const bool tailActive = active(_tail), middleActive = active(_middle), headActive = active(_head);
    if (_notInitialised || (!tailActive && !middleActive && !headActive)) {
        // Also after a failed set-up: the outputs of the counts last asked for are silent.
        if (replace)
            for (int o = 0; o < _numOutputs; ++o)
                std::memset(outputs[o], 0, sizeof(float) * static_cast<size_t>(frames));
        if (!_notInitialised)
            writeRings(frames, inputs);
        return;
    }
    writeRings(frames, inputs);
    _tail->process(replace, frames, inputs, outputs);
    _middle->process(replace && !tailActive, frames, inputs, outputs);
    _head->processBlock(replace && !tailActive && !middleActive, frames, inputs, outputs, nullptr);
}

void Convolver::reset() {
    if (_notInitialised)
        return;
    _head->reset();
    _tail->reset();
    _middle->reset();
    // The history goes too, so that a later rebuild cannot bring back audio from before the reset.
    for (float* ring : _rings)
        if (ring)
            std::memset(ring, 0, sizeof(float) * kRingFloats);
    _ringWriteStart = _writeIndex;
    _ringWritten = 0;
}
