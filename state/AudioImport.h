// Audio import through libsndfile, which is loaded at run time on the first import: our own
// declaration of the three functions used and of the record sf_open fills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sndfile {

// libsndfile's SF_INFO (sf_count_t is 64-bit).
struct SF_INFO {
    int64_t frames;
    int32_t samplerate;
    int32_t channels;
    int32_t format;
    int32_t sections;
    int32_t seekable;
};

constexpr int SFM_READ = 0x10;

using OpenFunction = void* (*)(const char* path, int mode, SF_INFO* info);
using ReadFloatFramesFunction = int64_t (*)(void* handle, float* buffer, int64_t frames);
using CloseFunction = int (*)(void* handle);

} // namespace sndfile

// The files tried in order: the content folder's "bin/libsndfile.qkf", "libsndfile.qkf" in the
// plug-in module's folder, the bare "libsndfile.qkf", then the system's "libsndfile.so.1".
std::vector<std::string> sndfileLibraryCandidates();
// Loads the first candidate that loads and looks the three functions up once. When none loads,
// shows "Cannot load the audio import library, please check installation!" and returns false
// (nothing is remembered: the next call tries again). True when a library is loaded.
bool sndfileLoadLibrary(const std::vector<std::string>& candidates);
// Unloads the library and forgets the functions (the module's unload does this too).
void sndfileUnloadLibrary();

// Loads the library on first use and calls sf_open; null when the library or the function is
// missing or the file cannot be opened.
void* sndfileOpen(const char* path, int mode, sndfile::SF_INFO* info);
// sf_readf_float; 0 when the function is missing.
int64_t sndfileReadFrames(void* handle, float* buffer, int64_t frames);
// sf_close when the function is there.
void sndfileClose(void* handle);

// channelBuffers[c][f] = the next interleaved value for f = firstFrame .. firstFrame + frames - 1
// and each channel c in order; returns firstFrame + frames.
int deinterleave(const float* interleaved, int channels, int frames, int firstFrame, float** channelBuffers);

// The text the effect shows after the file's path for a refused import (null for the results
// that show nothing), and the title of that message box ("<product>: IR import").
const char* importResultMessage(int result);
std::string importMessageTitle();

// The shortest accepted file, the longest part read, in seconds.
constexpr double kImportMinSeconds = 0.12;
constexpr double kImportMaxSeconds = 60.0;
