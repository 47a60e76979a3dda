/*
 * Writes and reads presets made of a magic, a byte-order byte, a header and a body of id and value
 * records. For writing, writePresetRecords prepares body and header, then writePresetStream fills
 * in the total size and copies both out. For reading, readPresetHeader must come first: it sets
 * the stream's byte order and leaves the stream at the body, which presetBodyReader then bounds
 * with an end position. The body reader stops for good at its first failed read.
 */
#include "PresetStream.h"

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "ParamTables.h"

#include <algorithm>
#include <cstring>

namespace {

void headerToWords(const PresetHeader& header, unsigned int* words) {
    std::memcpy(words, &header, sizeof header);
}

void headerFromWords(PresetHeader& header, const unsigned int* words) {
    std::memcpy(static_cast<void*>(&header), words, sizeof header);
}

} // namespace

bool presetRecordRange(uint32_t kind, PresetRecordRange& range) {
    switch (static_cast<PresetKind>(kind)) {
    case PresetKind::Full:
        range = {toIndex(ParamId::Input), toIndex(ParamId::EQOnOff)};
        return true;
    case PresetKind::EQ:
        range = {toIndex(ParamId::HSFreq), toIndex(ParamId::EQOnOff)};
        return true;
    case PresetKind::RenderTail:
        range = {toIndex(ParamId::TailDelay), toIndex(ParamId::ModFreq)};
        return true;
    }
    // range stays as it was for an unknown kind; writePresetRecords starts from 0 to -1, so its
    // loop then writes no records.
    return false;
}

bool writePresetStream(CPBinaryOutputStream& out, CPMemBinaryOutputStream& body, PresetHeader& header) {
    CPMemFile* bodyFile = body.memFile();
    const int bodyLength = bodyFile != nullptr ? bodyFile->size() : 0;
    header.totalSize = static_cast<uint32_t>(kPresetHeaderBytes + bodyLength);

    CPFileBase* file = out.file();
    if (file == nullptr || (!file->isOpen() && !file->open()))
        return false;
    if (out.writeBytes(kPresetMagic, 4) != 4)
        return false;
    // Swapping is off to match the 0 byte written next, which readPresetHeader takes as no swap.
    // The body bytes are copied as they are.
    out.setSwapBytes(false);
    if (out.writeBytes("\0", 1) != 1)
        return false;
    unsigned int words[kPresetHeaderWords];
    headerToWords(header, words);
    if (out.writeInts(words, kPresetHeaderWords) < kPresetHeaderWords)
        return false;
    if (bodyLength == 0)
        return true;
    return out.writeBytes(bodyFile->data(), bodyLength) == bodyLength;
}

bool readPresetHeader(CPBinaryInputStream& in, PresetHeader& header) {
    CPFileBase* file = in.file();
    if (file == nullptr || (!file->isOpen() && !file->open()))
        return false;
    char magic[4];
    if (in.readBytes(magic, 4) != 4 || std::memcmp(magic, kPresetMagic, 4) != 0)
        return false;
    unsigned char order = 0;
    if (in.readBytes(&order, 1) != 1)
        return false;
    in.setSwapBytes(order == 1);
    unsigned int words[kPresetHeaderWords];
    if (in.readInts(words, kPresetHeaderWords) < kPresetHeaderWords)
        return false;
    PresetHeader read;
    headerFromWords(read, words);

    // Signed, as positions and sizes of the file layer are.
    const int32_t totalSize = static_cast<int32_t>(read.totalSize);
    // Measured after the header, so it must hold the body alone. A stored total of 0x80000000 or
    // more turns negative above and is refused as too small.
    const int32_t left = file->size() - file->tell();
    if (totalSize < kPresetHeaderBytes || totalSize - kPresetHeaderBytes > left)
        return false;
    if (read.formatTag != kPresetFormatTag)
        return false;
    header = read;
    return true;
}

bool presetHeaderAccepts(const PresetHeader& header, PresetKind expected) {
    if (header.kind != static_cast<uint32_t>(expected))
        return false;
    // readPresetHeader made sure that totalSize is at least 84.
    const uint64_t recordBytes = static_cast<uint64_t>(header.recordCount) * kPresetRecordBytes;
    // Compared in 64 bits: with 8-byte records a count of 0x20000000 would wrap to 0 in 32 bits
    // and pass. Bytes beyond the records are allowed.
    return recordBytes <= static_cast<uint64_t>(header.totalSize) - kPresetHeaderBytes;
}

bool isGlobalParameter(int id) {
    return id == toIndex(ParamId::Input) || id == toIndex(ParamId::DryWet);
}

void writePresetRecords(CPMemBinaryOutputStream& body, PresetKind kind,
                        const std::function<float(int)>& valueOf, PresetHeader& header) {
    PresetRecordRange range{0, -1};
    presetRecordRange(static_cast<uint32_t>(kind), range);
    for (int id = range.first; id <= range.last; ++id) {
        body.write(id);
        body.write(valueOf(id));
    }
    header = PresetHeader();
    header.kind = static_cast<uint32_t>(kind);
    header.formatTag = kPresetFormatTag;
    // The count comes from the length of the whole body, so the body must be empty on entry.
    // totalSize is left to writePresetStream.
    const int length = body.memFile() != nullptr ? body.memFile()->size() : 0;
    header.recordCount = static_cast<uint32_t>(length / kPresetRecordBytes);
}

bool PresetBodyReader::readExact(void* data, int64_t bytes) {
    if (_exhausted)
        return false;
    CPFileBase* file = _in.file();
    if (file == nullptr || file->tell() + bytes > _end) {
        // Set for good, so a smaller read after a refused one cannot succeed and take bytes from
        // the middle of a value.
        _exhausted = true;
        return false;
    }
    if (bytes == 0)
        return true;
    if (_in.readBytes(data, static_cast<int>(bytes)) != bytes) {
        _exhausted = true;
        return false;
    }
    return true;
}

bool PresetBodyReader::readInt(int32_t& value) {
    unsigned char bytes[4];
    if (!readExact(bytes, 4))
        return false;
    // readBytes is used for the raw bytes, so the swap is done here: 00 00 00 05 becomes 05 00 00
    // 00. A failed read leaves value unchanged.
    if (_in.swapBytes())
        std::reverse(bytes, bytes + 4);
    std::memcpy(&value, bytes, 4);
    return true;
}

bool PresetBodyReader::readFloat(float& value) {
    unsigned char bytes[4];
    if (!readExact(bytes, 4))
        return false;
    if (_in.swapBytes())
        std::reverse(bytes, bytes + 4);
    std::memcpy(&value, bytes, 4);
    return true;
}

bool PresetBodyReader::readBool(bool& value) {
    unsigned char byte = 0;
    if (!readExact(&byte, 1))
        return false;
    value = byte != 0;
    return true;
}

bool PresetBodyReader::readString(std::string& text) {
    int32_t length = 0;
    if (!readInt(length))
        return false;
    // The length is unsigned in the stream; one that reaches past the data is refused whole.
    const int64_t bytes = static_cast<uint32_t>(length);
    CPFileBase* file = _in.file();
    if (file == nullptr || file->tell() + bytes > _end) {
        _exhausted = true;
        return false;
    }
    // Allocated only after the check against the end, so a stored length of -1, read as
    // 4294967295, is refused without asking for 4 GB. text changes only once the whole string is
    // read.
    std::string buffer(static_cast<size_t>(bytes), '\0');
    if (!readExact(bytes > 0 ? &buffer[0] : nullptr, bytes))
        return false;
    text.swap(buffer);
    return true;
}

PresetBodyReader presetBodyReader(CPBinaryInputStream& in, const PresetHeader& header) {
    // The stream must stand just past the header here; with 84 header bytes, a totalSize of 100
    // puts the end 16 bytes further on.
    const int64_t start = in.file() != nullptr ? in.file()->tell() : 0;
    return PresetBodyReader(in, start + static_cast<int64_t>(header.totalSize) - kPresetHeaderBytes);
}
