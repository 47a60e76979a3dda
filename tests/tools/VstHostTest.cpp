// The host tool against the probe module, the built Ondevar.so and, when installed, a Debian
// VST 2 module; audio files are made by sox and read back with libsndfile.
#include "CPDialogHook.h"
#include "ParamTables.h"
#include "ProductRegistry.h"
#include "ReverbEffect.h"
#include "RunTool.h"
#include "VstHost.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace vst;

namespace {

// Checks the host in two ways: through a VstHost object inside the test process, and by running
// the command-line tool and examining its exit status, printed text and output files. The fixture
// gives each test a temporary folder that is also the config home, which child processes inherit,
// so the tool and effects made in the test read the same settings. The end-to-end tests build on
// it: they write settings, have an effect in this process produce a chunk, and let the tool render
// a click with it. Comparing such renders shows which latency, mode or model was really in use.
const std::string kProbe = ONDEVAR_PROBE_MODULE;
const std::string kHostTool = ONDEVAR_HOST_TOOL;
const std::string kOndevar = std::string(ONDEVAR_STAGE_DIR) + "/Ondevar.so";
const std::string kDragonfly = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

struct Audio {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    // Counts sample frames, not floats, and gives 0 for a default-constructed Audio instead of
    // dividing by zero.
    long long frames() const { return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0; }
};

bool readAudio(const std::string& path, Audio& audio) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return false;
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    // The buffer holds all channels interleaved, while libsndfile counts in frames, so the size is
    // frames times channels. A short read makes the function return false.
    audio.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(f, audio.samples.data(), info.frames);
    sf_close(f);
    return got == info.frames;
}

class VstHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, which is why this is a local array and not a string
        // literal.
        char pattern[] = "/tmp/ondevar-host-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Must come before the tool is run or an effect is made, as both take their config home
        // from this variable.
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A stereo file of clicks and a noise burst, made by sox.
    std::string makeInput(const std::string& name, int rate, int channels, double seconds) {
        const std::string path = dir + "/" + name;
        std::ostringstream cmd;
        // sox writes 16-bit white noise at a fifth of full level, with as many channels as asked
        // for; 22050 Hz for 0.1 s gives 2205 frames. A failure is reported with EXPECT, because
        // ASSERT cannot be used in a function that returns a value.
        cmd << "sox -n -r " << rate << " -c " << channels << " -b 16 " << quote(path) << " synth " << seconds
            << " whitenoise vol 0.2";
        EXPECT_EQ(run(cmd.str()).status, 0) << cmd.str();
        return path;
    }
    std::string dir;
};

TEST_F(VstHostTest, AnswersTheProbesCallbacks) {
    VstHost host;
    std::string error;
    ASSERT_TRUE(host.load(kProbe, error)) << error;
    AEffect* e = host.effect();
    // The probe makes these calls from its entry point and constructor, so they are already
    // recorded when load returns.
    EXPECT_EQ(host.calls.versionQueries, 1);
    EXPECT_EQ(host.calls.canDoQueries, (std::vector<std::string>{"supplyIdle", "fly"}));
    // The probe packs both answers into parameter 3 as supplyIdle * 10 + fly, so 1 and 0 read as
    // 10.
    EXPECT_EQ(e->getParameter(e, 3), 10.0f); // supplyIdle yes, "fly" no
    EXPECT_EQ(host.calls.needIdle, 1);
    EXPECT_EQ(host.calls.ioChanged, 1);
    EXPECT_EQ(e->initialDelay, 123);
    EXPECT_EQ(host.calls.sizeWindowWidth, 300);
    EXPECT_EQ(host.calls.sizeWindowHeight, 200);

    // Setting parameter 0 makes the probe edit parameter 1 at half the value. The host should see
    // one begin, one automation of 0.25 and one end, all for index 1.
    e->setParameter(e, 0, 0.5f);
    EXPECT_EQ(host.calls.beginEdits, std::vector<int>{1});
    EXPECT_EQ(host.calls.endEdits, std::vector<int>{1});
    ASSERT_EQ(host.calls.automates.size(), 1u);
    EXPECT_EQ(host.calls.automates[0], std::make_pair(1, 0.25f));
    EXPECT_EQ(host.findParam("Follower"), 1);
    EXPECT_EQ(host.findParam("nothing"), -1);

    // The rate and the largest block are set before processing starts; the probe asks the host for
    // both in each block and reports them.
    host.configure(96000.0, 64);
    host.start();
    std::vector<float> l(64, 0.5f), r(64, 0.5f), ol(64), orr(64);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    host.process(in, out, 64);
    // The second block overwrites the probe's report, so the checks below describe this one. It is
    // shorter than the configured 64, which tells the block size (64) apart from the actual length
    // (32).
    host.process(in, out, 32);
    EXPECT_EQ(orr[0], kVstProcessLevelRealtime);
    EXPECT_EQ(orr[1], 64.0f); // the transport advanced by the first block
    EXPECT_EQ(orr[2], 96000.0f);
    EXPECT_EQ(orr[3], 64.0f);
    EXPECT_EQ(orr[4], 96000.0f);
    EXPECT_EQ(orr[5], 32.0f);
    EXPECT_EQ(ol[10], 0.5f);
    host.idle();
    // Parameter 2 counts the probe's fxIdle calls. It is 1 after a single idle, so the two
    // processed blocks caused none.
    EXPECT_EQ(e->getParameter(e, 2), 1.0f);
    host.stop();
}

TEST_F(VstHostTest, RenderThroughTheProbe) {
    const std::string in = makeInput("in.wav", 22050, 1, 0.1);
    const std::string out = dir + "/out.wav";
    // The rate differs from the file's 22050 Hz on purpose. It changes what the effect is told and
    // the tail length, but the samples are not resampled: 2205 input frames plus 1600 of tail give
    // 3805.
    const RunResult r = run(quote(kHostTool) + " render " + quote(kProbe) + " " + quote(in) + " " +
                            quote(out) + " --block 77 --tail 0.05 --idle 2 --rate 32000");
    ASSERT_EQ(r.status, 0) << r.output;
    Audio input, output;
    ASSERT_TRUE(readAudio(in, input));
    ASSERT_TRUE(readAudio(out, output));
    EXPECT_EQ(output.rate, 32000);
    EXPECT_EQ(output.channels, 2);
    EXPECT_EQ(output.frames(), input.frames() + 1600); // 0.05 s of tail at 32000 Hz
    // Left is the input, block by block; right reports on each block.
    for (long long i = 0; i < input.frames(); ++i)
        ASSERT_EQ(output.samples[static_cast<size_t>(i) * 2], input.samples[static_cast<size_t>(i)]) << i;
    // Rounds up to count the last, partial block: 3805 frames make 49 full blocks of 77 and one of
    // 32, so 50.
    const long long blocks = (output.frames() + 76) / 77;
    for (long long b = 0; b < blocks; ++b) {
        // Index of the right sample in the block's first frame. Block 1 starts at 77 * 2 + 1 =
        // 155, and each further report value lies 2 floats on.
        const size_t first = static_cast<size_t>(b * 77) * 2 + 1;
        EXPECT_EQ(output.samples[first + 2 * 1], static_cast<float>(b * 77)) << "transport of block " << b;
        EXPECT_EQ(output.samples[first + 2 * 2], 32000.0f);
        EXPECT_EQ(output.samples[first + 2 * 3], 77.0f);
    }
    // Without --rate the file's own rate is used. The output file is written again, and its first
    // right sample now holds the offline process level.
    const RunResult offline = run(quote(kHostTool) + " render " + quote(kProbe) + " " + quote(in) + " " +
                                  quote(out) + " --offline");
    ASSERT_EQ(offline.status, 0) << offline.output;
    ASSERT_TRUE(readAudio(out, output));
    EXPECT_EQ(output.rate, 22050);
    EXPECT_EQ(output.samples[1], static_cast<float>(kVstProcessLevelOffline));
}

TEST_F(VstHostTest, InfoListsTheEffectsParameters) {
    const RunResult r = run(quote(kHostTool) + " info " + quote(kOndevar));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("effect name:    Ondevar\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("vendor:         Talvo\n"), std::string::npos);
    EXPECT_NE(r.output.find("unique id:      QKOV"), std::string::npos);
    EXPECT_NE(r.output.find("parameters:     61\n"), std::string::npos);
    EXPECT_NE(r.output.find("initial delay:  0\n"), std::string::npos);
    EXPECT_NE(r.output.find("flags:          HasEditor CanMono CanReplacing ProgramChunks\n"), std::string::npos);
    std::istringstream lines(r.output);
    std::string line;
    int listed = 0;
    while (std::getline(lines, line)) {
        int index = -1;
        char rest[256] = {};
        // Takes a line only if it starts with the next expected index, which skips other text and
        // also demands that the parameters appear in ascending order from 0.
        if (std::sscanf(line.c_str(), " %d %255[^\n]", &index, rest) != 2 || index != listed)
            continue;
        const std::string text = rest;
        EXPECT_EQ(text.compare(0, std::strlen(getParamName(index)), getParamName(index)), 0) << line;
        // These two parameters are checked by name only; the text printed for them is not compared
        // with the display of their default.
        if (index != toIndex(ParamId::IRMainTime) && index != toIndex(ParamId::RevMode)) {
            EXPECT_NE(text.find(getParamDisplay(index, getParamDefault(index))), std::string::npos) << line;
        }
        ++listed;
    }
    EXPECT_EQ(listed, 61) << r.output;
}

TEST_F(VstHostTest, ParametersByNameAndIndex) {
    // Values are normalised, from 0 to 1: 0.1 reads as 10 %. The names contain spaces, so the
    // shell needs quotes or a backslash, and the latter is doubled for C++.
    const RunResult r = run(quote(kHostTool) + " info " + quote(kOndevar) +
                            " --param 'HS Gain=1' --param 3=0.1 --param ER\\ Pattern=0.6");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("HS Gain                  12.0 dB"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("DryWet                   10 %"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ER Pattern               Church"), std::string::npos) << r.output;
}

TEST_F(VstHostTest, RendersOndevarAtAnyBlockSize) {
    const std::string in = makeInput("noise.wav", 48000, 2, 0.2);
    // One sample is the smallest block. The output is 14400 frames, so 100 divides it evenly,
    // while 4096 leaves a last block of 2112.
    for (int block : {1, 100, 4096}) {
        const std::string out = dir + "/ondevar.wav";
        const RunResult r = run(quote(kHostTool) + " render " + quote(kOndevar) + " " + quote(in) + " " +
                                quote(out) + " --block " + std::to_string(block) + " --tail 0.1");
        ASSERT_EQ(r.status, 0) << r.output;
        Audio output;
        ASSERT_TRUE(readAudio(out, output));
        EXPECT_EQ(output.rate, 48000);
        EXPECT_EQ(output.channels, 2);
        EXPECT_EQ(output.frames(), 9600 + 4800);
        for (float v : output.samples)
            ASSERT_TRUE(std::isfinite(v)) << "block " << block;
    }
}

TEST_F(VstHostTest, Errors) {
    struct Case {
        const char* name;
        std::string args;
        int status;
    };
    const std::string in = makeInput("e.wav", 44100, 2, 0.01);
    // Status 2 stands for a command line the tool rejects, such as an unknown command or a block
    // of 0. Status 1 stands for failures with a module, file or parameter. Index 61 is just past
    // the end, as the 61 parameters run from 0 to 60. The probe never declares chunk support, so
    // it serves for the case without a chunk.
    const Case cases[] = {
        {"no command", "", 2},
        {"unknown command", "play " + quote(kOndevar), 2},
        {"missing module", "info " + quote(dir + "/none.so"), 1},
        {"not a module", "info " + quote(in), 1},
        {"unknown parameter", "info " + quote(kOndevar) + " --param Nothing=1", 1},
        {"parameter out of range", "info " + quote(kOndevar) + " --param 61=1", 1},
        {"bad parameter", "info " + quote(kOndevar) + " --param Input", 1},
        {"bad block", "info " + quote(kOndevar) + " --block 0", 2},
        {"unknown option", "info " + quote(kOndevar) + " --fast", 2},
        {"missing input",
         "render " + quote(kOndevar) + " " + quote(dir + "/no.wav") + " " + quote(dir + "/o.wav"), 1},
        {"missing chunk file", "info " + quote(kOndevar) + " --chunk " + quote(dir + "/no.fxp"), 1},
        {"no chunk given", "chunk get " + quote(kProbe) + " " + quote(dir + "/c.bin"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(quote(kHostTool) + " " + c.args).status, c.status) << c.name;
    EXPECT_EQ(run(quote(kHostTool) + " --help").status, 0);
}

TEST_F(VstHostTest, DebianModule) {
    // This module is optional on the machine, so its absence skips the test instead of failing it.
    if (access(kDragonfly.c_str(), R_OK) != 0)
        GTEST_SKIP() << kDragonfly << " is not installed (Debian dragonfly-reverb-vst)";
    RunResult r = run(quote(kHostTool) + " info " + quote(kDragonfly));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Dragonfly Room Reverb"), std::string::npos) << r.output;

    const std::string in = makeInput("d.wav", 44100, 2, 0.1);
    const std::string out = dir + "/d-out.wav";
    r = run(quote(kHostTool) + " render " + quote(kDragonfly) + " " + quote(in) + " " + quote(out) +
            " --block 300 --param 'Dry Level=0.25'");
    ASSERT_EQ(r.status, 0) << r.output;
    Audio output;
    ASSERT_TRUE(readAudio(out, output));
    // No --tail is given, so the output is as long as the input: 0.1 s at 44100 Hz.
    EXPECT_EQ(output.frames(), 4410);

    // A chunk taken with one setting restores that setting.
    const std::string chunk = dir + "/d.chunk";
    // Saving and restoring happen in two separate processes, so the 0.25 printed by the second can
    // only have come through the chunk file.
    r = run(quote(kHostTool) + " chunk get " + quote(kDragonfly) + " " + quote(chunk) + " --param 0=0.25");
    ASSERT_EQ(r.status, 0) << r.output;
    r = run(quote(kHostTool) + " chunk set " + quote(kDragonfly) + " " + quote(chunk));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("0.250000"), std::string::npos) << r.output;
}

} // namespace

namespace {

// ---- The whole product through the built module ----

bool writeAudio(const std::string& path, int rate, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    // Float samples keep the click's 1.0 exactly, without rounding to an integer format.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / 2);
    const bool ok = sf_writef_float(f, interleaved.data(), frames) == frames;
    sf_close(f);
    return ok;
}

VstIntPtr inProcessHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    // Answers the version query and returns 0 for other opcodes. That is enough for effects that
    // are built here to load files and hand over chunks; the audio is rendered by the tool.
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// The start is an index into the interleaved floats, not a frame, so callers double a frame
// number. The sum is kept in double so that small tail samples are not lost.
double energy(const std::vector<float>& x, size_t from = 0) {
    double e = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

class OndevarEndToEnd : public VstHostTest {
protected:
    void SetUp() override {
        VstHostTest::SetUp();
        // The base SetUp has to run first because it creates dir. A skip here also keeps the test
        // body from running, but TearDown still removes the folder.
        if (!std::filesystem::exists(kOndevar) || !std::filesystem::exists(kStaged + kDefaultModelPath))
            GTEST_SKIP() << "no staged module with its content";
        // 0.1 s of stereo silence with a full-scale sample in both channels of frame 0, so the
        // position of a sound in the output is also its delay.
        std::vector<float> click(2 * 4410, 0.0f);
        click[0] = click[1] = 1.0f;
        clickFile = dir + "/click.wav";
        ASSERT_TRUE(writeAudio(clickFile, 44100, click));
        std::filesystem::create_directories(dir + "/Talvo");
    }
    // The registry of the host tool and of this process (both read the config home "dir").
    void setRegistry(const std::string& text) { std::ofstream(dir + "/Talvo/Ondevar.conf") << text; }
    // Renders the click with `args` and 2 s of tail; the interleaved output.
    std::vector<float> renderClick(const std::string& args) {
        // Successive renders reuse this file, so the samples are read back before returning. The
        // length is 4410 + 88200 = 92610 frames whatever the arguments, which lets the tests
        // compare renders sample by sample. The arguments go through the shell, so the caller
        // quotes them.
        const std::string out = dir + "/out.wav";
        const RunResult r = run(quote(kHostTool) + " render " + quote(kOndevar) + " " + quote(clickFile) +
                                " " + quote(out) + " --tail 2 " + args);
        EXPECT_EQ(r.status, 0) << r.output;
        Audio audio;
        EXPECT_TRUE(readAudio(out, audio));
        for (float v : audio.samples)
            EXPECT_TRUE(std::isfinite(v));
        return audio.samples;
    }
    std::string saveChunk(ReverbEffect& effect, const std::string& name) {
        // The effect supplies the pointer to its chunk, and the bytes are written out at once,
        // while the effect is still alive, with no header added.
        void* data = nullptr;
        const VstInt32 size = effect.getChunk(&data, false);
        EXPECT_GT(size, 0);
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), size);
        return path;
    }

    const std::string kStaged = std::string(ONDEVAR_STAGE_DIR) + "/Contents/";
    std::string clickFile;
    // Tests that load models or import files check that this recorded no dialog calls.
    CPScriptedDialogs dialogs;
};

// The frame of the first output sample above the threshold in either channel; -1 when silent.
long long firstSound(const std::vector<float>& interleaved, float threshold = 1e-4f) {
    // Halving the interleaved index gives the frame for either channel: 4096 and 4097 both mean
    // frame 2048.
    for (size_t i = 0; i < interleaved.size(); ++i)
        if (std::fabs(interleaved[i]) > threshold)
            return static_cast<long long>(i / 2);
    return -1;
}

TEST_F(OndevarEndToEnd, FirstSoundComesAtTheReportedLatency) {
    const int latencies[] = {0, 2048, 8192};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        // The mode is set through the registry, not a parameter; each tool run is a new process
        // and so starts with the value just written.
        setRegistry("LatencyMode=" + std::to_string(mode) + "\n");
        const RunResult info = run(quote(kHostTool) + " info " + quote(kOndevar));
        ASSERT_EQ(info.status, 0) << info.output;
        ASSERT_NE(info.output.find("initial delay:  " + std::to_string(latencies[mode]) + "\n"),
                  std::string::npos)
            << info.output;
        // The dry click and the reverb both arrive with the reported delay, never earlier.
        const std::vector<float> mixed = renderClick("");
        // With the default mix the dry click is heard, so the first sound must fall exactly on the
        // reported delay.
        EXPECT_EQ(firstSound(mixed), latencies[mode]);
        const std::vector<float> wet = renderClick("--param DryWet=1");
        // The reverb alone may start a little later than the click would, so it gets a window of
        // 0.1 s (4410 frames). The energy check after that window proves that a tail follows.
        const long long first = firstSound(wet);
        EXPECT_GE(first, latencies[mode]);
        EXPECT_LT(first, latencies[mode] + 4410);
        EXPECT_GT(energy(wet, static_cast<size_t>(2 * (latencies[mode] + 4410))), 1e-3);
    }
}

TEST_F(OndevarEndToEnd, EachReverbModeHasItsOwnSound) {
    std::vector<std::vector<float>> outputs;
    for (const char* value : {"0", "0.125", "0.25", "0.375"}) {
        SCOPED_TRACE(value);
        outputs.push_back(renderClick(std::string("--param DryWet=1 --param \"Rev Mode=") + value + "\""));
        EXPECT_GT(energy(outputs.back()), 1e-3);
    }
    // Compares each pair once, six in all for four modes, so two modes that sound alike fail even
    // if both are loud enough.
    for (size_t a = 0; a < outputs.size(); ++a)
        for (size_t b = a + 1; b < outputs.size(); ++b) {
            ASSERT_EQ(outputs[a].size(), outputs[b].size());
            double difference = 0.0;
            for (size_t i = 0; i < outputs[a].size(); ++i)
                difference += std::fabs(outputs[a][i] - outputs[b][i]);
            EXPECT_GT(difference, 1e-2) << "modes " << a << " and " << b;
        }
}

TEST_F(OndevarEndToEnd, AModelChosenByItsStringParameterReplacesTheDefault) {
    setRegistry("Content Location=" + kStaged + "\n");
    // This effect only produces the chunk. The tool restores it in another process, so the render
    // also shows that the chunk carries the model's name.
    auto effect = std::make_unique<ReverbEffect>(inProcessHost);
    effect->setParameterFromText(toIndex(ParamId::ModFileName), "Models/Churches/Church.hdir");
    ASSERT_EQ(effect->loadedModelStore().channelCount(), 4);
    const std::string chunk = saveChunk(*effect, "church.fxp");
    EXPECT_TRUE(dialogs.calls().empty());

    const std::vector<float> studio = renderClick("--param DryWet=1");
    const std::vector<float> church = renderClick("--param DryWet=1 --chunk " + quote(chunk));
    // The church rings on long after the studio has died away.
    const size_t late = 2 * 44100 * 1;
    // The index stands for 1 s in stereo floats, so only the last 1.1 s of the 2.1 s output are
    // compared.
    EXPECT_GT(energy(church, late), 10.0 * energy(studio, late));
}

TEST_F(OndevarEndToEnd, AnImportedFilePlaysAndPlaysAgainAsAUserModel) {
    // A content folder of our own, so that the user model lands in it.
    const std::string content = dir + "/Contents/";
    // The user folder is a real one, so the saved model stays within the test's folder. The models
    // and bin are links to the staged content, and removing the test folder deletes the links, not
    // their targets.
    std::filesystem::create_directories(content + "user");
    std::filesystem::create_directory_symlink(kStaged + "Models", content + "Models");
    std::filesystem::create_directory_symlink(kStaged + "bin", content + "bin");
    setRegistry("Content Location=" + content + "\n");
    const std::string wav = dir + "/hall.wav";
    // The fade-out over the last 0.95 s turns plain noise into a decaying, reverb-like response.
    ASSERT_EQ(run("sox -n -r 44100 -c 2 -b 24 " + quote(wav) + " synth 1 whitenoise vol 0.5 fade q 0 1 0.95")
                  .status,
              0);

    auto importing = std::make_unique<ReverbEffect>(inProcessHost);
    // A model plays its direct sound only when it was analysed with the direct switch off.
    importing->setParameter(toIndex(ParamId::IRDirectSwitch), 0.0f);
    // The file name is set last, so the switches already hold when the import takes place. The
    // WAV's two channels then appear as two channels in the store.
    importing->setParameter(toIndex(ParamId::PlayImportIR), 1.0f);
    importing->setParameterFromText(toIndex(ParamId::ImportIRWaveFile1), wav.c_str());
    ASSERT_EQ(importing->importedModelStore().channelCount(), 2);
    const std::string importChunk = saveChunk(*importing, "import.fxp");
    ASSERT_TRUE(importing->saveImportAsModel((content + "user/hall.irm").c_str()));

    // A second effect loads the saved file, so nothing left in the importing one can supply the
    // model.
    auto user = std::make_unique<ReverbEffect>(inProcessHost);
    user->setParameterFromText(toIndex(ParamId::ModFileName), "user/hall.irm");
    ASSERT_EQ(user->loadedModelStore().channelCount(), 2);
    const std::string modelChunk = saveChunk(*user, "model.fxp");
    EXPECT_TRUE(dialogs.calls().empty());

    const std::vector<float> defaultModel = renderClick("--param DryWet=1");
    const std::vector<float> imported = renderClick("--param DryWet=1 --chunk " + quote(importChunk));
    const std::vector<float> model = renderClick("--param DryWet=1 --chunk " + quote(modelChunk));
    ASSERT_EQ(imported.size(), model.size());
    EXPECT_GT(energy(imported), 1e-3);
    double difference = 0.0, fromDefault = 0.0;
    for (size_t i = 0; i < model.size(); ++i) {
        // Both sums are squared differences, set against the energy of the imported render. The
        // limit of 1e-8 allows a relative RMS error of 1e-4 between import and saved model.
        difference +=
            (static_cast<double>(imported[i]) - model[i]) * (static_cast<double>(imported[i]) - model[i]);
        fromDefault += (static_cast<double>(imported[i]) - defaultModel[i]) *
                       (static_cast<double>(imported[i]) - defaultModel[i]);
    }
    EXPECT_LT(difference, 1e-8 * energy(imported));
    // Guards against a false match: if both chunks were ignored, the two renders would agree
    // because both played the default model. An RMS distance of over a tenth from the default
    // rules that out.
    EXPECT_GT(fromDefault, 1e-2 * energy(imported));
}

} // namespace
