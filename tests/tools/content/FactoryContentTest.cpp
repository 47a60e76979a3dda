/*
 * Runs the content tool as a separate process and checks what it leaves on disk. One test writes
 * the content folder twice, compares the two trees byte for byte, then loads the models back
 * through ModelStore and measures their samples. The measurements use no stored reference audio:
 * records are compared with a fresh analysis, and decay, level and correlation with fixed
 * tolerances. A last test loads the models from the build's staging folder and is skipped when
 * that folder has not been filled.
 */
#include "AudioImport.h"
#include "ImpulseAnalysis.h"
#include "ModelStore.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts args[0] with the parent's environment and waits for it to end. posix_spawn does no PATH
// search, so args[0] has to be a usable path. The result is the exit code, or -1 when the program
// could not be started or was ended by a signal, so -1 never matches an expected code.
int runTool(const std::vector<std::string>& args) {
    // Holds pointers into the strings of args, which outlive the call; nothing is copied.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument array has to end with a null pointer, which is how its length is known.
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The factory models with the mid-band decay time each is made with.
struct ExpectedModel {
    const char* path;
    // In seconds, as compared with the result of decayTime.
    double rt60;
};
const ExpectedModel kModels[] = {
    {"Models/Booth.hdir", 0.22},           {"Models/Studio Small.hdir", 0.45},
    {"Models/Drum Room.hdir", 0.70},       {"Models/Tiled Room.hdir", 0.95},
    {"Models/Club Stage.hdir", 1.20},      {"Models/Studio Large.hdir", 1.40},
    {"Models/Scoring Stage.hdir", 2.00},   {"Models/Halls/Concert Hall.hdir", 2.60},
    {"Models/Churches/Church.hdir", 4.50},
};

// Decay time from the backward-integrated energy between -5 and -35 dB, doubled.
double decayTime(const float* x, int n, int from, int sampleRate) {
    // One entry more than there are samples: remaining[n] stays 0, so the backward sum needs no
    // special case for the last sample.
    std::vector<double> remaining(static_cast<size_t>(n) + 1, 0.0);
    for (int k = n - 1; k >= 0; --k)
        remaining[k] = remaining[k + 1] + double(x[k]) * x[k];
    // Stays -1 until the level has first dropped below -5 dB relative to the energy left at from.
    int t5 = -1;
    for (int k = from; k < n; ++k) {
        // remaining never rises with k, so one forward pass finds both crossings. For a silent
        // range this is 0 / 0, both comparisons with NaN are false, and the result is -1.
        const double db = 10.0 * std::log10(remaining[k] / remaining[from]);
        if (t5 < 0 && db < -5.0)
            t5 = k;
        // From -5 to -35 dB is 30 dB, half of the 60 dB wanted, hence the factor 2. With a decay
        // of 1.2 s at 44100 Hz the span is 26460 samples, and 2 * 26460 / 44100 gives 1.2.
        if (db < -35.0)
            return 2.0 * (k - t5) / sampleRate;
    }
    // The level never fell by 35 dB. A negative time lies outside the tolerance of any expected
    // decay, so the caller's check fails.
    return -1.0;
}

std::vector<std::string> listFiles(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // is_regular_file follows links, so the link in bin would be listed without the second
        // test. One run is given a library and the other is not, and their lists have to be equal.
        if (entry.is_regular_file() && !entry.is_symlink())
            files.push_back(fs::relative(entry.path(), root).string());
    }
    // Directory iteration has no specified order, so the lists are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    return files;
}

// An ASSERT here leaves just this function, so the caller's loop still goes on to the next model.
void expectFactoryModel(const std::string& path, double rt60) {
    SCOPED_TRACE(path);
    ModelStore store;
    ASSERT_TRUE(store.load(path.c_str()));
    EXPECT_TRUE(modelTableIsScrambled(store.fileTable()));
    // Has to hold before the loop and the correlation below, which index channels 0 to 3.
    ASSERT_EQ(store.channelCount(), 4);
    EXPECT_EQ(store.sampleRate(), 44100);
    EXPECT_EQ(store.header().channelCount, 4u);
    EXPECT_EQ(store.header().minLength, static_cast<uint32_t>(store.minLength()));
    EXPECT_EQ(store.header().directSwitch, 1u);
    EXPECT_EQ(store.header().removeSilence, 1u);
    EXPECT_EQ(store.header().importGain, 0.5f);
    EXPECT_GE(store.header().crossover, 0.0f);
    EXPECT_LE(store.header().crossover, 1.0f);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const int n = store.length(c);
        EXPECT_EQ(n, store.minLength());
        const ModelChannelInfo& r = store.channelInfo(c);
        EXPECT_EQ(r.channel, c);
        // The records are what the analysis gives for these samples, and they are usable.
        ModelChannelInfo fresh{};
        // Runs the analysis again on the loaded samples. The same input has to give the same
        // result, which is why even the float fields are compared exactly.
        analyseModelChannel(store.samples()[c], n, 44100, true, fresh);
        EXPECT_EQ(r.onset, fresh.onset);
        EXPECT_EQ(r.peakIndex, fresh.peakIndex);
        EXPECT_EQ(r.directEnd, fresh.directEnd);
        EXPECT_EQ(r.directEndCopy1, fresh.directEnd);
        EXPECT_EQ(r.peak, fresh.peak);
        EXPECT_EQ(r.tailPeak, fresh.tailPeak);
        EXPECT_EQ(r.gain, fresh.gain);
        // Together these four checks demand 0 <= onset <= peakIndex < directEnd < n, so at least
        // one sample is left for the tail measurements below.
        EXPECT_GE(r.onset, 0);
        EXPECT_LE(r.onset, r.peakIndex);
        EXPECT_LT(r.peakIndex, r.directEnd);
        EXPECT_LT(r.directEnd, n);
        EXPECT_GT(r.peak, 0.0f);
        EXPECT_GT(r.tailPeak, 0.0f);
        EXPECT_TRUE(std::isfinite(r.gain));
        EXPECT_GT(r.gain, 0.0f);
        float peak = 0.0f;
        for (int k = 0; k < n; ++k)
            peak = std::max(peak, std::fabs(store.samples()[c][k]));
        EXPECT_LE(peak, 0.9f);
        // Measured from the end of the direct part, with 20 % allowed either way: a model listed
        // with 2.00 s passes between 1.6 and 2.4 s.
        EXPECT_NEAR(decayTime(store.samples()[c], n, r.directEnd, 44100), rt60, 0.2 * rt60);
        // Played at the model's gain, a unit-level input gives a wet level within a few dB of it.
        double energy = 0.0;
        for (int k = r.directEnd; k < n; ++k)
            energy += double(store.samples()[c][k]) * store.samples()[c][k];
        // The root of the summed squares is the gain the tail gives to uncorrelated input. With a
        // root of 2 and a gain of 0.5 the product is 1, which is 0 dB.
        const double wetDb = 20.0 * std::log10(r.gain * std::sqrt(energy));
        EXPECT_GT(wetDb, -6.0);
        EXPECT_LT(wetDb, 6.0);
    }
    // The four paths are decorrelated: the crossed paths differ from the direct ones.
    const float* ll = store.samples()[0];
    const float* rr = store.samples()[3];
    double cross = 0.0, a = 0.0, b = 0.0;
    // Compares the tails of channels 0 and 3. Starting at channel 0's direct end keeps the direct
    // part out, and minLength bounds the index for both channels.
    for (int k = store.channelInfo(0).directEnd; k < store.minLength(); ++k) {
        cross += double(ll[k]) * rr[k];
        a += double(ll[k]) * ll[k];
        b += double(rr[k]) * rr[k];
    }
    // Normalised correlation: 1 or -1 for tails equal up to a factor, near 0 for unrelated ones.
    // Dividing by the energies makes the limit independent of level.
    EXPECT_LT(std::fabs(cross / std::sqrt(a * b)), 0.2);
}

// The factory presets: Full presets, one EQ and one tail preset.
const char* const kPresets[] = {"Presets/Large Studio.fxp",
                                "Presets/Drum Room.fxp",
                                "Presets/Concert Hall.fxp",
                                "Presets/Church.fxp",
                                "EQ/Warm.eq",
                                "Tail/Long Tail.rt"};

// Asking for help succeeds with 0, while a missing or unknown option ends with 2.
TEST(FactoryContent, HelpAndUsage) {
    EXPECT_EQ(runTool({ONDEVAR_CONTENT_TOOL, "--help"}), 0);
    EXPECT_EQ(runTool({ONDEVAR_CONTENT_TOOL}), 2);
    EXPECT_EQ(runTool({ONDEVAR_CONTENT_TOOL, "--bogus"}), 2);
}

TEST(FactoryContent, WritesTheContentFolderDeterministically) {
    TempDir first, second;
    // Resolved to the real path, because the target of the link is later compared with it.
    const std::string library = fs::canonical(ONDEVAR_SNDFILE_FOR_TEST).string();
    ASSERT_EQ(runTool({ONDEVAR_CONTENT_TOOL, "--output", first.path(), "--sndfile", library}), 0);
    ASSERT_EQ(runTool({ONDEVAR_CONTENT_TOOL, "--output", second.path() + "/Contents"}), 0);
    for (const char* folder : {"Models", "user", "Presets", "EQ", "Tail", "bin"})
        EXPECT_TRUE(fs::is_directory(first.file(folder))) << folder;
    EXPECT_TRUE(fs::is_empty(first.file("user")));
    for (const char* preset : kPresets)
        EXPECT_TRUE(fs::is_regular_file(first.file(preset))) << preset;
    EXPECT_TRUE(fs::is_regular_file(first.file("Models/Studio Large.hdir")));

    // Same bytes on every run.
    const std::vector<std::string> files = listFiles(first.path());
    ASSERT_EQ(files, listFiles(second.path() + "/Contents"));
    // The exact count, 9 models and 6 presets, also catches stray files that both runs would write
    // alike.
    ASSERT_EQ(files.size(), std::size(kModels) + std::size(kPresets));
    for (const std::string& f : files)
        EXPECT_EQ(readAll(first.file(f)), readAll(second.path() + "/Contents/" + f)) << f;
    // Running again over existing content changes nothing and keeps the link.
    ASSERT_EQ(runTool({ONDEVAR_CONTENT_TOOL, "--output", first.path(), "--sndfile", library}), 0);
    EXPECT_EQ(readAll(first.file("Models/Booth.hdir")),
              readAll(second.path() + "/Contents/Models/Booth.hdir"));

    // The link reaches the system library, which the import can load from there.
    ASSERT_TRUE(fs::is_symlink(first.file("bin/libsndfile.qkf")));
    EXPECT_EQ(fs::read_symlink(first.file("bin/libsndfile.qkf")), fs::path(library));
    // Unloads first, so the load that follows does not rest on a library loaded earlier.
    sndfileUnloadLibrary();
    EXPECT_TRUE(sndfileLoadLibrary({first.file("bin/libsndfile.qkf")}));
    sndfileUnloadLibrary();

    for (const ExpectedModel& m : kModels)
        expectFactoryModel(first.file(m.path), m.rt60);
}

// The content staged by the build holds the same models.
TEST(FactoryContent, StagedContentLoads) {
    const std::string staged = std::string(ONDEVAR_STAGE_DIR) + "/Contents/";
    // One model stands for the whole staged folder: without it the test is skipped, with it a
    // missing model is a failure.
    if (!fs::exists(staged + "Models/Studio Large.hdir"))
        GTEST_SKIP() << "no staged content in " << staged;
    for (const ExpectedModel& m : kModels) {
        ModelStore store;
        EXPECT_TRUE(store.load((staged + m.path).c_str())) << m.path;
        EXPECT_TRUE(modelTableIsScrambled(store.fileTable())) << m.path;
        EXPECT_EQ(store.channelCount(), 4) << m.path;
    }
}

} // namespace
