/*
 * Imports a stereo impulse response from an audio file into a pair of neighbouring model slots,
 * using libsndfile loaded at run time. importAudioFile empties the pair, opens the file through
 * sndfileOpen, checks its header, then reads, splits and stores the samples. The wrappers share
 * one process-wide holder of the library and its function pointers, and there is no locking around
 * it here. Once a file is open, each way out of the import closes its handle.
 */
#include "AudioImport.h"

#include "ModelStore.h"
#include "ProductRegistry.h"

#include "CPDialogs.h"
#include "CPFileInfo.h"
#include "CPLibrary.h"
#include "CPUtilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

namespace {

// The process-wide holder: the library stays loaded until the module is unloaded.
struct SndfileLibrary {
    CPLibrary library;
    sndfile::OpenFunction open = nullptr;
    sndfile::ReadFloatFramesFunction readFloatFrames = nullptr;
    sndfile::CloseFunction close = nullptr;

    ~SndfileLibrary() { unload(); }

    // The pointers lead into the library's code, so they are cleared together with it; the
    // wrappers test them for null and would otherwise call into unmapped memory.
    void unload() {
        library.unload();
        open = nullptr;
        readFloatFrames = nullptr;
        close = nullptr;
    }
};

SndfileLibrary sndfileLibrary;

constexpr char kLibraryFileName[] = "libsndfile.qkf";
constexpr char kSystemLibraryName[] = "libsndfile.so.1";

// The cast is unchecked: Function must match the C signature of the symbol that is named.
template <typename Function> Function lookUp(const char* name) {
    return reinterpret_cast<Function>(sndfileLibrary.library.symbol(name));
}

} // namespace

std::vector<std::string> sndfileLibraryCandidates() {
    std::vector<std::string> candidates;
    candidates.push_back(contentFolder() + kSndfileContentPath);
    std::string modulePath;
    getPluginModulePath(modulePath);
    // Without a known module path there is no folder to look in, so this candidate is left out.
    if (!modulePath.empty()) {
        CPFileInfo module(modulePath);
        module.setName(kLibraryFileName);
        candidates.push_back(module.nativePath());
    }
    candidates.push_back(kLibraryFileName);
    // Comes last, so a copy supplied with the product is preferred to the system's.
    candidates.push_back(kSystemLibraryName);
    return candidates;
}

// Success means only that a library is loaded. A symbol that was not found does not make this
// fail; the wrappers test their own pointer on each call.
bool sndfileLoadLibrary(const std::vector<std::string>& candidates) {
    if (sndfileLibrary.library.isLoaded())
        return true;
    for (const std::string& candidate : candidates) {
        if (sndfileLibrary.library.load(candidate.c_str()))
            break;
    }
    if (!sndfileLibrary.library.isLoaded()) {
        messageBox("Audio import", "Cannot load the audio import library, please check installation!",
                   kButtonOK);
        return false;
    }
    sndfileLibrary.open = lookUp<sndfile::OpenFunction>("sf_open");
    sndfileLibrary.readFloatFrames = lookUp<sndfile::ReadFloatFramesFunction>("sf_readf_float");
    sndfileLibrary.close = lookUp<sndfile::CloseFunction>("sf_close");
    return true;
}

void sndfileUnloadLibrary() {
    sndfileLibrary.unload();
}

void* sndfileOpen(const char* path, int mode, sndfile::SF_INFO* info) {
    // The load test comes first so that the candidate list is built only when it is needed. After
    // sndfileUnloadLibrary the next open loads the library again.
    if (!sndfileLibrary.library.isLoaded() && !sndfileLoadLibrary(sndfileLibraryCandidates()))
        return nullptr;
    if (sndfileLibrary.open == nullptr)
        return nullptr;
    return sndfileLibrary.open(path, mode, info);
}

int64_t sndfileReadFrames(void* handle, float* buffer, int64_t frames) {
    // Reporting 0 frames makes importAudioFile see a short read and refuse the file as corrupt.
    if (sndfileLibrary.readFloatFrames == nullptr)
        return 0;
    return sndfileLibrary.readFloatFrames(handle, buffer, frames);
}

void sndfileClose(void* handle) {
    if (sndfileLibrary.close != nullptr)
        sndfileLibrary.close(handle);
}

// The texts begin with a space because they are appended to the path. kImportOk and kImportBadSlot
// end in the default case and give null.
const char* importResultMessage(int result) {
    switch (result) {
    case kImportCannotOpen:
        return " is not a valid audio file.";
    case kImportNotStereo:
        return " is not a stereo file.";
    case kImportCorrupt:
        return " is a corrupt audio file.";
    case kImportTooShort:
        return " is too short.\nThe impulse response must have be longer than 120 ms";
    default:
        return nullptr;
    }
}

std::string importMessageTitle() {
    return std::string(productName) + ": IR import";
}

// With two channels, two frames and firstFrame 0, the values a b c d become a c in buffer 0 and b
// d in buffer 1. The destination index is absolute, so the returned value can serve as firstFrame
// for a following block.
int deinterleave(const float* interleaved, int channels, int frames, int firstFrame, float** channelBuffers) {
    for (int f = firstFrame; f < firstFrame + frames; ++f) {
        for (int c = 0; c < channels; ++c)
            channelBuffers[c][f] = *interleaved++;
    }
    return firstFrame + frames;
}

// slot names the left channel of a pair and slot + 1 the right one, so only 0, 2 and 4 are
// accepted.
ImportResult ModelStore::importAudioFile(const char* path, int slot) {
    if (slot != 0 && slot != 2 && slot != 4)
        return kImportBadSlot;
    // The pair is emptied before the file is looked at, so a refused file leaves it empty rather
    // than holding the old response. An empty path thereby serves as a way to clear the pair and
    // counts as success.
    setSlot(slot, nullptr);
    setSlot(slot + 1, nullptr);
    _needsAnalysis = true;
    if (path == nullptr || path[0] == '\0')
        return kImportOk;

    // libsndfile expects the format field to be 0 when a file is opened for reading, hence the
    // zeroed record.
    sndfile::SF_INFO info{};
    void* handle = sndfileOpen(path, sndfile::SFM_READ, &info);
    if (handle == nullptr)
        return kImportCannotOpen;

    // A rate outside the range that model files accept cannot be analysed or played back sanely.
    if (info.samplerate < static_cast<int32_t>(kModelMinSampleRate) ||
        info.samplerate > static_cast<int32_t>(kModelMaxSampleRate)) {
        sndfileClose(handle);
        return kImportCannotOpen;
    }

    ImportResult result = kImportOk;
    if (info.channels != 2)
        result = kImportNotStereo;
    // Tested after the channel count and overrides it: a mono file that is also too short is
    // reported as too short. At 48000 Hz the minimum is about 5760 frames.
    if (static_cast<double>(info.frames) < kImportMinSeconds * info.samplerate)
        result = kImportTooShort;
    if (result != kImportOk) {
        sndfileClose(handle);
        return result;
    }

    // Lengths are 32-bit: a file that would need more frames is treated as corrupt.
    const int64_t n =
        std::min<int64_t>(info.frames, static_cast<int64_t>(kImportMaxSeconds * info.samplerate));
    // Only the first 60 seconds are read, which is 2880000 frames at 48000 Hz. The limit of half
    // INT_MAX leaves room for two values per frame in an int.
    if (n < 0 || n > INT_MAX / 2) {
        sndfileClose(handle);
        return kImportCorrupt;
    }
    const int frames = static_cast<int>(n);
    // The non-throwing form yields null when memory runs out, so the function still reaches
    // sndfileClose instead of leaving through an exception.
    std::unique_ptr<float[]> interleaved(new (std::nothrow) float[static_cast<size_t>(frames) * 2]);
    std::unique_ptr<float[]> left, right;
    if (interleaved) {
        left.reset(new (std::nothrow) float[static_cast<size_t>(frames)]);
        right.reset(new (std::nothrow) float[static_cast<size_t>(frames)]);
    }
    // A NaN or an infinity in the file would make the analysis and the output NaN: such a file
    // is refused as corrupt.
    if (!interleaved || !left || !right || sndfileReadFrames(handle, interleaved.get(), n) != n ||
        !std::all_of(interleaved.get(), interleaved.get() + 2 * static_cast<size_t>(frames),
                     [](float v) { return std::isfinite(v); })) {
        // Failed allocation, a short read and a non-finite sample all end here, with both slots
        // still empty.
        result = kImportCorrupt;
    } else {
        float* buffers[2] = {left.get(), right.get()};
        deinterleave(interleaved.get(), 2, frames, 0, buffers);
        // setSlot takes over the buffers, so the split through the raw pointers has to be finished
        // by now.
        setSlot(slot, std::move(left));
        setSlot(slot + 1, std::move(right));
        _length[slot] = frames;
        _length[slot + 1] = frames;
        // Only an accepted file sets the rate, so a refused one leaves the other slots playing
        // at theirs.
        _header.sampleRate = static_cast<uint32_t>(info.samplerate);
    }
    sndfileClose(handle);
    return result;
}
