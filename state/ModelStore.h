// One multi-channel impulse response with its header and per-channel analysis: read from and
// written to model files, filled from audio files, analysed. The effect owns two of them (the
// loaded model and the imported impulse response). GUI thread only.
#pragma once

#include "ModelFormat.h"

#include <cstdint>
#include <memory>
#include <string>

// Result of ModelStore::importAudioFile.
enum ImportResult : int {
    kImportOk = 0,          // also for an empty path (the pair is emptied)
    kImportCannotOpen = -1, // not a readable audio file, or no audio import library
    kImportNotStereo = -2,  // the file does not have exactly two channels
    kImportCorrupt = -3,    // fewer frames read than announced, a NaN or infinite sample, or no memory
    kImportTooShort = -4,   // shorter than 0.12 s
    kImportBadSlot = -8,    // the slot is not 0, 2 or 4
};

// The engine's view of the described channels (ModelStore::describeChannels).
struct ModelChannelSummary {
    int entryCount;
    int minLength;
    int minPeakIndex;
    int sampleRate;
    float minGain;
};

struct ModelChannelEntry {
    int32_t unused; // always 0
    int32_t peakIndex;
    int32_t directEnd;
    float peak;
    float tailPeak;
};

class ModelStore {
public:
    ModelStore();
    ~ModelStore();
    ModelStore(const ModelStore&) = delete;
    ModelStore& operator=(const ModelStore&) = delete;

    // Frees the buffers and resets lengths, header (44100 Hz) and records; keeps the file table.
    void clear();
    // Frees the six buffers; the lengths stay.
    void freeSamples();

    // The number of leading slots that hold a buffer (the first empty slot ends the count).
    int channelCount() const;
    // The shortest length among those slots; 0 when slot 0 is empty.
    int minLength() const;

    // Reads a model file (plain or scrambled factory model). False on a failed open, a wrong
    // magic or the first damaged chunk (a samples chunk holding a NaN or an infinity is damaged and
    // its channel dropped); the store then holds what was read before.
    bool load(const char* path);
    // Loads the model file named relative to the content folder. A name that would leave the
    // folder (see isContainedRelativePath) loads nothing and clears the store; false then.
    bool loadContentModel(const std::string& relative);
    // Writes a plain model file, replacing `path` only once the whole file is written.
    bool save(const char* path, uint8_t removeSilence, uint32_t importGainBits, float crossover);

    // Reads the two channels of a stereo audio file into slots slot and slot + 1.
    ImportResult importAudioFile(const char* path, int slot);

    // Analyses every slot that holds a buffer with the given direct switch; true.
    bool analyse(bool directSwitch);
    // Analyses when the records are stale or the switch changed since the last analysis.
    void analyseIfNeeded(bool directSwitch);

    // Summary and one entry per described channel: first + k for k < count, except that a count
    // of 3 describes first and first + 3 only. `entries` holds room for count entries (2 for 3).
    void describeChannels(int first, int count, ModelChannelSummary& summary,
                          ModelChannelEntry entries[]) const;

    // Channel sample pointers (null = slot empty) and lengths, kModelMaxChannels of each. The
    // pointers are a view of the store's own buffers, valid until the slot changes.
    float** samples() { return _samples; }
    const float* const* samples() const { return _samples; }
    int length(int slot) const { return _length[slot]; }
    const ModelHeader& header() const { return _header; }
    int sampleRate() const { return static_cast<int>(_header.sampleRate); }
    const ModelChannelInfo& channelInfo(int slot) const { return _channelInfo[slot]; }
    bool needsAnalysis() const { return _needsAnalysis; }
    const uint32_t* fileTable() const { return _fileTable; }

private:
    void resetRecords();
    // Gives slot its buffer (null empties it); the view in _samples follows.
    void setSlot(int slot, std::unique_ptr<float[]> data);

    int32_t _length[kModelMaxChannels];
    std::unique_ptr<float[]> _buffers[kModelMaxChannels];
    float* _samples[kModelMaxChannels]; // the view of _buffers that callers get
    ModelHeader _header;
    ModelChannelInfo _channelInfo[kModelMaxChannels];
    bool _needsAnalysis;
    uint8_t _lastDirectSwitch;
    uint32_t _fileTable[kModelFileTableWords];
};
