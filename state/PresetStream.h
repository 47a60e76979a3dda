// The preset stream "QKPF": the one format of saved parameter state. Full streams are the host
// chunk and the preset files, EQ and RenderTail streams the EQ and tail preset files.
//
// Layout: magic (4 bytes), byte-order byte, 21 header words, then the body: recordCount records
// {i32 id, f32 value}, followed in a Full stream by its tail. totalSize counts the header words
// and the body, so a stream is 5 + totalSize bytes long.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CPBinaryInputStream;
class CPBinaryOutputStream;
class CPMemBinaryOutputStream;

enum class PresetKind : uint32_t {
    Full = 0x10003,
    EQ = 0x10004,
    RenderTail = 0x10005,
};

constexpr char kPresetMagic[4] = {'Q', 'K', 'P', 'F'};
constexpr uint32_t kPresetFormatTag = 141;
constexpr int kPresetHeaderWords = 21;
constexpr int kPresetHeaderBytes = 4 * kPresetHeaderWords;
// Magic and byte-order byte, which totalSize does not count.
constexpr int kPresetLeadBytes = 5;
constexpr int kPresetRecordBytes = 8;
// The editor's program name buffer that the Full tail's name is taken from.
constexpr int kPresetProgramNameBuffer = 64;

// The 21 header words in stream order.
struct PresetHeader {
    uint32_t kind = 0;
    uint32_t totalSize = 0;
    uint32_t formatTag = 0;
    uint32_t reserved0 = 0;
    uint32_t recordCount = 0;
    uint32_t reserved[16] = {};
};
static_assert(sizeof(PresetHeader) == kPresetHeaderBytes, "the header is 21 words");

// The ids whose records a kind carries, first to last, one record each in ascending order.
struct PresetRecordRange {
    int first;
    int last;
    int count() const { return last - first + 1; }
};
// False for a value that is no PresetKind.
bool presetRecordRange(uint32_t kind, PresetRecordRange& range);

// Completes totalSize (84 + body length), opens the destination's file unless it is open, and
// writes magic, byte-order byte 0, the header words and the body. True when every byte was written.
bool writePresetStream(CPBinaryOutputStream& out, CPMemBinaryOutputStream& body, PresetHeader& header);

// Opens the stream's file unless it is open, reads and checks magic, byte-order byte (which sets
// the stream's byte reversal) and the header: totalSize at least 84 and its body part no larger
// than the bytes left after the header, formatTag 141.
bool readPresetHeader(CPBinaryInputStream& in, PresetHeader& header);

// The kind is `expected` and the records fit into the declared data.
bool presetHeaderAccepts(const PresetHeader& header, PresetKind expected);

// Input (0) and DryWet (3): restored from a stream only while RestoreGlobalsInPreset is on.
bool isGlobalParameter(int id);

// Writes the records of the kind into body (the value of each id from valueOf) and fills the
// header's kind, formatTag, recordCount (body length / 8 at this point) and reserved words.
void writePresetRecords(CPMemBinaryOutputStream& body, PresetKind kind,
                        const std::function<float(int)>& valueOf, PresetHeader& header);

// Typed reads that stop at the end of the stream's declared data: a value that would reach past
// `end` (a byte position of the stream's file) is not read, leaves its target unchanged and ends
// every later read as well.
class PresetBodyReader {
public:
    PresetBodyReader(CPBinaryInputStream& in, int64_t end) : _in(in), _end(end) {}

    bool readInt(int32_t& value);
    bool readFloat(float& value);
    // One byte; true for any non-zero byte.
    bool readBool(bool& value);
    // u32 length, then that many bytes.
    bool readString(std::string& text);
    bool exhausted() const { return _exhausted; }
    int64_t end() const { return _end; }

private:
    bool readExact(void* data, int64_t bytes);

    CPBinaryInputStream& _in;
    int64_t _end;
    bool _exhausted = false;
};

// The reader over the body of a stream whose header `header` was just read from `in`.
PresetBodyReader presetBodyReader(CPBinaryInputStream& in, const PresetHeader& header);
