// The model file format "QKMF": the header and channel records as they are stored, the chunk
// ids, the limits the reader enforces and the scramble of factory models.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int kModelMaxChannels = 6;
constexpr int kModelFileTableWords = 16;
constexpr char kModelMagic[4] = {'Q', 'K', 'M', 'F'};
// Magic (4 bytes), byte-order byte, file table: the first chunk starts here.
constexpr int kModelFirstChunkOffset = 4 + 1 + 4 * kModelFileTableWords;

// File table word 10, bit 0x40: every chunk word is scrambled (factory models only).
constexpr int kModelScrambleWord = 10;
constexpr uint32_t kModelScrambleFlag = 0x40;

// A header whose sample rate lies outside this range is refused by the reader.
constexpr uint32_t kModelMinSampleRate = 1000;
constexpr uint32_t kModelMaxSampleRate = 1000000;

enum class ModelChunkId : uint32_t {
    Header = 0x10006,
    ChannelInfo = 0x10007,
    Samples = 0x10008,
};

constexpr uint32_t kModelHeaderChunkSize = 284;
constexpr uint32_t kModelChannelInfoChunkSize = 104;
// Chunk head (id, size) plus the 10 head words {channel, n, 8 reserved}; the samples follow.
constexpr uint32_t kModelSamplesChunkHeadSize = 48;
constexpr uint32_t kModelFormatTag = 141;
constexpr uint32_t kModelVersion = 0x10001;
constexpr uint32_t kModelDefaultSampleRate = 44100;

// The header chunk as it is written, id and size words included.
struct ModelHeader {
    uint32_t chunkId;       // 0x10006
    uint32_t chunkSize;     // 284
    uint32_t formatTag;     // 141
    uint32_t version;       // 0x10001
    uint32_t sampleRate;    // rate of the samples
    uint32_t channelCount;  // channels at saving
    uint32_t minLength;     // shortest channel at saving
    uint32_t directSwitch;  // IRDirectSwitch of the last analysis
    uint32_t removeSilence; // IRRemoveSilence given to the save, 0 or 1
    float importGain;       // IRImportGain given to the save (normalised, 0..1 for -24..+24 dB)
    float crossover;        // normalised ERTailCross that goes with the model
    uint32_t reserved[60];  // kept as read and written back
};
constexpr int kModelHeaderWords = 71;
static_assert(sizeof(ModelHeader) == kModelHeaderWords * 4, "header is 71 words");

// One analysis record per channel, as written.
struct ModelChannelInfo {
    uint32_t chunkId;   // 0x10007
    uint32_t chunkSize; // 104
    int32_t channel;    // 0 to 5
    int32_t onset;
    int32_t peakIndex;
    int32_t directEnd;
    float peak;
    int32_t directEndCopy1;
    int32_t directEndCopy2;
    float tailPeak;
    float gain; // normalisation gain
    uint32_t reserved[15];
};
constexpr int kModelChannelInfoWords = 26;
static_assert(sizeof(ModelChannelInfo) == kModelChannelInfoWords * 4, "channel record is 26 words");

// The key word that scrambles the chunk word at byte position `position` of a file whose table
// is `fileTable`. Shipped factory models depend on this function: it must never change.
uint32_t modelScrambleKey(uint32_t position, const uint32_t fileTable[kModelFileTableWords]);

inline bool modelTableIsScrambled(const uint32_t fileTable[kModelFileTableWords]) {
    return (fileTable[kModelScrambleWord] & kModelScrambleFlag) != 0;
}

// Word views of the stored records (they are plain 32-bit words, so a byte copy is exact).
template <typename Record> void recordToWords(const Record& record, uint32_t* words) {
    std::memcpy(words, &record, sizeof(Record));
}
template <typename Record> void recordFromWords(Record& record, const uint32_t* words) {
    std::memcpy(&record, words, sizeof(Record));
}
