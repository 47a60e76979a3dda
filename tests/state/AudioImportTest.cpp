/*
 * Imports audio files into a ModelStore through libsndfile and checks result codes, lengths, rates
 * and samples. Most inputs are generated by the sox program; files that need exact bit patterns
 * are written byte by byte. A stereo file fills a pair of neighbouring slots starting at 0, 2 or
 * 4, and a refused file empties its pair without disturbing the others. Further tests cover when
 * analysis is repeated, where the library is searched for, the user messages and the splitting of
 * interleaved samples. Compile-time checks tie the local declaration of the library's record to
 * the real header.
 */
#include "AudioImport.h"
#include "ModelStore.h"
#include "ProductRegistry.h"
#include "StateTestSupport.h"

#include "CPDialogHook.h"
#include "CPRegistry.h"
#include "CPUtilities.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <filesystem>

namespace {

// Our declaration must match the real library's record and constant.
static_assert(sizeof(sndfile::SF_INFO) == sizeof(::SF_INFO), "SF_INFO size");
// Equal sizes would not reveal two swapped fields, so the offsets are compared as well. A mismatch
// would make the import read wrong values from a library that is loaded only at run time, where
// the compiler cannot notice.
static_assert(offsetof(sndfile::SF_INFO, frames) == offsetof(::SF_INFO, frames), "frames");
static_assert(offsetof(sndfile::SF_INFO, samplerate) == offsetof(::SF_INFO, samplerate), "samplerate");
static_assert(offsetof(sndfile::SF_INFO, channels) == offsetof(::SF_INFO, channels), "channels");
static_assert(offsetof(sndfile::SF_INFO, format) == offsetof(::SF_INFO, format), "format");
static_assert(offsetof(sndfile::SF_INFO, sections) == offsetof(::SF_INFO, sections), "sections");
static_assert(offsetof(sndfile::SF_INFO, seekable) == offsetof(::SF_INFO, seekable), "seekable");
static_assert(sizeof(sf_count_t) == sizeof(int64_t), "sf_count_t");
static_assert(sndfile::SFM_READ == ::SFM_READ, "SFM_READ");

// A sox-made sine file: rate, channels, length in frames, bits.
std::string soxSine(const TempDir& dir, const std::string& name, int rate, int channels, long frames,
                    int bits = 16) {
    // A sox failure is recorded with EXPECT, because ASSERT cannot be used in a function that
    // returns a value. The path is returned even then, and the caller's import fails in turn.
    const std::string path = dir.file(name);
    // The rate is given to the null input too, so that synth counts frames at the file's rate.
    EXPECT_TRUE(runProgram({"sox", "-r", std::to_string(rate), "-n", "-r", std::to_string(rate), "-c",
                     std::to_string(channels), "-b", std::to_string(bits), path, "synth",
                     std::to_string(frames) + "s", "sine", "440"}))
        << name;
    return path;
}

class AudioImport : public ::testing::Test {
protected:
    IsolatedRegistry registry; // no "Content Location": the library comes from the system
    TempDir dir;
};

TEST_F(AudioImport, LengthLimitAt120Milliseconds) {
    struct Case {
        const char* name;
        int rate;
        long frames;
        ImportResult result;
    };
    // The limit is inclusive and depends on the rate: 0.12 s is 5292 frames at 44.1 kHz and 5760
    // at 48 kHz. One frame less is refused.
    const Case cases[] = {
        {"5292 frames at 44.1 kHz", 44100, 5292, kImportOk},
        {"5291 frames at 44.1 kHz", 44100, 5291, kImportTooShort},
        {"5760 frames at 48 kHz", 48000, 5760, kImportOk},
        {"5759 frames at 48 kHz", 48000, 5759, kImportTooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = soxSine(dir, "limit.wav", c.rate, 2, c.frames);
        ModelStore store;
        ASSERT_EQ(store.importAudioFile(path.c_str(), 0), c.result);
        if (c.result == kImportOk) {
            EXPECT_EQ(store.channelCount(), 2);
            EXPECT_EQ(store.length(0), c.frames);
            EXPECT_EQ(store.length(1), c.frames);
            EXPECT_EQ(store.sampleRate(), c.rate);
            EXPECT_TRUE(store.needsAnalysis());
        } else {
            EXPECT_EQ(store.channelCount(), 0);
            // A refused file leaves the rate at which the other slots play.
            EXPECT_EQ(store.sampleRate(), 44100);
        }
    }
}

TEST_F(AudioImport, SixtySecondsAtMost) {
    // A file of 90 seconds is accepted but cut to the first 60: 60 * 44100 = 2646000 frames per
    // channel.
    const std::string path = soxSine(dir, "long.wav", 44100, 2, 90L * 44100);
    ModelStore store;
    ASSERT_EQ(store.importAudioFile(path.c_str(), 0), kImportOk);
    EXPECT_EQ(store.length(0), 2646000);
    EXPECT_EQ(store.length(1), 2646000);
}

TEST_F(AudioImport, FormatsReadTheSameSamples) {
    // A float WAV with known samples, converted by sox (without dither) into the other formats;
    // sox works on 32-bit integers inside, so even the float copy is exact only to about 2^-31.
    const int frames = 6000;
    // Frame f has its left sample at 2 * f and its right one at 2 * f + 1. Different noise seeds
    // for the sides would expose swapped channels.
    std::vector<float> interleaved(2 * frames);
    const std::vector<float> left = noiseBurst(frames, 21, 0.7f), right = noiseBurst(frames, 22, 0.7f);
    for (int f = 0; f < frames; ++f) {
        interleaved[2 * f] = left[f];
        interleaved[2 * f + 1] = right[f];
    }
    {
        // Four bytes per float in the machine's own byte order; a raw file has no header, so sox
        // is told the format on its command line.
        std::vector<uint8_t> raw(interleaved.size() * 4);
        std::memcpy(raw.data(), interleaved.data(), raw.size());
        writeAll(dir.file("in.raw"), raw);
    }
    ASSERT_TRUE(runProgram({"sox", "-t", "raw", "-r", "44100", "-e", "floating-point", "-b", "32", "-c", "2",
                     dir.file("in.raw"), dir.file("float.wav")}));
    struct Case {
        const char* name;
        // Output options for sox; empty means the file already exists and is imported as it is.
        std::vector<std::string> soxOutput;
        // One step of the target format, 2^-23 for 24 bits and 2^-15 for 16 bits, which leaves
        // room for rounding.
        float tolerance;
    };
    const Case cases[] = {
        {"float.wav", {}, 1e-7f},
        {"pcm24.wav", {"-b", "24"}, 1.0f / 8388608.0f},
        {"pcm16.aiff", {"-b", "16"}, 1.0f / 32768.0f},
        {"pcm24.aiff", {"-b", "24"}, 1.0f / 8388608.0f},
        {"pcm16.flac", {"-b", "16"}, 1.0f / 32768.0f},
        {"pcm24.flac", {"-b", "24"}, 1.0f / 8388608.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (!c.soxOutput.empty()) {
            // -D turns dither off; its added noise could push the error past one step. Options
            // placed after the input file apply to the output.
            std::vector<std::string> args = {"sox", "-D", dir.file("float.wav")};
            args.insert(args.end(), c.soxOutput.begin(), c.soxOutput.end());
            args.push_back(path);
            ASSERT_TRUE(runProgram(args));
        }
        ModelStore store;
        ASSERT_EQ(store.importAudioFile(path.c_str(), 2), kImportOk);
        // Channels are counted from slot 0 up to the first empty pair, so a pair in slots 2 and 3
        // alone counts as none.
        EXPECT_EQ(store.channelCount(), 0); // slot 0 is still empty
        ASSERT_NE(store.samples()[2], nullptr);
        ASSERT_EQ(store.length(2), frames);
        ASSERT_EQ(store.length(3), frames);
        // Largest deviation over both channels, so a single wrong sample is enough to fail the
        // case.
        float worst = 0.0f;
        for (int f = 0; f < frames; ++f) {
            worst = std::max(worst, std::fabs(store.samples()[2][f] - left[f]));
            worst = std::max(worst, std::fabs(store.samples()[3][f] - right[f]));
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST_F(AudioImport, RefusedFiles) {
    writeAll(dir.file("text.wav"), {'h', 'e', 'l', 'l', 'o', '\n'});
    struct Case {
        const char* name;
        std::string path;
        ImportResult result;
    };
    // The short mono file breaks two rules and shows that length is reported before the channel
    // count. The 800 Hz file lasts 2.5 s, so it is its rate and not its length that gets it
    // refused.
    const Case cases[] = {
        {"mono", soxSine(dir, "mono.wav", 44100, 1, 20000), kImportNotStereo},
        {"four channels", soxSine(dir, "quad.wav", 44100, 4, 20000), kImportNotStereo},
        {"short mono", soxSine(dir, "shortmono.wav", 44100, 1, 100), kImportTooShort},
        {"text file named .wav", dir.file("text.wav"), kImportCannotOpen},
        {"missing file", dir.file("missing.wav"), kImportCannotOpen},
        {"a folder", dir.path(), kImportCannotOpen},
        {"rate below 1 kHz", soxSine(dir, "slow.wav", 800, 2, 2000), kImportCannotOpen},
    };
    const std::string good = soxSine(dir, "good.wav", 44100, 2, 8000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStore store;
        // Slots 0 and 4 are filled first to show both effects of a refusal: the pair at 4 is
        // emptied, while the pair at 0 and the sample rate stay. The count is 2 because slot 2 is
        // empty.
        ASSERT_EQ(store.importAudioFile(good.c_str(), 0), kImportOk);
        ASSERT_EQ(store.importAudioFile(good.c_str(), 4), kImportOk);
        EXPECT_EQ(store.importAudioFile(c.path.c_str(), 4), c.result);
        EXPECT_EQ(store.samples()[4], nullptr);
        EXPECT_EQ(store.samples()[5], nullptr);
        EXPECT_EQ(store.channelCount(), 2);
        EXPECT_EQ(store.sampleRate(), 44100);
    }
}

// A 32-bit float stereo WAV written byte by byte, so that NaN and infinities reach the file as
// they are.
void writeFloatWav(const std::string& path, int rate, const std::vector<float>& interleaved) {
    std::vector<uint8_t> b;
    // Copies exactly four bytes, so a tag must have four characters; hence the trailing space in
    // "fmt ".
    auto text = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    // Low byte first, as WAV requires: 0x01020304 is written as 04 03 02 01.
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    // For 8000 stereo frames this is 4 * 16000 = 64000. The RIFF size adds the 36 bytes between
    // that field and the samples: 4 for "WAVE", 24 for the format chunk and 8 for the data chunk's
    // header.
    const uint32_t dataBytes = static_cast<uint32_t>(4 * interleaved.size());
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(3); // IEEE float
    u16(2);
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: a frame is two channels of four bytes, so 48000 Hz gives 384000. The 8
    // that follows is the frame size itself.
    u32(static_cast<uint32_t>(rate) * 8);
    u16(8);
    u16(32);
    text("data");
    u32(dataBytes);
    // Writes the bit pattern of each float, so no conversion can alter a NaN or an infinity.
    for (float v : interleaved)
        u32(floatBits(v));
    writeAll(path, b);
}

TEST_F(AudioImport, NonFiniteSamplesAreCorrupt) {
    const int frames = 8000;
    struct Case {
        const char* name;
        // Even positions are left and odd ones right: 2 * 4000 + 1 is the right sample of frame
        // 4000, and 2 * frames - 1 is the very last sample, which a scan stopping early would
        // miss.
        int index; // into the interleaved samples; -1 for none
        float value;
        ImportResult result;
    };
    const Case cases[] = {
        {"all finite", -1, 0.0f, kImportOk},
        {"NaN on the left", 2 * 100, std::nanf(""), kImportCorrupt},
        {"infinity on the right", 2 * 4000 + 1, INFINITY, kImportCorrupt},
        {"minus infinity in the last frame", 2 * frames - 1, -INFINITY, kImportCorrupt},
    };
    const std::string good = soxSine(dir, "good.wav", 44100, 2, 8000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> x = noiseBurst(2 * frames, 31, 0.5f);
        if (c.index >= 0)
            x[static_cast<size_t>(c.index)] = c.value;
        // The rate differs from the 44.1 kHz of the good file, so the store's rate shows whether
        // this import took effect.
        writeFloatWav(dir.file("float.wav"), 48000, x);
        ModelStore store;
        ASSERT_EQ(store.importAudioFile(good.c_str(), 0), kImportOk);
        EXPECT_EQ(store.importAudioFile(dir.file("float.wav").c_str(), 2), c.result);
        if (c.result == kImportOk) {
            ASSERT_EQ(store.length(2), frames);
            // Left sample of frame 100, found at 2 * 100 in the file. Equality is exact because
            // float data needs no rescaling.
            EXPECT_EQ(store.samples()[2][100], x[200]);
            EXPECT_EQ(store.sampleRate(), 48000);
        } else {
            EXPECT_EQ(store.samples()[2], nullptr);
            EXPECT_EQ(store.samples()[3], nullptr);
            EXPECT_EQ(store.sampleRate(), 44100); // the other slots still play at theirs
        }
        EXPECT_EQ(store.length(0), 8000);
    }
}

TEST_F(AudioImport, SlotsAndEmptyPath) {
    const std::string a = soxSine(dir, "a.wav", 44100, 2, 6000);
    const std::string b = soxSine(dir, "b.wav", 44100, 2, 7000);
    ModelStore store;
    ASSERT_EQ(store.importAudioFile(a.c_str(), 0), kImportOk);
    ASSERT_EQ(store.importAudioFile(a.c_str(), 4), kImportOk);
    // Filled last on purpose: only when the gap between the pairs at 0 and 4 is closed does the
    // count reach 6.
    ASSERT_EQ(store.importAudioFile(b.c_str(), 2), kImportOk);
    EXPECT_EQ(store.channelCount(), 6);
    EXPECT_EQ(store.length(0), 6000);
    EXPECT_EQ(store.length(2), 7000);
    EXPECT_EQ(store.length(5), 6000);
    EXPECT_EQ(store.minLength(), 6000);
    const float* before = store.samples()[0];
    // Odd slots are the second half of a pair, 6 lies past the last pair and -2 is even but
    // negative. None of them may change the count or replace the buffer of slot 0.
    for (int slot : {1, 3, 5, 6, -2}) {
        EXPECT_EQ(store.importAudioFile(b.c_str(), slot), kImportBadSlot) << slot;
        EXPECT_EQ(store.channelCount(), 6);
    }
    EXPECT_EQ(store.samples()[0], before);

    // Brings the store to an analysed state, so that the flag seen after the clearing below must
    // come from the clearing.
    store.analyseIfNeeded(true);
    EXPECT_FALSE(store.needsAnalysis());
    // An empty path clears the pair and counts as success; null does the same below. Slot 4 keeps
    // its samples, but the count drops to 2 because it stops at the gap.
    EXPECT_EQ(store.importAudioFile("", 2), kImportOk);
    EXPECT_EQ(store.samples()[2], nullptr);
    EXPECT_EQ(store.samples()[3], nullptr);
    EXPECT_TRUE(store.needsAnalysis());
    EXPECT_EQ(store.channelCount(), 2);
    EXPECT_EQ(store.importAudioFile(nullptr, 0), kImportOk);
    EXPECT_EQ(store.channelCount(), 0);
    EXPECT_NE(store.samples()[4], nullptr);
}

TEST_F(AudioImport, AnalysisRunsOnlyWhenNeeded) {
    const std::string path = soxSine(dir, "a.wav", 44100, 2, 9000);
    ModelStore store;
    ASSERT_EQ(store.importAudioFile(path.c_str(), 0), kImportOk);
    store.analyseIfNeeded(false);
    EXPECT_EQ(store.header().directSwitch, 0u);
    const int32_t onset = store.channelInfo(0).onset;
    EXPECT_EQ(store.channelInfo(0).directEnd, onset); // without the direct switch
    // Same switch again: nothing to do; the other switch analyses again.
    store.analyseIfNeeded(false);
    EXPECT_EQ(store.header().directSwitch, 0u);
    // No new file was imported; a changed switch alone is enough to repeat the analysis, and the
    // header records which setting was used.
    store.analyseIfNeeded(true);
    EXPECT_EQ(store.header().directSwitch, 1u);
    EXPECT_GT(store.channelInfo(0).gain, 0.0f);
}

TEST_F(AudioImport, LibraryCandidatesAndMissingLibrary) {
    registrySetString(registryKeyPath().c_str(), "Content Location", dir.path().c_str());
    const std::vector<std::string> candidates = sndfileLibraryCandidates();
    ASSERT_EQ(candidates.size(), 4u);
    // The order is the order of the search: the content folder from the registry, the plug-in's
    // own folder, then two bare names left to the system's loader. The module folder is joined
    // without a slash, so it must already end in one.
    EXPECT_EQ(candidates[0], dir.path() + "/bin/libsndfile.qkf");
    EXPECT_EQ(candidates[1], getPluginModuleFolder() + "libsndfile.qkf");
    EXPECT_EQ(candidates[2], "libsndfile.qkf");
    EXPECT_EQ(candidates[3], "libsndfile.so.1");

    // Start without a loaded library, so that the calls below depend on the paths they are given.
    sndfileUnloadLibrary();
    {
        CPScriptedDialogs dialogs;
        EXPECT_FALSE(sndfileLoadLibrary({dir.file("none.so")}));
        EXPECT_FALSE(sndfileLoadLibrary({dir.file("none.so")})); // tried and reported again
        ASSERT_EQ(dialogs.calls().size(), 2u);
        EXPECT_EQ(dialogs.calls()[0].box.title, "Audio import");
        EXPECT_EQ(dialogs.calls()[0].box.text,
                  "Cannot load the audio import library, please check installation!");
        EXPECT_EQ(dialogs.calls()[0].box.flags, 1);
    }
    // The content folder's link to the system library is found first.
    std::filesystem::create_directory(dir.file("bin"));
    // Only this one candidate is passed to the loader afterwards, so success cannot come from one
    // of the system names.
    std::filesystem::create_symlink(ONDEVAR_SNDFILE_LIBRARY, dir.file("bin/libsndfile.qkf"));
    EXPECT_TRUE(sndfileLoadLibrary({candidates[0]}));
    const std::string path = soxSine(dir, "a.wav", 44100, 2, 6000);
    ModelStore store;
    EXPECT_EQ(store.importAudioFile(path.c_str(), 0), kImportOk);
    sndfileUnloadLibrary();
    // Unloaded, the next import loads it again by the usual search.
    EXPECT_EQ(store.importAudioFile(path.c_str(), 2), kImportOk);
}

TEST(ImportMessages, TextsForTheResults) {
    EXPECT_EQ(importMessageTitle(), "Ondevar: IR import");
    // The leading space lets the text follow a file name directly.
    EXPECT_STREQ(importResultMessage(kImportCannotOpen), " is not a valid audio file.");
    EXPECT_STREQ(importResultMessage(kImportNotStereo), " is not a stereo file.");
    EXPECT_STREQ(importResultMessage(kImportCorrupt), " is a corrupt audio file.");
    EXPECT_STREQ(importResultMessage(kImportTooShort),
                 " is too short.\nThe impulse response must have be longer than 120 ms");
    // Success and a bad slot have no text for the user, so a caller must check for null before
    // using the result.
    EXPECT_EQ(importResultMessage(kImportOk), nullptr);
    EXPECT_EQ(importResultMessage(kImportBadSlot), nullptr);
}

TEST(Deinterleave, ChannelsInOrder) {
    const float interleaved[] = {1, 2, 3, 4, 5, 6};
    float a[5] = {}, b[5] = {}, c[5] = {};
    float* three[] = {a, b, c};
    // Three channels of two frames, written from position 1 on. The result is the next free
    // position, 1 + 2 = 3, and a[0] before the start stays untouched.
    EXPECT_EQ(deinterleave(interleaved, 3, 2, 1, three), 3);
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(c[2], 6);
    EXPECT_EQ(a[0], 0);
    float* two[] = {a, b};
    // The same data read as two channels of three frames: a receives 1, 3, 5 and b receives 2, 4,
    // 6.
    EXPECT_EQ(deinterleave(interleaved, 2, 3, 0, two), 3);
    EXPECT_EQ(a[2], 5);
    EXPECT_EQ(b[2], 6);
}

} // namespace
