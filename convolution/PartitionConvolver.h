// One stage of uniformly partitioned FFT convolution over up to eight inputs and outputs.
#pragma once

#include "RealFFT.h"

#include <cstdint>
#include <memory>

class AlignedMemPool;

// One uniformly partitioned FFT convolution stage. Block manner (`processBlock`) transforms,
// multiplies and transforms back inside each call and adds no latency; spread manner (`process`)
// collects one partition period and spreads the work for it over the next period, so its output
// lags the input by one FFT length. Inputs and outputs are transformed in pairs.
//
// In block manner a call may end inside a partition: the piece stays in the collecting buffer and
// the next call extends the same partition. The older partitions' share of that partition's
// output is summed once when the partition starts; each piece then costs one transform of every
// input and output and the multiply with the first partition only.
class PartitionConvolver {
public:
    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxPartitions = 32768;

    // A partition length of -1 means half the FFT length.
    PartitionConvolver(int exponent, int inputs, int irs, int outputs, int partitionLength, int routingMode,
                       bool useSSE);
    virtual ~PartitionConvolver();

    PartitionConvolver(const PartitionConvolver&) = delete;
    PartitionConvolver& operator=(const PartitionConvolver&) = delete;

    // (Re)builds the buffers for these values; the stage stays inactive until setIRLength gives it
    // samples. Returns false when memory ran out (the stage is then inactive).
    bool allocate(int exponent, int inputs, int irs, int outputs, int partitionLength, int routingMode,
                  bool firstTime, bool useSSE);
    // What setIRLength leaves in the impulse-response spectra: silence, or nothing in particular
    // when the caller then loads every channel with setIR before the stage plays.
    enum class IRSpectra { Zeroed, LoadedByCaller };
    // The number of impulse-response samples this stage holds; allocates the partitions and the
    // delay line. 0 makes the stage inactive. Returns false when memory ran out or the partition
    // limit would be exceeded (the stage is then inactive).
    bool setIRLength(int samples, IRSpectra spectra = IRSpectra::Zeroed);
    // Loads and transforms one channel's partitions from samples[0 .. coverage).
    void setIR(int channel, const float* samples);
    void reset();

    // Spread manner, with and without output.
    void process(bool replace, int frames, float** inputs, float** outputs);
    void feed(bool replace, int frames, float** inputs);
    // Block manner, with and without output; partial reports that the call ended inside a
    // partition (the next call continues it).
    void processBlock(bool replace, int frames, float** inputs, float** outputs, bool* partial);
    void feedBlock(int frames, float** inputs);
    // Block manner without output, for rebuilding the delay line from history: transforms one
    // whole partition of every input into the delay line; with `last` it also multiplies and
    // transforms back, so that the next block's overlap is right. The result equals feedBlock.
    void primeBlock(const float* const* inputs, bool last);

    int latency() const { return _latency; }
    int partitionLength() const { return _partitionLength; }
    int irCoverage() const { return _coverage; }
    int partitionCount() const { return _partitionCount; }
    bool isInactive() const { return _inactive; }
    bool allocationFailed() const { return _allocFailed; }
    int route(int input, int ir) const { return _routing[input][ir]; }
    bool usesSSE() const { return _useSSE != 0; }
    unsigned memoryBytes() const;

    // Number of partitions a coverage needs with this partition length.
    static int64_t partitionsFor(int64_t samples, int partitionLength) {
        return (samples + partitionLength - 1) / partitionLength;
    }

private:
    void buildRouting(int routingMode);
    void buildSchedule();
    void freeSpectra();
    void freeTimeBuffers();
    void advance(int position);
    void startSchedule();
    void multiplyUpTo(int qEnd, bool final);
    void multiplyAccumulate(int input, int ir, int output, int slot, int partition, int r0, int r1);
    void forwardStep(int d);
    void inverseStep(int d);
    void completionPart(int position);
    int spreadTarget(int position) const;
    void insertSpectra();
    void markDelayLineSilent();
    // Whether the delay-line slot holds a spectrum written since the line was last silent: the
    // others are all zero, so their multiplies add nothing and are passed over.
    bool slotFilled(int slot) const {
        return _filledSlots >= _partitionCount ||
               (slot - _silentHead + _partitionCount) % _partitionCount < _filledSlots;
    }
    void finishAccumulation();
    void rotateOutputs();
    void transformInputsNow();
    void transformOutputsNow();
    void spread(bool replace, int frames, float** inputs, float** outputs);
    void block(bool replace, int frames, const float* const* inputs, float** outputs, bool* partial);
    void collectBlock(const float* const* inputs, int offset, int count);
    void collectPacked(const float* const* inputs, int offset, int position, int count);
    void multiplyAll();
    void mac(const float* a, const float* b, float* c, int groups, bool store) const;
    bool multiplyRange(int output, int partition, int step, int count, int sum, float* c, int offset,
                       int groups, bool store) const;
    void multiplyPartitions(int partition, int step, int count, int sum, float* const* targets, int offset,
                            int groups, bool* fresh) const;
    void startPartition();
    void extendPartition(const float* const* inputs, int offset, int count);
    void writeBlockOutput(bool replace, float** outputs, int offset, int position, int count);

    int32_t _processorHasSSE = 0;
    int32_t _useSSE = 0;
    int32_t _exponent = 0;
    int32_t _fftLength = 0; // N complex points
    int32_t _half = 0;      // H = N / 2
    int32_t _fftFloats = 0; // 2N
    int32_t _position = 0;
    // Tables, time buffers and spectra are blocks of _pool.
    int32_t* _work = nullptr;
    float* _twiddles = nullptr;
    float* _inConvert[kMaxChannels] = {};
    float* _inCollect[kMaxChannels] = {};
    float* _accumulate[kMaxChannels] = {};
    float* _outConvert[kMaxChannels] = {};
    float* _newest[kMaxChannels] = {};
    float* _previous[kMaxChannels] = {};
    // Block manner: per output the spectrum sum of the older partitions for the partition being
    // collected, and whether any route wrote it.
    float* _olderSum[kMaxChannels] = {};
    bool _olderWritten[kMaxChannels] = {};
    int32_t _routing[kMaxChannels][kMaxChannels];
    int32_t _numInputs = 0;
    int32_t _numIRs = 0;
    int32_t _numOutputs = 0;
    int32_t _inputPairs = 0;
    int32_t _outputPairs = 0;
    bool _inactive = true;
    int32_t _partitionCount = 0;
    int32_t _quarterCount = 0;
    int32_t _quartersDone = 0;
    bool _firstWrite[kMaxChannels][4] = {};
    int32_t _forwardSteps = 0;
    int32_t _inverseSteps = 0;
    // Spread manner: the completion comes in parts, so that its multiply is not one block's work;
    // the count done this period (all of them once the input spectra are in the delay line).
    static constexpr int kCompletionParts = 4;
    int32_t _completionParts = 0;
    // Spread manner: the period's work in order (forward steps, the completion with its multiply,
    // inverse steps) as cumulative estimated cost, so that each call does its share by cost.
    static constexpr int kMaxScheduleItems = 4 * 32 + kCompletionParts + 4 * 32;
    double _schedule[kMaxScheduleItems + 1] = {};
    float _scale = 1.0f;
    int32_t _latency = 0;
    // Per channel an array of partitionCount spectrum pointers. Impulse-response spectra hold only
    // the grouped N + 8 floats; input spectra are whole time buffers, because they trade places
    // with the converting buffers.
    float** _irSpectra[kMaxChannels] = {};
    float** _inSpectra[kMaxChannels] = {};
    int32_t _delayHead = 0;
    // The delay line was all zero with its head at _silentHead; since then _filledSlots slots
    // (at most partitionCount) have been written, in order from there.
    int32_t _silentHead = 0;
    int32_t _filledSlots = 0;
    int32_t _multiplyBase = 0;
    int32_t _completionPosition = 0; // where the last completion ended
    int32_t _completionStart = 0;    // where its first part came
    int32_t _spreadSpan = 0;         // positions from the end of a completion to the next one's first part
    // Set by a set-up or reset: the next period is the first, with an all-silent delay line.
    bool _scheduleFresh = true;
    fft::StepPlan _plan;
    int32_t _coverage = -1;
    int32_t _partitionLength = 0;
    std::unique_ptr<AlignedMemPool> _pool;

    // Bookkeeping beyond the algorithm's state.
    bool _allocFailed = false;
    int32_t _spectraInputs = 0; // channels and partitions the spectrum tables were allocated for
    int32_t _spectraIRs = 0;
    int32_t _spectraSlots = 0;
    int32_t _spectraFloats = 0; // floats per input spectrum block
    float* _scratch = nullptr;  // time buffer for transforming impulse-response partitions and input pairs
    // The routes into each output (input and response), in the order their products are added.
    int8_t _routeInput[kMaxChannels][kMaxChannels * kMaxChannels] = {};
    int8_t _routeIR[kMaxChannels][kMaxChannels * kMaxChannels] = {};
    int32_t _routeCount[kMaxChannels] = {};
    int32_t _mostRoutes = 0;
};
