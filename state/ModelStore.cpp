/*
 * Keeps up to six sample channels with a header and one analysis record each, and moves them
 * between memory and model files. A load empties the store, takes the chunks in whatever order
 * they come, and analyses afresh the channels whose records cannot be used. A save stamps the
 * header and records with current values and hands pointers to the file writer. Buffers change
 * only through setSlot, which keeps the raw pointer view in step with the owners. A stale flag and
 * the last switch value decide whether analyseIfNeeded has work to do.
 */
#include "ModelStore.h"

#include "ImpulseAnalysis.h"
#include "ModelFile.h"

#include "CPBinaryInputStream.h"
#include "CPClock.h"
#include "CPFileInfo.h"
#include "ProductRegistry.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <random>

namespace {

// Reads chunk words through the stream's byte-order handling and unscrambles them by their file
// position when the table's flag is set.
class WordReader {
public:
    WordReader(CPBinaryInputStream& in, const uint32_t* fileTable)
        : _in(in), _fileTable(fileTable), _scrambled(modelTableIsScrambled(fileTable)) {}

    bool read(uint32_t* words, int count) {
        // Taken before the read, because the key belongs to the position of each word's first
        // byte; word k lies 4k bytes further on.
        const uint32_t position = static_cast<uint32_t>(_in.file()->tell());
        if (_in.readInts(words, count) != count)
            return false;
        if (_scrambled) {
            for (int k = 0; k < count; ++k)
                words[k] ^= modelScrambleKey(position + 4u * static_cast<uint32_t>(k), _fileTable);
        }
        return true;
    }

    // Reads n sample words into x, a block at a time.
    bool readFloats(float* x, int32_t n) {
        constexpr int kBlockWords = 4096;
        uint32_t block[kBlockWords];
        for (int32_t done = 0; done < n;) {
            const int count = static_cast<int>(std::min<int32_t>(kBlockWords, n - done));
            if (!read(block, count))
                return false;
            std::memcpy(x + done, block, 4 * static_cast<size_t>(count));
            done += count;
        }
        return true;
    }

private:
    CPBinaryInputStream& _in;
    const uint32_t* _fileTable;
    bool _scrambled;
};

bool isFinite(float v) {
    return std::isfinite(v);
}

// A record describes its channel when every index lies inside it (0 for an empty channel) and
// every magnitude and gain is finite.
bool recordIsUsable(const ModelChannelInfo& r, int32_t length) {
    // An empty channel gets a limit of 1, so index 0 passes; with 4800 samples the last index
    // accepted is 4799.
    const int32_t limit = std::max<int32_t>(length, 1);
    const int32_t indices[] = {r.onset, r.peakIndex, r.directEnd, r.directEndCopy1, r.directEndCopy2};
    for (int32_t index : indices) {
        if (index < 0 || index >= limit)
            return false;
    }
    return isFinite(r.peak) && isFinite(r.tailPeak) && isFinite(r.gain);
}

} // namespace

ModelStore::ModelStore() {
    for (int c = 0; c < kModelMaxChannels; ++c) {
        _length[c] = 0;
        _samples[c] = nullptr;
    }
    resetRecords();
    std::fill(std::begin(_fileTable), std::end(_fileTable), 0u);
    _needsAnalysis = true;
    _lastDirectSwitch = 0;
}

ModelStore::~ModelStore() {
    freeSamples();
}

void ModelStore::resetRecords() {
    std::memset(&_header, 0, sizeof(_header));
    _header.sampleRate = kModelDefaultSampleRate;
    std::memset(_channelInfo, 0, sizeof(_channelInfo));
}

void ModelStore::clear() {
    freeSamples();
    for (int c = 0; c < kModelMaxChannels; ++c)
        _length[c] = 0;
    resetRecords();
    _needsAnalysis = true;
}

void ModelStore::setSlot(int slot, std::unique_ptr<float[]> data) {
    // The assignment frees the slot's old buffer, so pointers to it obtained from samples() end
    // their life here. The length is not touched; callers that need it to match set it themselves.
    _buffers[slot] = std::move(data);
    _samples[slot] = _buffers[slot].get();
}

void ModelStore::freeSamples() {
    for (int c = 0; c < kModelMaxChannels; ++c)
        setSlot(c, nullptr);
}

int ModelStore::channelCount() const {
    int count = 0;
    while (count < kModelMaxChannels && _samples[count] != nullptr)
        ++count;
    return count;
}

int ModelStore::minLength() const {
    const int count = channelCount();
    if (count == 0)
        return 0;
    int32_t shortest = _length[0];
    for (int c = 1; c < count; ++c)
        shortest = std::min(shortest, _length[c]);
    return shortest;
}

bool ModelStore::loadContentModel(const std::string& relative) {
    std::string path;
    if (!contentFilePath(relative, path)) {
        clear();
        return false;
    }
    path = CPFileInfo().toNative(path);
    return load(path.c_str());
}

bool ModelStore::load(const char* path) {
    // Clearing comes first, so a null path, a failed open or a wrong magic leaves an empty store
    // whose records count as stale.
    clear();
    if (path == nullptr)
        return false;
    CPFileBinaryInputStream in(path);
    CPFileBase* file = in.file();
    if (file == nullptr || !file->open())
        return false;
    char magic[4];
    if (in.readBytes(magic, 4) != 4 || std::memcmp(magic, kModelMagic, 4) != 0)
        return false;
    in.readByteOrder();
    uint32_t table[kModelFileTableWords];
    if (in.readInts(table, kModelFileTableWords) != kModelFileTableWords)
        return false;
    std::copy(std::begin(table), std::end(table), _fileTable);

    const int64_t fileSize = file->size();
    WordReader reader(in, _fileTable);
    // Notes which channels had a record chunk. recordIsUsable cannot tell: a record still zeroed
    // by clear would pass it, with indices of 0 and finite values.
    bool recordRead[kModelMaxChannels] = {};
    bool ok = true;
    while (ok && !file->eof() && file->tell() < fileSize) {
        uint32_t head[2];
        if (!reader.read(head, 2)) {
            ok = false;
            break;
        }
        const uint32_t id = head[0];
        const uint32_t size = head[1];
        const int64_t left = fileSize - file->tell();
        // The size counts the 8 head bytes; the payload must lie inside the file.
        if (size < 8 || int64_t(size) - 8 > left) {
            ok = false;
            break;
        }
        if (id == static_cast<uint32_t>(ModelChunkId::Header)) {
            uint32_t words[kModelHeaderWords];
            // The chunk id and size were already consumed, so the first two words are taken from
            // the stored header and the file fills the other 69.
            recordToWords(_header, words);
            if (size != kModelHeaderChunkSize || !reader.read(words + 2, kModelHeaderWords - 2)) {
                ok = false;
                break;
            }
            ModelHeader header;
            recordFromWords(header, words);
            // A rate outside the sane range would make every later use of the samples wrong.
            if (header.sampleRate < kModelMinSampleRate || header.sampleRate > kModelMaxSampleRate) {
                ok = false;
                break;
            }
            // Replaced only after the rate check, so a refused header leaves the earlier one in
            // force.
            _header = header;
        } else if (id == static_cast<uint32_t>(ModelChunkId::ChannelInfo)) {
            uint32_t payload[kModelChannelInfoWords - 2];
            if (size != kModelChannelInfoChunkSize || !reader.read(payload, kModelChannelInfoWords - 2)) {
                ok = false;
                break;
            }
            const int32_t channel = static_cast<int32_t>(payload[0]);
            if (channel < 0 || channel >= kModelMaxChannels) {
                ok = false;
                break;
            }
            uint32_t words[kModelChannelInfoWords];
            recordToWords(_channelInfo[channel], words);
            std::copy(std::begin(payload), std::end(payload), words + 2);
            recordFromWords(_channelInfo[channel], words);
            recordRead[channel] = true;
        } else if (id == static_cast<uint32_t>(ModelChunkId::Samples)) {
            uint32_t words[10];
            if (size < kModelSamplesChunkHeadSize || !reader.read(words, 10)) {
                ok = false;
                break;
            }
            const int32_t channel = static_cast<int32_t>(words[0]);
            const int32_t n = static_cast<int32_t>(words[1]);
            // The count must match the size exactly (compared in 64 bits, so nothing wraps); the
            // size was already checked against the file, so n is bounded before allocating.
            if (channel < 0 || channel >= kModelMaxChannels || n < 0 ||
                uint64_t(size) - kModelSamplesChunkHeadSize != 4 * uint64_t(n)) {
                ok = false;
                break;
            }
            // The non-throwing new turns a lack of memory into a failed load. For n of 0 it still
            // yields a non-null pointer, so an empty channel occupies its slot. A second chunk for
            // the same channel replaces the first.
            setSlot(channel, std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<size_t>(n)]));
            if (_samples[channel] == nullptr) {
                _length[channel] = 0;
                ok = false;
                break;
            }
            // Set before the samples arrive; the failure branch below puts it back to 0 together
            // with the slot. The finite check there runs only after a complete read, since it
            // would otherwise look at unset memory.
            _length[channel] = n;
            // A cut-off channel is dropped rather than kept with undefined samples, and so is one
            // holding a NaN or an infinity, which would make the analysis and the output NaN.
            if (!reader.readFloats(_samples[channel], n) ||
                !std::all_of(_samples[channel], _samples[channel] + n, isFinite)) {
                setSlot(channel, nullptr);
                _length[channel] = 0;
                ok = false;
                break;
            }
        } else if (!file->skip(static_cast<int>(size - 8))) {
            ok = false; // unknown chunk: skipped by its size
        }
    }

    // Channels whose records are missing or do not describe them are analysed anew.
    for (int c = 0; c < kModelMaxChannels; ++c) {
        // This waits until the chunk loop has ended, because a record may come before or after its
        // samples and the analysis uses the header's rate and direct switch. It also runs after a
        // damaged chunk, so the channels kept from before it still get records that fit them.
        if (_samples[c] != nullptr && (!recordRead[c] || !recordIsUsable(_channelInfo[c], _length[c])))
            analyseModelChannel(_samples[c], _length[c], _header.sampleRate, _header.directSwitch != 0,
                                _channelInfo[c]);
    }
    if (!ok)
        return false;
    // Reached only on success; after a failure the flag stays set from clear, and the next
    // analyseIfNeeded does the work again.
    _needsAnalysis = false;
    return true;
}

bool ModelStore::save(const char* path, uint8_t removeSilence, uint32_t importGainBits, float crossover) {
    if (path == nullptr)
        return false;
    std::mt19937 random(static_cast<uint32_t>(microsecondClock()));
    // Each save fills the store's table with new words, three draws mixed into each by shifts of
    // 20, 10 and 0 bits. The store keeps them even when the write fails.
    for (uint32_t& word : _fileTable) {
        const uint32_t r1 = random(), r2 = random(), r3 = random();
        word = (((r1 << 10) ^ r2) << 10) ^ r3;
    }
    // writeContent scrambles by this flag alone, so clearing the bit makes the file plain, also
    // when the model came from a scrambled one.
    _fileTable[kModelScrambleWord] &= ~kModelScrambleFlag;

    const int count = channelCount();
    _header.chunkId = static_cast<uint32_t>(ModelChunkId::Header);
    _header.chunkSize = kModelHeaderChunkSize;
    _header.formatTag = kModelFormatTag;
    _header.version = kModelVersion;
    _header.channelCount = static_cast<uint32_t>(count);
    _header.minLength = static_cast<uint32_t>(minLength());
    _header.removeSilence = removeSilence;
    // The gain arrives as raw float bits and is copied bytewise. An assignment would convert the
    // integer's value, turning 0x3F000000 into 1056964608 instead of 0.5.
    std::memcpy(&_header.importGain, &importGainBits, 4);
    _header.crossover = crossover;
    for (int c = 0; c < count; ++c) {
        // A record zeroed by a failed analysis has no id, size or channel number, so they are set
        // for each saved channel just before writing.
        _channelInfo[c].chunkId = static_cast<uint32_t>(ModelChunkId::ChannelInfo);
        _channelInfo[c].chunkSize = kModelChannelInfoChunkSize;
        _channelInfo[c].channel = c;
    }

    ModelFileContent content;
    content.fileTable = _fileTable;
    content.header = &_header;
    content.channelInfo = _channelInfo;
    content.samples = _samples;
    content.lengths = _length;
    content.channelCount = count;
    return writeModelFile(path, content);
}

bool ModelStore::analyse(bool directSwitch) {
    _header.directSwitch = directSwitch ? 1u : 0u;
    for (int c = 0; c < kModelMaxChannels; ++c) {
        if (_samples[c] != nullptr)
            analyseModelChannel(_samples[c], _length[c], _header.sampleRate, directSwitch, _channelInfo[c]);
    }
    return true;
}

void ModelStore::analyseIfNeeded(bool directSwitch) {
    const uint8_t wanted = directSwitch ? 1 : 0;
    // Repeating a call with the same switch analyses nothing; a changed switch forces the analysis
    // even when a load has cleared the stale flag.
    if (_needsAnalysis || wanted != _lastDirectSwitch) {
        analyse(directSwitch);
        _lastDirectSwitch = wanted;
    }
    _needsAnalysis = false;
}

void ModelStore::describeChannels(int first, int count, ModelChannelSummary& summary,
                                  ModelChannelEntry entries[]) const {
    summary.entryCount = 0;
    summary.minLength = 0;
    summary.minPeakIndex = 0;
    summary.minGain = 0.0f;
    summary.sampleRate = static_cast<int>(_header.sampleRate);
    if (count < 1)
        return;

    int slots[kModelMaxChannels];
    int described = 0;
    // A count of 3 gives two slots three apart, for example 1 and 4 for first = 1; other counts
    // give a run of neighbours, at most six.
    if (count == 3) {
        slots[described++] = first;
        slots[described++] = first + 3;
    } else {
        for (int k = 0; k < count && described < kModelMaxChannels; ++k)
            slots[described++] = first + k;
    }
    for (int k = 0; k < described; ++k) {
        const int slot = slots[k];
        // Slots outside 0 to 5 are passed over and the entries stay packed: first = 4 with count =
        // 4 describes slots 4 and 5 and leaves entryCount at 2. A slot in range is described even
        // when it holds no buffer.
        if (slot < 0 || slot >= kModelMaxChannels)
            continue;
        const ModelChannelInfo& record = _channelInfo[slot];
        ModelChannelEntry& entry = entries[summary.entryCount];
        entry.unused = 0;
        entry.peakIndex = record.peakIndex;
        entry.directEnd = record.directEnd;
        entry.peak = record.peak;
        entry.tailPeak = record.tailPeak;
        // The first entry seeds the minima; starting from the zeros set above would hold positive
        // values at 0.
        if (summary.entryCount == 0) {
            summary.minLength = _length[slot];
            summary.minPeakIndex = record.peakIndex;
            summary.minGain = record.gain;
        } else {
            summary.minLength = std::min(summary.minLength, static_cast<int>(_length[slot]));
            summary.minPeakIndex = std::min(summary.minPeakIndex, static_cast<int>(record.peakIndex));
            summary.minGain = std::min(summary.minGain, record.gain);
        }
        ++summary.entryCount;
    }
}
