#include "PartitionConvolver.h"

#include "AlignedMemPool.h"
#include "CpuFeatures.h"
#include "kernels/Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <immintrin.h>

namespace {

// Queried when the library loads, so that no call on the audio thread initialises it.
const bool kHasAVX = cpuHasAVX();

// Estimated cost of multiplying one input spectrum with one partition, per complex point of the
// FFT length, in the units of fft::stepCost (the spectra mostly come from memory, not the cache).
constexpr double kMacPerPoint = 0.4;

// Products added per pass over an accumulator: with many more streams at once the prefetching
// falls behind.
constexpr int kListLength = 8;
// Groups of bins multiplied for every output before the next ones, so that the input spectra's
// share serving several outputs is still in the cache for the outputs after the first.
constexpr int kTileGroups = 512;

int floatsBytes(int floats) {
    return floats * static_cast<int>(sizeof(float));
}

// Block names are bookkeeping only; they are formatted into a fixed buffer, so that building
// them can never fail.
struct BlockName {
    char text[96];
    const char* c_str() const { return text; }
};

BlockName bufferName(int exponent, int channel, const char* what, int floats) {
    BlockName n;
    std::snprintf(n.text, sizeof n.text, "Basis %dChannel: %d %s, Singles: %d Channel%d", exponent, channel,
                  what, floats, channel);
    return n;
}

BlockName tableName(int exponent, const char* what, int floats) {
    BlockName n;
    std::snprintf(n.text, sizeof n.text, "Basis %d %s, Singles: %d", exponent, what, floats);
    return n;
}

BlockName spectrumName(const char* what, int channel, int block, int exponent, int floats) {
    BlockName n;
    std::snprintf(n.text, sizeof n.text, "%s Channel %d Block %d Basis %d Singles: %d", what, channel, block,
                  exponent, floats);
    return n;
}

} // namespace

PartitionConvolver::PartitionConvolver(int exponent, int inputs, int irs, int outputs, int partitionLength,
                                       int routingMode, bool useSSE) {
    _processorHasSSE = cpuHasSSE() ? 1 : 0;
    _pool.reset(new (std::nothrow) AlignedMemPool);
    for (auto& row : _routing)
        for (int32_t& r : row)
            r = -1;
    if (!_pool) {
        _allocFailed = true;
        return;
    }
    allocate(exponent, inputs, irs, outputs, partitionLength, routingMode, true, useSSE);
}

PartitionConvolver::~PartitionConvolver() = default;

unsigned PartitionConvolver::memoryBytes() const {
    return _pool ? _pool->totalBytes() : 0;
}

void PartitionConvolver::freeTimeBuffers() {
    for (int c = 0; c < kMaxChannels; ++c) {
        for (float** p :
             {&_inCollect[c], &_inConvert[c], &_accumulate[c], &_newest[c], &_previous[c], &_outConvert[c],
              &_olderSum[c]}) {
            if (*p)
                _pool->free(*p);
            *p = nullptr;
        }
    }
    if (_scratch)
        _pool->free(_scratch);
    _scratch = nullptr;
    if (_work)
        _pool->free(_work);
    if (_twiddles)
        _pool->free(_twiddles);
    _work = nullptr;
    _twiddles = nullptr;
}

void PartitionConvolver::freeSpectra() {
    // Newest first, so that the pool finds each block at once.
    for (int c = kMaxChannels - 1; c >= 0; --c) {
        if (_irSpectra[c]) {
            for (int s = _spectraSlots - 1; s >= 0; --s)
                if (_irSpectra[c][s])
                    _pool->free(_irSpectra[c][s]);
            _pool->free(_irSpectra[c]);
            _irSpectra[c] = nullptr;
        }
    }
    for (int c = kMaxChannels - 1; c >= 0; --c) {
        if (_inSpectra[c]) {
            for (int s = _spectraSlots - 1; s >= 0; --s)
                if (_inSpectra[c][s])
                    _pool->free(_inSpectra[c][s]);
            _pool->free(_inSpectra[c]);
            _inSpectra[c] = nullptr;
        }
    }
    _spectraInputs = _spectraIRs = _spectraSlots = _spectraFloats = 0;
}

bool PartitionConvolver::allocate(int exponent, int inputs, int irs, int outputs, int partitionLength,
                                  int routingMode, bool firstTime, bool useSSE) {
    if (!_pool)
        return false;
    // A later set-up with the same FFT length keeps the tables (they depend on the length only)
    // and the time buffers, cleared as new ones would be; anything else of an earlier set-up is
    // released, including the buffers of channels beyond the new counts, so that re-allocation
    // never accumulates memory.
    const bool sameLength = !firstTime && _work && _twiddles && exponent == _exponent;
    if (!firstTime && !sameLength)
        freeTimeBuffers();
    _useSSE = (useSSE && _processorHasSSE) ? 1 : 0;
    _exponent = exponent;
    _fftLength = 1 << exponent;
    _fftFloats = 2 * _fftLength;
    _half = _fftLength / 2;
    _plan = fft::stepPlan(_fftFloats);
    _position = _delayHead = _completionPosition = 0;
    _multiplyBase = 1; // the slot after the head: the oldest spectrum meets the last partition
    _partitionLength = partitionLength == -1 ? _half : partitionLength;
    _numInputs = inputs;
    _numIRs = irs;
    _numOutputs = outputs;
    _inactive = true;
    _allocFailed = false;
    _scale = 1.0f / static_cast<float>(_fftLength);
    _inputPairs = (inputs + 1) / 2;
    _outputPairs = (outputs + 1) / 2;
    _latency = _fftLength;

    bool ok = true;
    if (!_work) {
        _work = static_cast<int32_t*>(
            _pool->alloc(_fftLength * 4, tableName(exponent, "Workarea", _fftLength).c_str()));
        _twiddles = static_cast<float*>(
            _pool->alloc(floatsBytes(_fftLength), tableName(exponent, "Sintable", _fftLength).c_str()));
        ok = _work && _twiddles;
    }
    // A zero-filled time buffer of channel c when the new counts use it (kept and cleared, or
    // new), released otherwise.
    const auto timeBuffer = [&](float*& buffer, int c, bool used, const char* what) {
        if (!used) {
            if (buffer)
                _pool->free(buffer);
            buffer = nullptr;
        } else if (buffer) {
            kernels::clearBuffer(buffer, _fftFloats);
        } else if (ok) {
            buffer = static_cast<float*>(
                _pool->alloc(floatsBytes(_fftFloats), bufferName(exponent, c, what, _fftFloats).c_str()));
            ok = buffer != nullptr;
        }
    };
    for (int i = 0; i < kMaxChannels; ++i) {
        timeBuffer(_inCollect[i], i, i < inputs, "Inputbuffer");
        timeBuffer(_inConvert[i], i, i < inputs, "InConvertbuffer");
    }
    for (int o = 0; o < kMaxChannels; ++o) {
        timeBuffer(_accumulate[o], o, o < outputs, "workbuffer");
        timeBuffer(_newest[o], o, o < outputs, "Outputbuffer1");
        timeBuffer(_previous[o], o, o < outputs, "Outputbuffer2");
        timeBuffer(_outConvert[o], o, o < outputs, "OutConverbuffer");
        timeBuffer(_olderSum[o], o, o < outputs, "OlderSumbuffer");
    }
    // Written in full before each transform.
    if (ok && !_scratch) {
        _scratch = static_cast<float*>(_pool->allocForOverwrite(
            floatsBytes(_fftFloats), bufferName(exponent, 0, "IRConvertbuffer", _fftFloats).c_str()));
        ok = _scratch != nullptr;
    }
    for (auto& flags : _firstWrite)
        for (bool& f : flags)
            f = true;
    _coverage = -1;
    _partitionCount = _quarterCount = _quartersDone = _forwardSteps = _inverseSteps = 0;
    _completionParts = 0;
    _scheduleFresh = true;
    buildRouting(routingMode);
    buildSchedule();
    if (firstTime) {
        for (int c = 0; c < kMaxChannels; ++c)
            _irSpectra[c] = _inSpectra[c] = nullptr;
        _spectraInputs = _spectraIRs = _spectraSlots = _spectraFloats = 0;
    }
    if (!ok) {
        freeTimeBuffers();
        _allocFailed = true;
        return false;
    }
    // The twiddle table is built here, outside any audio call.
    fft::prepare(_fftFloats, _work, _twiddles);
    return true;
}

void PartitionConvolver::buildSchedule() {
    const int S = _plan.count;
    int routes = 0;
    for (int i = 0; i < kMaxChannels; ++i)
        for (int j = 0; j < kMaxChannels; ++j)
            if (_routing[i][j] >= 0)
                ++routes;
    double sum = 0.0;
    int k = 0;
    _schedule[k] = 0.0;
    for (int pair = 0; pair < _inputPairs; ++pair)
        for (int step = 0; step < S && k < kMaxScheduleItems; ++step) {
            // Pairs are collected packed, so their step 0 has nothing to do.
            const bool paired = 2 * pair + 1 < _numInputs;
            if (step != 0 || !paired)
                sum += fft::stepCost(step, _plan, _fftFloats, false, paired);
            _schedule[++k] = sum;
        }
    // The completion multiplies the newest spectra with the first partition, a quarter of the
    // spectrum per part.
    for (int part = 0; part < kCompletionParts && k < kMaxScheduleItems; ++part) {
        sum += kMacPerPoint * _fftLength * routes / kCompletionParts;
        _schedule[++k] = sum;
    }
    for (int pair = 0; pair < _outputPairs; ++pair)
        for (int step = 0; step < S && k < kMaxScheduleItems; ++step) {
            sum += fft::stepCost(step, _plan, _fftFloats, true, 2 * pair + 1 < _numOutputs);
            _schedule[++k] = sum;
        }
}

void PartitionConvolver::buildRouting(int routingMode) {
    for (auto& row : _routing)
        for (int32_t& r : row)
            r = -1;
    switch (routingMode) {
    case 0:
        _routing[0][0] = 0;
        break;
    case 1:
        for (int j = 0; j < _numOutputs && j < kMaxChannels; ++j)
            _routing[0][j] = j;
        break;
    case 2:
        for (int k = 0; k < _numOutputs && k < kMaxChannels; ++k)
            _routing[k][k < _numIRs ? k : 0] = k;
        break;
    case 3: {
        int in = 0, out = 0;
        for (int j = 0; j < _numIRs && j < kMaxChannels; ++j) {
            _routing[in][j] = out;
            if (++out >= _numOutputs) {
                out = 0;
                if (++in >= _numInputs)
                    in = 0;
            }
        }
        break;
    }
    default:
        break;
    }
    for (int i = 0; i < kMaxChannels; ++i)
        for (int j = 0; j < kMaxChannels; ++j)
            if (i >= _numInputs || j >= _numIRs)
                _routing[i][j] = -1;
    // Each output's routes in the order the products are added: by input, then response. An
    // output without any is silence.
    _mostRoutes = 0;
    for (int o = 0; o < kMaxChannels; ++o) {
        _routeCount[o] = 0;
        for (int i = 0; i < _numInputs; ++i)
            for (int j = 0; j < _numIRs; ++j)
                if (_routing[i][j] == o) {
                    _routeInput[o][_routeCount[o]] = static_cast<int8_t>(i);
                    _routeIR[o][_routeCount[o]] = static_cast<int8_t>(j);
                    ++_routeCount[o];
                }
        _mostRoutes = std::max(_mostRoutes, _routeCount[o]);
    }
}

bool PartitionConvolver::setIRLength(int samples, IRSpectra spectra) {
    if (!_pool || !_work)
        return false;
    _coverage = samples;
    _partitionCount = _quarterCount = _quartersDone = 0;
    _delayHead = 0;
    markDelayLineSilent();
    _multiplyBase = 1;
    const int64_t count = samples > 0 ? partitionsFor(samples, _partitionLength) : 0;
    if (samples <= 0 || count > kMaxPartitions) {
        freeSpectra();
        _inactive = true;
        return samples <= 0;
    }
    const int n = static_cast<int>(count);
    const int spectrumFloats = _fftLength + 8;
    if (_spectraFloats == _fftFloats && _spectraInputs == _numInputs && _spectraIRs == _numIRs &&
        _spectraSlots == n) {
        // The blocks of the last set-up fit: they are kept. The delay line starts silent: a
        // spectrum is read as its first N + 8 floats, and the rest of a block is written in full
        // (as the collecting buffer it becomes in turn) before anything reads it.
        for (int i = 0; i < _numInputs; ++i)
            for (int s = 0; s < n; ++s)
                kernels::clearBuffer(_inSpectra[i][s], spectrumFloats);
        if (spectra == IRSpectra::Zeroed)
            for (int j = 0; j < _numIRs; ++j)
                for (int p = 0; p < n; ++p)
                    kernels::clearBuffer(_irSpectra[j][p], spectrumFloats);
        _partitionCount = n;
        _quarterCount = 4 * n;
        _inactive = false;
        return true;
    }
    freeSpectra();
    bool ok = true;
    for (int i = 0; i < _numInputs && ok; ++i) {
        _inSpectra[i] =
            static_cast<float**>(_pool->alloc(n * static_cast<int>(sizeof(float*)), "inBlock table"));
        ok = _inSpectra[i] != nullptr;
    }
    for (int j = 0; j < _numIRs && ok; ++j) {
        _irSpectra[j] =
            static_cast<float**>(_pool->alloc(n * static_cast<int>(sizeof(float*)), "irBlock table"));
        ok = _irSpectra[j] != nullptr;
    }
    _spectraInputs = _numInputs;
    _spectraIRs = _numIRs;
    _spectraSlots = n;
    _spectraFloats = _fftFloats;
    for (int i = 0; i < _numInputs && ok; ++i)
        for (int s = 0; s < n && ok; ++s) {
            _inSpectra[i][s] = static_cast<float*>(_pool->alloc(
                floatsBytes(_fftFloats), spectrumName("inBlock ", i, s, _exponent, _fftFloats).c_str()));
            ok = _inSpectra[i][s] != nullptr;
        }
    for (int j = 0; j < _numIRs && ok; ++j)
        for (int p = 0; p < n && ok; ++p) {
            const BlockName name = spectrumName("irBlock", j, p, _exponent, spectrumFloats);
            _irSpectra[j][p] = static_cast<float*>(spectra == IRSpectra::LoadedByCaller
                                                       ? _pool->allocForOverwrite(floatsBytes(spectrumFloats),
                                                                                  name.c_str())
                                                       : _pool->alloc(floatsBytes(spectrumFloats), name.c_str()));
            ok = _irSpectra[j][p] != nullptr;
        }
    if (!ok) {
        freeSpectra();
        _inactive = true;
        _allocFailed = true;
        return false;
    }
    _partitionCount = n;
    _quarterCount = 4 * n;
    _inactive = false;
    return true;
}

void PartitionConvolver::setIR(int channel, const float* samples) {
    if (_inactive || channel < 0 || channel >= _numIRs || !samples)
        return;
    const int n = _partitionCount;
    float* buf = _scratch;
    for (int p = 0; p < n; p += 2) {
        // Two partitions go through one transform, the second in the imaginary parts; the points
        // beyond the partitions are zero.
        const float* first = samples + p * _partitionLength;
        const int firstCount = std::min(_partitionLength, _coverage - p * _partitionLength);
        const bool pair = p + 1 < n;
        const int secondCount = pair ? std::min(_partitionLength, _coverage - (p + 1) * _partitionLength) : 0;
        const float* second = first + _partitionLength;
        int s = 0;
        for (; s + 4 <= secondCount; s += 4) {
            const __m128 x = _mm_loadu_ps(first + s), y = _mm_loadu_ps(second + s);
            _mm_storeu_ps(buf + 2 * s, _mm_unpacklo_ps(x, y));
            _mm_storeu_ps(buf + 2 * s + 4, _mm_unpackhi_ps(x, y));
        }
        for (; s < secondCount; ++s) {
            buf[2 * s] = first[s];
            buf[2 * s + 1] = second[s];
        }
        for (; s < firstCount; ++s) {
            buf[2 * s] = first[s];
            buf[2 * s + 1] = 0.0f;
        }
        kernels::clearBuffer(buf + 2 * s, _fftFloats - 2 * s);
        // The spectra go straight into their blocks.
        if (pair)
            fft::forward2PackedInto(_fftFloats, buf, _irSpectra[channel][p], _irSpectra[channel][p + 1], _work,
                                    _twiddles);
        else
            fft::forward1Into(_fftFloats, buf, _irSpectra[channel][p], _work, _twiddles);
    }
}

void PartitionConvolver::reset() {
    _position = _quartersDone = _forwardSteps = _inverseSteps = 0;
    _completionParts = 0;
    _scheduleFresh = true;
    for (int c = 0; c < kMaxChannels; ++c) {
        for (float* p : {_inCollect[c], _inConvert[c], _accumulate[c], _outConvert[c], _newest[c], _previous[c],
                         _olderSum[c]})
            if (p)
                kernels::clearBuffer(p, _fftFloats);
        for (bool& f : _firstWrite[c])
            f = true;
    }
    for (int i = 0; i < _spectraInputs; ++i)
        if (_inSpectra[i])
            for (int s = 0; s < _spectraSlots; ++s)
                kernels::clearBuffer(_inSpectra[i][s], _fftFloats);
    markDelayLineSilent();
}

void PartitionConvolver::mac(const float* a, const float* b, float* c, int groups, bool store) const {
    if (_useSSE == 1) {
        if (kHasAVX)
            kernels::macAVX(a, b, c, groups, store);
        else
            kernels::macSSE(a, b, c, groups, store);
    } else if (_useSSE == 0) {
        kernels::macPortable(a, b, c, groups, store);
    }
}

void PartitionConvolver::multiplyAccumulate(int input, int ir, int output, int slot, int partition, int r0,
                                            int r1) {
    const bool first = _firstWrite[output][r0];
    for (int r = r0; r <= r1; ++r)
        _firstWrite[output][r] = false;
    const int offset = r0 * (_fftLength / 4);
    const int groups = (_fftLength / 32) * (r1 - r0 + 1) + (r1 == 3 ? 1 : 0);
    const float* a = _inSpectra[input][slot] + offset;
    const float* b = _irSpectra[ir][partition] + offset;
    mac(a, b, _accumulate[output] + offset, groups, first);
}

void PartitionConvolver::multiplyUpTo(int qEnd, bool final) {
    const int n = _partitionCount;
    const int qStart = _quartersDone;
    if (qStart > qEnd)
        return;
    if (!final && qEnd / 4 == n - 1) {
        // The last partition meets the spectrum of the block being completed, which does not
        // exist yet; it waits for the final call.
        if (n == 1)
            return;
        qEnd = 4 * (n - 1) - 1;
        if (qStart > qEnd)
            return;
    }
    // Partition by partition, so that an input spectrum serving several routes is read from
    // memory once and then from the cache.
    for (int p = qStart / 4; p <= qEnd / 4; ++p) {
        const int r0 = p == qStart / 4 ? qStart % 4 : 0;
        const int r1 = p == qEnd / 4 ? qEnd % 4 : 3;
        const int slot = (_multiplyBase + 4 * n + p) % n;
        if (!slotFilled(slot))
            continue;
        for (int i = 0; i < _numInputs; ++i)
            for (int j = 0; j < _numIRs; ++j) {
                const int o = _routing[i][j];
                if (o >= 0)
                    multiplyAccumulate(i, j, o, slot, n - 1 - p, r0, r1);
            }
    }
    _quartersDone = qEnd + 1;
}

void PartitionConvolver::forwardStep(int d) {
    const int step = d % _plan.count;
    const int pair = d / _plan.count;
    const int a = 2 * pair, b = 2 * pair + 1;
    if (b < _numInputs) {
        if (step != 0) // the pair was collected packed
            fft::forward2Step(step, _plan, _fftFloats, _inConvert[a], _inConvert[b], _work, _twiddles);
    } else
        fft::forward1Step(step, _plan, _fftFloats, _inConvert[a], _work, _twiddles);
}

void PartitionConvolver::inverseStep(int d) {
    const int step = d % _plan.count;
    const int pair = d / _plan.count;
    const int a = 2 * pair, b = 2 * pair + 1;
    if (b < _numOutputs)
        fft::inverse2Step(step, _plan, _fftFloats, _outConvert[a], _outConvert[b], _work, _twiddles);
    else
        fft::inverse1Step(step, _plan, _fftFloats, _outConvert[a], _work, _twiddles);
}

// One part of the completion: the first puts the period's input spectra into the delay line, each
// multiplies one quarter of them with the first partition (the first also whatever older quarters
// the spread left), and the last hands the sums on. The quarters are independent, so the parts
// give the very sums of one whole completion.
void PartitionConvolver::completionPart(int position) {
    const int part = _completionParts++;
    if (part == 0) {
        insertSpectra();
        _completionStart = position;
    }
    multiplyUpTo(4 * (_partitionCount - 1) + part * 4 / kCompletionParts + 4 / kCompletionParts - 1, true);
    if (_completionParts < kCompletionParts)
        return;
    finishAccumulation();
    _quartersDone = 0;
    _multiplyBase = _delayHead + 1;
    _completionPosition = position;
    _spreadSpan = _half - (position - _completionStart);
}

void PartitionConvolver::insertSpectra() {
    for (int i = 0; i < _numInputs; ++i)
        std::swap(_inConvert[i], _inSpectra[i][_delayHead]);
    _delayHead = (_delayHead + 1) % _partitionCount;
    if (_filledSlots < _partitionCount)
        ++_filledSlots;
}

void PartitionConvolver::markDelayLineSilent() {
    _silentHead = _delayHead;
    _filledSlots = 0;
}

// Hands the accumulated spectra to the output converting buffers. A quarter that no route wrote
// (an output without a route) is cleared first, so that it is transformed as silence rather than
// as whatever the buffer held before.
void PartitionConvolver::finishAccumulation() {
    for (int o = 0; o < _numOutputs; ++o) {
        for (int r = 0; r < 4; ++r) {
            if (!_firstWrite[o][r])
                continue;
            const int offset = r * (_fftLength / 4);
            kernels::clearBuffer(_accumulate[o] + offset, _fftLength / 4 + (r == 3 ? 8 : 0));
        }
    }
    for (int o = 0; o < kMaxChannels; ++o) {
        std::swap(_accumulate[o], _outConvert[o]);
        for (bool& f : _firstWrite[o])
            f = true;
    }
}

void PartitionConvolver::rotateOutputs() {
    for (int o = 0; o < kMaxChannels; ++o) {
        float* oldPrevious = _previous[o];
        _previous[o] = _newest[o];
        _newest[o] = _outConvert[o];
        _outConvert[o] = oldPrevious;
    }
    _inverseSteps = 0;
}

void PartitionConvolver::advance(int position) {
    const int S = _plan.count;
    const int forwardTotal = _inputPairs * S;
    const int items = forwardTotal + kCompletionParts + _outputPairs * S;
    const bool periodEnd = position >= _half;
    const double goal = _schedule[items] * position / _half;
    bool completedNow = false;
    // An item is done once the period has reached the middle of its share.
    for (int done = _forwardSteps + _completionParts + _inverseSteps; done < items; ++done) {
        if (!periodEnd && 0.5 * (_schedule[done] + _schedule[done + 1]) > goal)
            break;
        if (done < forwardTotal) {
            forwardStep(done);
            ++_forwardSteps;
        } else if (done < forwardTotal + kCompletionParts) {
            completionPart(position);
            completedNow = _completionParts == kCompletionParts;
        } else {
            inverseStep(done - forwardTotal - kCompletionParts);
            ++_inverseSteps;
        }
    }
    if (!completedNow && _quarterCount > 4) {
        // The partitions but the first are spread evenly from one completion to the first part
        // of the next; the first partition waits for the completion, which needs the newest
        // spectra.
        multiplyUpTo(spreadTarget(position), false);
    }
}

// The last older quarter the spread should have multiplied at this position: the first just after
// a completion, all of them (quarterCount - 4) by the first part of the next completion, which
// comes _spreadSpan positions after it.
int PartitionConvolver::spreadTarget(int position) const {
    const int64_t since =
        ((static_cast<int64_t>(position) - _completionPosition - 1) % _half + _half) % _half;
    const int64_t span = std::max(_spreadSpan - 1, 1);
    return static_cast<int>(std::min(since, span) * (_quarterCount - 4) / span);
}

// The older partitions are multiplied from one completion to the next. The first period after a
// set-up or reset has no completion before it: were it to start its spread at position 0, the
// completion would have to do the rest of the period's multiplies at once (one block many times
// dearer than the others). Its spread starts where it would have stood at position 0 after a
// completion at the expected position instead; the multiplies passed over meet only the silent
// spectra of the cleared delay line, so they add nothing.
void PartitionConvolver::startSchedule() {
    const int forwardTotal = _inputPairs * _plan.count;
    const int completed = forwardTotal + kCompletionParts;
    const int items = completed + _outputPairs * _plan.count;
    // Where the first and the last part of the completion fall.
    int first = _half, last = _half;
    if (_schedule[items] > 0.0) {
        const auto at = [&](int item) {
            const double mid = 0.5 * (_schedule[item] + _schedule[item + 1]);
            return std::clamp(static_cast<int>(std::ceil(mid * _half / _schedule[items])), 1, _half);
        };
        first = at(forwardTotal);
        last = at(completed - 1);
    }
    _completionPosition = last;
    _spreadSpan = _half - (last - first);
    if (_quarterCount > 4)
        _quartersDone = spreadTarget(0);
}

// Inputs are collected for the transforms that take them: a pair packed into the first one's
// buffer (second signal in the imaginary parts), an input without a partner on its own.
void PartitionConvolver::collectPacked(const float* const* inputs, int offset, int position, int count) {
    for (int i = 0; i < _numInputs; i += 2) {
        if (i + 1 < _numInputs)
            kernels::collectPair(_inCollect[i], _half, position, count, inputs[i] + offset,
                                 inputs[i + 1] + offset);
        else
            kernels::collectInput(_inCollect[i], _half, position, count, inputs[i] + offset);
    }
}

void PartitionConvolver::spread(bool replace, int frames, float** inputs, float** outputs) {
    if (frames < 1 || _inactive)
        return;
    if (_scheduleFresh) {
        _scheduleFresh = false;
        startSchedule();
    }
    int offset = 0;
    while (frames > 0) {
        const int c = frames < _half - _position ? frames : _half - _position;
        collectPacked(inputs, offset, _position, c);
        if (outputs)
            for (int o = 0; o < _numOutputs; ++o) {
                if (_routeCount[o] > 0)
                    kernels::spreadOutput(outputs[o] + offset, _newest[o], _previous[o], _half, _position, c,
                                          _scale, replace);
                else if (replace)
                    kernels::clearBuffer(outputs[o] + offset, c);
            }
        _position += c;
        offset += c;
        frames -= c;
        advance(_position);
        if (_position == _half) {
            for (int i = 0; i < kMaxChannels; ++i)
                std::swap(_inCollect[i], _inConvert[i]);
            _forwardSteps = 0;
            _completionParts = 0;
            _position = 0;
            rotateOutputs();
        }
    }
}

void PartitionConvolver::process(bool replace, int frames, float** inputs, float** outputs) {
    spread(replace, frames, inputs, outputs);
}

void PartitionConvolver::feed(bool replace, int frames, float** inputs) {
    spread(replace, frames, inputs, nullptr);
}

void PartitionConvolver::collectBlock(const float* const* inputs, int offset, int count) {
    collectPacked(inputs, offset, 0, count);
    for (int i = 0; i < _numInputs; i += 2) {
        // Points count..H-1 and H+count..2H-1 are zero; H..H+count-1 were cleared by the collection.
        float* buf = _inCollect[i];
        kernels::clearBuffer(buf + 2 * count, 2 * (_half - count));
        kernels::clearBuffer(buf + 2 * (_half + count), 2 * (_half - count));
    }
    _position = 0;
    for (int i = 0; i < kMaxChannels; ++i)
        std::swap(_inCollect[i], _inConvert[i]);
    _forwardSteps = 0;
}

void PartitionConvolver::transformInputsNow() {
    for (int pair = 0; pair < _inputPairs; ++pair) {
        const int a = 2 * pair, b = 2 * pair + 1;
        if (b < _numInputs) {
            // The separation and grouping in one pass, into the scratch buffer, which then takes
            // the first input's place. The spectra are those forward2Packed leaves (the second's
            // padding beyond bin N/2 is zero here, which no output reads).
            fft::forward2PackedInto(_fftFloats, _inConvert[a], _scratch, _inConvert[b], _work, _twiddles);
            std::swap(_scratch, _inConvert[a]);
        } else
            fft::forward1(_fftFloats, _inConvert[a], _work, _twiddles);
    }
}

void PartitionConvolver::transformOutputsNow() {
    for (int pair = 0; pair < _outputPairs; ++pair) {
        const int a = 2 * pair, b = 2 * pair + 1;
        if (b < _numOutputs)
            fft::inverse2(_fftFloats, _outConvert[a], _outConvert[b], _work, _twiddles);
        else
            fft::inverse1(_fftFloats, _outConvert[a], _work, _twiddles);
    }
}

// Adds output `output`'s products of `count` impulse-response partitions, from `partition` on in
// steps of `step` (+1 or -1), to c over `groups` groups from float `offset` on, the first product
// stored when `store`. Partition q meets the input spectrum in slot sum - q (modulo n); slots not
// written since the line was silent are passed over. The products are added in that order, each
// partition's in the order input, response, as one mac call each would add them, but several per
// pass over c. Returns whether any product was added.
bool PartitionConvolver::multiplyRange(int output, int partition, int step, int count, int sum, float* c,
                                       int offset, int groups, bool store) const {
    const int n = _partitionCount;
    const float* a[kListLength];
    const float* b[kListLength];
    int listed = 0;
    bool wrote = false;
    const auto flush = [&] {
        const bool first = store && !wrote;
        if (_useSSE == 1) {
            if (kHasAVX)
                kernels::macListAVX(a, b, listed, c + offset, groups, first);
            else
                kernels::macListSSE(a, b, listed, c + offset, groups, first);
        } else if (_useSSE == 0) {
            kernels::macListPortable(a, b, listed, c + offset, groups, first);
        }
        wrote = true;
        listed = 0;
    };
    for (int k = 0; k < count; ++k, partition += step) {
        const int slot = ((sum - partition) % n + n) % n;
        if (!slotFilled(slot))
            continue;
        for (int r = 0; r < _routeCount[output]; ++r) {
            a[listed] = _inSpectra[_routeInput[output][r]][slot] + offset;
            b[listed] = _irSpectra[_routeIR[output][r]][partition] + offset;
            if (++listed == kListLength)
                flush();
        }
    }
    if (listed > 0)
        flush();
    return wrote;
}

// Partitions `partition`, `partition + step`, ... (count of them) with every output, into
// targets[o] over `groups` groups from float `offset` on; fresh[o] tells that output's next
// product to store, and is cleared once one is added. The partitions go in runs that fill one
// list per output, and each run in tiles of bins over every output, so that an input spectrum
// serving several outputs is read from memory once and then from the cache. Each output's
// products are added in the order multiplyRange gives.
void PartitionConvolver::multiplyPartitions(int partition, int step, int count, int sum,
                                            float* const* targets, int offset, int groups,
                                            bool* fresh) const {
    const int run = std::max(1, kListLength / std::max(1, _mostRoutes));
    for (int k = 0; k < count; k += run) {
        const int m = std::min(run, count - k);
        bool wrote[kMaxChannels] = {};
        for (int g = 0; g < groups; g += kTileGroups)
            for (int o = 0; o < _numOutputs; ++o)
                wrote[o] = multiplyRange(o, partition + k * step, step, m, sum, targets[o], offset + 8 * g,
                                         std::min(kTileGroups, groups - g), fresh[o]) ||
                           wrote[o];
        for (int o = 0; o < _numOutputs; ++o)
            fresh[o] = fresh[o] && !wrote[o];
    }
}

void PartitionConvolver::multiplyAll() {
    // Partition q meets the spectrum q slots before the newest, which is just before the head.
    bool fresh[kMaxChannels];
    for (int o = 0; o < _numOutputs; ++o)
        fresh[o] = _firstWrite[o][0];
    multiplyPartitions(0, 1, _partitionCount, _delayHead - 1, _accumulate, 0, _fftLength / 8 + 1, fresh);
    for (int o = 0; o < _numOutputs; ++o)
        if (!fresh[o])
            for (bool& f : _firstWrite[o])
                f = false;
    _quartersDone = _quarterCount;
    finishAccumulation();
    _quartersDone = 0;
    transformOutputsNow();
    rotateOutputs();
}

void PartitionConvolver::writeBlockOutput(bool replace, float** outputs, int offset, int position, int count) {
    for (int o = 0; o < _numOutputs; ++o) {
        // An output without a route is silence; it shares a transform with its pair's other
        // output, whose rounding it would otherwise carry at a very low level.
        if (_routeCount[o] == 0) {
            if (replace)
                kernels::clearBuffer(outputs[o] + offset, count);
            continue;
        }
        kernels::blockOutputNewest(outputs[o] + offset, _newest[o] + 2 * position, count, _scale, replace);
        kernels::blockOutputPrevious(outputs[o] + offset, _previous[o], _partitionLength + position, count,
                                     _scale);
    }
}

// A partition that does not arrive whole: the older partitions' sum is formed now, once; the
// last completed partition's result becomes the overlap, and the collecting buffer starts empty.
void PartitionConvolver::startPartition() {
    for (bool& w : _olderWritten)
        w = false;
    // Partition p meets the input p partitions back; the current partition will take the slot at
    // the delay head, so that one is p slots before it.
    bool fresh[kMaxChannels];
    for (bool& f : fresh)
        f = true;
    multiplyPartitions(1, 1, _partitionCount - 1, _delayHead, _olderSum, 0, _fftLength / 8 + 1, fresh);
    for (int o = 0; o < _numOutputs; ++o)
        _olderWritten[o] = !fresh[o];
    for (int o = 0; o < kMaxChannels; ++o)
        std::swap(_previous[o], _newest[o]);
    for (int i = 0; i < _numInputs; i += 2)
        kernels::clearBuffer(_inCollect[i], _fftFloats);
}

// Adds count samples to the partition being collected and computes its output so far: the
// collected piece (zero beyond it) with the first partition, plus the older partitions' sum.
void PartitionConvolver::extendPartition(const float* const* inputs, int offset, int count) {
    const int groups = _fftLength / 8 + 1;
    const size_t spectrumBytes = sizeof(float) * static_cast<size_t>(8 * groups);
    collectPacked(inputs, offset, _position, count);
    // The transform works in place, so the collected piece is transformed from a copy.
    for (int i = 0; i < _numInputs; i += 2)
        std::memcpy(_inConvert[i], _inCollect[i], sizeof(float) * static_cast<size_t>(_fftFloats));
    transformInputsNow();
    bool written[kMaxChannels];
    for (int o = 0; o < _numOutputs; ++o) {
        written[o] = _olderWritten[o];
        if (written[o])
            std::memcpy(_accumulate[o], _olderSum[o], spectrumBytes);
    }
    for (int i = 0; i < _numInputs; ++i)
        for (int j = 0; j < _numIRs; ++j) {
            const int o = _routing[i][j];
            if (o < 0)
                continue;
            mac(_inConvert[i], _irSpectra[j][0], _accumulate[o], groups, !written[o]);
            written[o] = true;
        }
    for (int o = 0; o < _numOutputs; ++o)
        if (!written[o])
            kernels::clearBuffer(_accumulate[o], 8 * groups);
    for (int o = 0; o < kMaxChannels; ++o)
        std::swap(_accumulate[o], _outConvert[o]);
    transformOutputsNow();
    for (int o = 0; o < kMaxChannels; ++o)
        std::swap(_outConvert[o], _newest[o]);
    _position += count;
    if (_position == _partitionLength) {
        // The partition is whole: its spectrum joins the delay line.
        insertSpectra();
        _position = 0;
    }
}

void PartitionConvolver::block(bool replace, int frames, const float* const* inputs, float** outputs,
                               bool* partial) {
    if (partial)
        *partial = false;
    if (frames < 1 || _inactive)
        return;
    int offset = 0;
    while (frames > 0) {
        const int position = _position;
        const int c = frames < _partitionLength - position ? frames : _partitionLength - position;
        if (position == 0 && c == _partitionLength) {
            collectBlock(inputs, offset, c);
            transformInputsNow();
            insertSpectra();
            multiplyAll();
        } else {
            if (position == 0)
                startPartition();
            extendPartition(inputs, offset, c);
        }
        if (outputs)
            writeBlockOutput(replace, outputs, offset, position, c);
        offset += c;
        frames -= c;
    }
    if (partial)
        *partial = _position != 0;
}

void PartitionConvolver::processBlock(bool replace, int frames, float** inputs, float** outputs,
                                      bool* partial) {
    block(replace, frames, inputs, outputs, partial);
}

void PartitionConvolver::feedBlock(int frames, float** inputs) {
    block(false, frames, inputs, nullptr, nullptr);
}

void PartitionConvolver::primeBlock(const float* const* inputs, bool last) {
    if (_inactive)
        return;
    collectBlock(inputs, 0, _partitionLength);
    transformInputsNow();
    insertSpectra();
    if (last)
        multiplyAll();
}
