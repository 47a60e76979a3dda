// The three-stage partitioned FFT convolver: a head stage, a middle and a tail stage spread over blocks.
#pragma once

#include <cstdint>
#include <memory>

class AlignedMemPool;
class PartitionConvolver;

// Non-uniformly partitioned FFT convolver: up to eight inputs, eight impulse-response channels and
// eight outputs, with no added latency or a fixed latency of 2^9..2^13 samples. Three uniformly
// partitioned stages (head, middle, tail) cover consecutive stretches of the impulse response so
// that their outputs add up to one continuous convolution.
//
// Threading: `process` runs on the audio thread and never allocates, locks or waits. `init`,
// `setChannelIR` and `reset` run on another thread; the caller guarantees they never overlap with
// `process`.
class Convolver {
public:
    // Results of `init`.
    static constexpr int kOk = 0;
    static constexpr int kErrLatencyExponent = -10;   // not 0 and not in 9..13
    static constexpr int kErrInputCountChanged = -11; // non-forced init with another input count
    static constexpr int kErrOutputCountChanged = -12;
    static constexpr int kErrIRCountChanged = -13;
    static constexpr int kErrUseSSEChanged = -14;
    static constexpr int kErrLatencyChanged = -15;
    static constexpr int kErrLengthChanged = -16;
    static constexpr int kErrNeedsForce = -17;     // non-forced init with a fixed latency: not applied
    static constexpr int kErrChannelCount = -18;   // a count outside 1..kMaxChannels
    static constexpr int kErrRoutingMode = -19;    // routing mode outside 0..3
    static constexpr int kErrBlockSize = -20;      // block size below 1
    static constexpr int kErrLength = -21;         // negative impulse-response length
    static constexpr int kErrNullPointer = -22;    // missing channel array or channel pointer
    static constexpr int kErrPartitionLimit = -23; // a stage would need more than kMaxPartitions
    static constexpr int kErrOutOfMemory = -24;    // allocation failed; silent until the next init
    static constexpr int kErrRoutingChanged = -25; // non-forced init with another routing mode

    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxPartitions = 32768;
    static constexpr int kRingLength = 200000;
    static constexpr int kRingMirror = 32768;

    Convolver();
    virtual ~Convolver();

    Convolver(const Convolver&) = delete;
    Convolver& operator=(const Convolver&) = delete;

    // Sets the convolver up for an impulse response and loads it. irChannels holds numIRs pointers
    // to at least irLength floats each; they must stay valid while this response is in use.
    // Returns kOk or one of the error codes above; on a refused request nothing changes.
    int init(int numInputs, int numIRs, int numOutputs, int blockSize, int routingMode, int irLength,
             const float** irChannels, bool useSSE, bool force, int latencyExponent);

    // Convolves one block. inputs holds numInputs pointers, outputs numOutputs pointers, each to
    // frames floats. replace overwrites the outputs, otherwise the result is added to them.
    void process(bool replace, int frames, float** inputs, float** outputs);

    // Returns every stage to silence and clears the input history.
    void reset();

    // Loads one impulse-response channel into the stages (init calls it for each channel).
    void setChannelIR(int channel, const float* samples, bool force);

    // Mean normalisation gain of the impulse-response channels when ready, else 1.0.
    float averageGain() const;

    bool isInitialised() const { return !_notInitialised; }
    bool isReady() const { return _ready; }
    // Delay of the output against a direct convolution, in samples.
    int latency() const { return _latencyExponent == 0 ? 0 : (1 << _latencyExponent); }

private:
    bool setup(bool createStages, bool clearHistory, int numInputs, int numIRs, int numOutputs, int blockSize,
               int routingMode, int latencyExponent);
    void prime();
    // Normalisation gains of channels 0..channels-1 over their first count samples.
    void irNormalizationGains(int channels, int count, const float* const* samples);
    // Loads one channel into the stages, without its gain.
    void loadChannel(int channel, const float* samples, bool force);
    void deleteStages();
    int failOutOfMemory();
    void writeRings(int frames, float** inputs);
    void clearRingWrites();
    void mirrorRings(int count);

    int32_t _useSSE = 0;
    bool _notInitialised = true;
    bool _ready = false;
    int32_t _numInputs = 0;
    int32_t _numIRs = 0;
    int32_t _numOutputs = 0;
    int32_t _routingMode = 0;
    int32_t _latencyExponent = 0;
    float _gain[kMaxChannels];
    const float* _irChannels[kMaxChannels]; // borrowed from the caller
    int32_t _irLength = -1;
    float* _rings[kMaxChannels]; // blocks of _pool
    int32_t _writeIndex = 0;
    // The rings were all zero with the write index at _ringWriteStart; since then _ringWritten
    // samples (at most kRingLength) have been written.
    int32_t _ringWriteStart = 0;
    int32_t _ringWritten = 0;
    std::unique_ptr<PartitionConvolver> _head;
    std::unique_ptr<PartitionConvolver> _tail;
    std::unique_ptr<PartitionConvolver> _middle;
    std::unique_ptr<AlignedMemPool> _pool;
};
