/*
 * Turns a filled-in content description into the bytes of a model file. The content is checked
 * first, and only then does the atomic write begin. The magic, byte order and table go straight to
 * the stream; the chunk words follow through a buffering writer. That writer counts file positions
 * itself, so the chunks must follow the table directly and all pass through it. It remembers a
 * write error and reports it from its flushes.
 */
#include "ModelFile.h"

#include "CPBinaryOutputStream.h"
#include "CPClock.h"
#include "CPStdioFile.h"

#include <climits>
#include <cstdio>
#include <new>

namespace {

// Buffers chunk words, scrambles them by file position when asked, writes them in blocks.
class WordWriter {
public:
    WordWriter(CPBinaryOutputStream& out, const uint32_t* fileTable, bool scramble)
        : _out(out), _fileTable(fileTable), _scramble(scramble) {}

    void put(uint32_t word) {
        // The key depends on the word's byte position, so it is applied before the position moves
        // on. Positions start at 69 (4 + 1 + 64) and go 69, 73, 77; the reader gets the same
        // numbers from the file position.
        if (_scramble)
            word ^= modelScrambleKey(_position, _fileTable);
        _position += 4;
        _block[_fill++] = word;
        if (_fill == kBlockWords)
            flush();
    }

    void putWords(const uint32_t* words, int count) {
        for (int k = 0; k < count; ++k)
            put(words[k]);
    }

    void putFloats(const float* values, int count) {
        for (int k = 0; k < count; ++k) {
            uint32_t word;
            std::memcpy(&word, &values[k], 4);
            put(word);
        }
    }

    bool flush() {
        if (_fill > 0) {
            const int bytes = 4 * _fill;
            if (_out.writeBytes(_block, bytes) != bytes)
                _ok = false;
            // The block is emptied even after a failed write, so put cannot run past its end; the
            // failure stays in _ok and later flushes return false.
            _fill = 0;
        }
        return _ok;
    }

private:
    static constexpr int kBlockWords = 4096;

    CPBinaryOutputStream& _out;
    const uint32_t* _fileTable;
    bool _scramble;
    uint32_t _position = kModelFirstChunkOffset;
    uint32_t _block[kBlockWords];
    int _fill = 0;
    bool _ok = true;
};

bool writeContent(CPBinaryOutputStream& out, const ModelFileContent& content) {
    if (out.writeBytes(kModelMagic, 4) != 4)
        return false;
    out.writeByteOrder();
    if (out.writeInts(content.fileTable, kModelFileTableWords) != kModelFileTableWords)
        return false;

    WordWriter writer(out, content.fileTable, modelTableIsScrambled(content.fileTable));
    uint32_t words[kModelHeaderWords];
    recordToWords(*content.header, words);
    writer.putWords(words, kModelHeaderWords);
    for (int c = 0; c < content.channelCount; ++c) {
        recordToWords(content.channelInfo[c], words);
        writer.putWords(words, kModelChannelInfoWords);
    }
    for (int c = 0; c < content.channelCount; ++c) {
        const uint32_t n = static_cast<uint32_t>(content.lengths[c]);
        // Twelve head words are 48 bytes, and the size counts them too: 1000 samples give 48 +
        // 4000 = 4048.
        const uint32_t head[12] = {static_cast<uint32_t>(ModelChunkId::Samples),
                                   kModelSamplesChunkHeadSize + 4 * n,
                                   static_cast<uint32_t>(c),
                                   n,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0};
        writer.putWords(head, 12);
        writer.putFloats(content.samples[c], content.lengths[c]);
        // put ignores the result of its own flushes, so a write error ends the save here, after
        // the channel in which it shows.
        if (!writer.flush())
            return false;
    }
    return writer.flush();
}

// Positions in the format are 32-bit signed: refuse content that would not fit.
bool fitsTheFormat(const ModelFileContent& content) {
    // Summed in 64 bits: one channel of 600,000,000 samples already needs 2,400,000,000 bytes,
    // which is above INT_MAX.
    int64_t bytes = kModelFirstChunkOffset + kModelHeaderChunkSize;
    for (int c = 0; c < content.channelCount; ++c) {
        if (content.lengths[c] < 0 || content.samples[c] == nullptr)
            return false;
        bytes += kModelChannelInfoChunkSize + kModelSamplesChunkHeadSize + 4 * int64_t(content.lengths[c]);
    }
    return bytes <= INT_MAX;
}

} // namespace

bool writeModelFile(const std::string& path, const ModelFileContent& content) {
    // The channel count is checked before fitsTheFormat, which indexes the arrays by it.
    if (path.empty() || content.channelCount < 0 || content.channelCount > kModelMaxChannels ||
        !fitsTheFormat(content))
        return false;

    return writeFileAtomically(path,
                               [&content](CPBinaryOutputStream& out) { return writeContent(out, content); });
}
