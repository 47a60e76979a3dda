// The model file writer shared by the model store and the content tool.
#pragma once

#include "ModelFormat.h"

#include <cstdint>
#include <string>

// Everything a model file holds. Channels 0 .. channelCount - 1 are written, each with its
// record and its samples.
struct ModelFileContent {
    const uint32_t* fileTable = nullptr; // 16 words; the scramble flag decides the scramble
    const ModelHeader* header = nullptr;
    const ModelChannelInfo* channelInfo = nullptr;
    const float* const* samples = nullptr;
    const int32_t* lengths = nullptr;
    int channelCount = 0;
};

// Writes the magic, the byte-order byte 0, the table and the chunks (Header, one ChannelInfo per
// channel, one Samples per channel) as given; every chunk word is scrambled when the table's
// flag is set. The file is written under a temporary name in the same folder, forced to the disk,
// closed and only then renamed over path, so a failed save leaves an existing file as it was and
// removes the temporary one. False on any failure (a failed sync or close included).
bool writeModelFile(const std::string& path, const ModelFileContent& content);
