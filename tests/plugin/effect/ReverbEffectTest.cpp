// The effect object driven directly, with a scripted host callback.
#include "ReverbEffect.h"

#include "EngineTestAccess.h"

#include "CPUtilities.h"
#include "ProductRegistry.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace vst;

// The id goes into the flag arrays with no range check here, so a caller must pass one that has a
// flag.
class ReverbEffectTestAccess {
public:
    static bool push(ReverbEffect& e, int id) { return e.pushToGUI[id]; }
    static bool editOpen(ReverbEffect& e, int id) { return e.editOpen[id]; }
    static bool deferResumeWork(ReverbEffect& e) { return e.deferResumeWork; }
    static bool suspended(ReverbEffect& e) { return e.suspended; }
    // Holds the effect in the middle of a reset by hand, so that a test on one thread can call the
    // process methods in that state.
    static void setResetting(ReverbEffect& e, bool on) { e.resetting = on; }
    static ReverbEngine& engine(ReverbEffect& e) { return e.engine; }
};

namespace {

using Access = ReverbEffectTestAccess;

// processLevel is the scripted answer that a test sets; the other members record what the effect
// asked of the host.
struct Host {
    VstIntPtr processLevel = kVstProcessLevelUser;
    std::vector<int> beginEdits;
    std::vector<std::pair<int, float>> automates;
    int needIdle = 0;
};
// Global because the callback is a plain function that gets no pointer to a test. SetUp replaces
// it, so records do not carry over between the fixture's tests.
Host gHost;

// The effect pointer is ignored, so calls from whichever effect is alive land in the same gHost.
// Opcodes without a case answer 0.
VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
        return gHost.processLevel;
    case audioMasterBeginEdit:
        gHost.beginEdits.push_back(index);
        return 1;
    case audioMasterAutomate:
        gHost.automates.emplace_back(index, opt);
        return 1;
    case audioMasterNeedIdle:
        ++gHost.needIdle;
        return 1;
    default:
        return 0;
    }
}

class ReverbEffectTest : public ::testing::Test {
protected:
    // The order matters: the config folder and a fresh gHost must be in place before the effect is
    // built, so that its constructor already sees both.
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ondevar-effect-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        configHome = pattern;
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        gHost = Host();
        effect = std::make_unique<ReverbEffect>(hostCallback);
    }
    void TearDown() override {
        // The effect goes first, so that its destructor still finds the config folder.
        effect.reset();
        std::filesystem::remove_all(configHome);
    }
    std::string configHome;
    std::unique_ptr<ReverbEffect> effect;
};

TEST_F(ReverbEffectTest, HostParametersFromOtherThreadsWaitForTheIdleCall) {
    struct Case {
        const char* name;
        VstIntPtr level;
        int id;
        bool pushed;
    };
    // Each case has an id of its own, because nothing here clears a push flag and a reused id
    // could show the flag of an earlier case.
    const Case cases[] = {
        {"audio thread", kVstProcessLevelRealtime, 5, true},
        {"prefetch", kVstProcessLevelPrefetch, 6, true},
        {"host without an answer", kVstProcessLevelUnknown, 7, true},
        {"user interface thread", kVstProcessLevelUser, 8, false},
        {"offline", kVstProcessLevelOffline, 9, false},
        {"internal id at any level", kVstProcessLevelRealtime, 100, false},
    };
    for (const Case& c : cases) {
        gHost.processLevel = c.level;
        effect->setParameter(c.id, 1.0f);
        // The new value must read back at once at each level; only the push to the GUI is put off.
        EXPECT_FLOAT_EQ(effect->getParameter(c.id), 1.0f) << c.name;
        // Id 100 lies outside the host parameters, so its flag is not looked up and its pushed
        // value goes unused.
        if (c.id < kNumHostParams) {
            EXPECT_EQ(Access::push(*effect, c.id), c.pushed) << c.name;
        }
    }
    // Unknown ids pass through without effect.
    gHost.processLevel = kVstProcessLevelRealtime;
    // No expectation follows: these calls only have to return. They run at the realtime level,
    // where a host parameter would have its push flag set.
    effect->setParameter(-4, 1.0f);
    effect->setParameter(80, 1.0f);
    effect->setParameter(5000, 1.0f);
}

TEST_F(ReverbEffectTest, AutomatedWritesOpenOneEditPerParameter) {
    effect->setParameterAutomated(3, 0.25f);
    effect->setParameterAutomated(3, 0.75f);
    // The second write finds the edit still open, so it reaches the host as an automate call
    // without another begin.
    EXPECT_EQ(gHost.beginEdits, std::vector<int>{3});
    EXPECT_TRUE(Access::editOpen(*effect, 3));
    ASSERT_EQ(gHost.automates.size(), 2u);
    EXPECT_EQ(gHost.automates[1], std::make_pair(3, 0.75f));
    EXPECT_FLOAT_EQ(effect->getParameter(3), 0.75f);

    // Not automatable: set, but the host is not told.
    effect->setParameterAutomated(19, 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(19), 0.25f);
    // Ids without an edit flag never reach the flag arrays or the host.
    for (int id : {-1, -1000, 61, 100, 117, 100000})
        effect->setParameterAutomated(id, 1.0f);
    // The lists still hold just the calls for id 3, which covers id 19 as well as the ids of the
    // loop.
    EXPECT_EQ(gHost.beginEdits, std::vector<int>{3});
    EXPECT_EQ(gHost.automates.size(), 2u);
    EXPECT_FLOAT_EQ(effect->getParameter(100), 1.0f); // internal ids are still set
}

TEST_F(ReverbEffectTest, ProcessDuringAResetLeavesTheOutputs) {
    // The outputs start at 3.0, a value unlike the 0.5 input, so that a write of silence, a copied
    // input or an added signal would all show.
    std::vector<float> in(64, 0.5f), outL(64, 3.0f), outR(64, 3.0f);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data(), outR.data()};
    Access::setResetting(*effect, true);
    effect->processReplacing(ins, outs, 64);
    effect->process(ins, outs, 64);
    for (int i = 0; i < 64; ++i) {
        // Exact comparison is right here, since a sample that nobody wrote keeps its bits.
        ASSERT_EQ(outL[i], 3.0f);
        ASSERT_EQ(outR[i], 3.0f);
    }
    // The same call with the flag off must write, which shows that the flag and not the setup kept
    // the outputs unchanged above.
    Access::setResetting(*effect, false);
    effect->processReplacing(ins, outs, 64);
    EXPECT_NE(outL[0], 3.0f);
}

TEST_F(ReverbEffectTest, BypassResetsTheEngineAndAnswersFalse) {
    // A new effect is suspended, so the rate and block size are set before resume starts it.
    effect->setSampleRate(44100.0f);
    effect->setBlockSize(128);
    effect->resume();
    std::vector<float> inL(128, 0.0f), inR(128, 0.0f), outL(128), outR(128);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    inL[0] = inR[0] = 1.0f;
    effect->processReplacing(ins, outs, 128);
    // The same input buffers feed each later block, so the impulse must be taken out or it would
    // sound again every 128 samples.
    inL[0] = inR[0] = 0.0f;
    // Sums absolute sample values over both channels. Each call also moves the engine on by that
    // many blocks, so the order of the calls is part of the test.
    auto energyOfBlocks = [&](int blocks) {
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b) {
            effect->processReplacing(ins, outs, 128);
            for (int i = 0; i < 128; ++i)
                sum += std::fabs(outL[i]) + std::fabs(outR[i]);
        }
        return sum;
    };
    // Lets 36 x 128 = 4608 samples pass, about 104 ms at 44100 Hz, so that the 4 blocks measured
    // next hold the tail and not the start of the response.
    energyOfBlocks(36);
    const double before = energyOfBlocks(4);
    // With no tail at this point the comparison at the end would prove nothing, so the test stops
    // here.
    ASSERT_GT(before, 1e-3) << "the impulse left no tail to clear";
    EXPECT_FALSE(effect->setBypass(true));
    EXPECT_FALSE(effect->setBypass(false));
    // What is left is the engine's anti-denormal offset, not the tail.
    EXPECT_LT(energyOfBlocks(4), before * 1e-3);
}

TEST_F(ReverbEffectTest, SuspendResumeAndMeters) {
    EXPECT_TRUE(Access::suspended(*effect));
    // Only the difference is checked, so calls made while the effect was built do not matter.
    const int needIdleBefore = gHost.needIdle;
    effect->resume();
    EXPECT_FALSE(Access::suspended(*effect));
    EXPECT_EQ(gHost.needIdle, needIdleBefore + 1);
    std::vector<float> in(256, 0.9f), outL(256), outR(256);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data(), outR.data()};
    effect->processReplacing(ins, outs, 256);
    EXPECT_GT(effect->getParameter(toIndex(ParamId::VUinL)), 0.0f);
    effect->suspend();
    EXPECT_TRUE(Access::suspended(*effect));
    // Suspending must zero the meters itself, as no further block runs that could bring them down.
    for (ParamId id : {ParamId::VUinL, ParamId::VUinR, ParamId::VUoutL, ParamId::VUoutR})
        EXPECT_EQ(effect->getParameter(toIndex(id)), 0.0f);
    // The answer is 0 even though the call takes the effect out of suspension, so the answer says
    // nothing about success.
    EXPECT_EQ(effect->startProcess(), 0);
    EXPECT_FALSE(Access::suspended(*effect));
}

// SetUp points the config at an empty folder, so no model is found and the length shown is zero.
TEST_F(ReverbEffectTest, DisplayOfTheModelLengthWithoutAModel) {
    char text[64];
    effect->getParameterDisplay(toIndex(ParamId::IRMainTime), text);
    EXPECT_STREQ(text, "0.0 s");
}

// A model of 88200 samples at 44100 Hz, installed as the default model of a content folder.
TEST(ReverbEffectModel, DefaultModelAndItsLengthDisplay) {
    char pattern[] = "/tmp/ondevar-model-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    // The trailing slash is needed: the folder and model paths below are made by plain string
    // joining.
    const std::string content = root + "/Contents/";
    std::filesystem::create_directories(content + "Models");
    std::filesystem::create_directories(root + "/Talvo");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the effect is built. An ofstream creates no folders, hence the create_directories
    // above.
    std::ofstream(root + "/Talvo/Ondevar.conf") << "Content Location=" << content << "\n";
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);

    const std::string wav = root + "/ir.wav";
    // Needs the sox program on the path. Two seconds at 44100 Hz give the 88200 samples checked
    // below.
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 2 sine 440 vol 0.5").c_str()), 0);
    {
        // The store lives only in this block: the effect has to load the model from the saved
        // file.
        ModelStore store;
        ASSERT_EQ(store.importAudioFile(wav.c_str(), 0), kImportOk);
        ASSERT_EQ(store.minLength(), 88200);
        ASSERT_TRUE(store.save((content + kDefaultModelPath).c_str(), 0, 0, 0.0f));
    }

    auto effect = std::make_unique<ReverbEffect>(hostCallback);
    // With a model the engine keeps mode 0.
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::RevMode)), 0.0f);
    char text[64];
    effect->getParameterDisplay(toIndex(ParamId::IRMainTime), text);
    EXPECT_STREQ(text, "0.9 s"); // 2 s x (0.5 + 0.5) / 2.115
    effect->setParameter(toIndex(ParamId::IRMainTime), 1.0f);
    effect->getParameterDisplay(toIndex(ParamId::IRMainTime), text);
    // 2 s x (0.5 + 1.0) / 2.115 = 1.418, shown with one decimal.
    EXPECT_STREQ(text, "1.4 s");
    std::filesystem::remove_all(root);
}

TEST_F(ReverbEffectTest, WithoutAModelTheEnginePlaysMode3) {
    // 0.375 is 3 / 8 and exact in a float, so EXPECT_EQ needs no tolerance.
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::RevMode)), 0.375f);
}

TEST_F(ReverbEffectTest, ChunksAreFullPresetStreams) {
    void* data = nullptr;
    const VstInt32 size = effect->getChunk(&data, false);
    // These two checks are fatal because the memcmp and the copy below read through data.
    ASSERT_GT(size, 89);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, "QKPF", 4), 0);
    // A bank chunk and a program chunk are the same bytes.
    const std::vector<char> bank(static_cast<char*>(data), static_cast<char*>(data) + size);
    void* program = nullptr;
    ASSERT_EQ(effect->getChunk(&program, true), size);
    EXPECT_EQ(std::memcmp(program, bank.data(), static_cast<size_t>(size)), 0);
    // A stream that is no preset stream is refused.
    char bytes[4] = {};
    EXPECT_EQ(effect->setChunk(bytes, 4, true), 0);
    EXPECT_EQ(effect->setChunk(nullptr, 0, false), 0);
    // setChunk gets a writable copy, since bank is const. The effect must accept its own stream
    // and answer 1.
    std::vector<char> copy = bank;
    EXPECT_EQ(effect->setChunk(copy.data(), size, false), 1);
}

// Every switch reads one way, on from 0.5: what the effect answers and what the engine does agree.
TEST_F(ReverbEffectTest, SwitchesAreOnFromOneHalfEverywhere) {
    using EngineFlag = bool (*)(const ReverbEngine&);
    const struct {
        ParamId id;
        EngineFlag engineOn; // null for the switches the engine does not read
    } kSwitches[] = {
        {ParamId::PlayImportIR, &ReverbEngineTestAccess::playImportIR},
        {ParamId::ImportStereoSwitch, nullptr},
        {ParamId::IRDirectSwitch, nullptr},
        {ParamId::IRRemoveSilence, nullptr},
        {ParamId::RestoreGlobalsInPreset, nullptr},
        {ParamId::ToolTipEnable, nullptr},
        {ParamId::InputMute, &ReverbEngineTestAccess::inputMute},
        {ParamId::InputMono2All, &ReverbEngineTestAccess::inputMono2All},
    };
    // 0.3 and 0.5 sit on either side of the threshold, and 0.5 itself counts as on.
    const struct {
        float value;
        bool on;
    } kValues[] = {{0.0f, false}, {0.3f, false}, {0.5f, true}, {1.0f, true}};
    for (const auto& s : kSwitches) {
        for (const auto& v : kValues) {
            const int id = toIndex(s.id);
            effect->setParameter(id, v.value);
            // A switch reads back as exactly 0 or 1 and not as the value written: 0.3 gives 0 and
            // 0.5 gives 1.
            EXPECT_EQ(effect->getParameter(id), v.on ? 1.0f : 0.0f) << id << " <- " << v.value;
            if (s.engineOn != nullptr) {
                // No block is processed in between, so the engine must have the new state by the
                // time setParameter returns.
                EXPECT_EQ(s.engineOn(Access::engine(*effect)), v.on) << id << " <- " << v.value;
            }
        }
    }
}

// The host rule reads this process's executable path, so the test runs copies of itself from
// folders and under names that the rule looks for.
TEST(HostRule, DeferResumeWorkFollowsTheHostPath) {
    // The test plays two parts. With the variable set it is a copy started by the loop below: it
    // checks one effect and returns, or each copy would start copies of its own.
    if (const char* expected = std::getenv("ONDEVAR_EXPECT_DEFER")) {
        char pattern[] = "/tmp/ondevar-rule-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        setenv("XDG_CONFIG_HOME", pattern, 1);
        auto effect = std::make_unique<ReverbEffect>(hostCallback);
        EXPECT_EQ(Access::deferResumeWork(*effect), std::string(expected) == "1") << hostExecutablePath();
        std::filesystem::remove_all(pattern);
        return;
    }
    char pattern[] = "/tmp/ondevar-host-rule-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    struct Case {
        const char* path;
        bool defer;
    };
    // The near misses mark the limits of the rule: a V-Stack folder counts but v_stack does not,
    // and ondevar counts with either first letter but not as ondevar-host.
    const Case cases[] = {
        {"V-Stack/host", true},      {"bin/vstack64", true}, {"bin/ondevar", true},   {"bin/Ondevar", true},
        {"bin/ondevar-host", false}, {"bin/reaper", false},  {"v_stack/host", false},
    };
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    for (const Case& c : cases) {
        const std::filesystem::path copy = root + "/" + c.path;
        std::filesystem::create_directories(copy.parent_path());
        // A real copy is needed, because the process's executable link resolves symlinks and would
        // show the original path.
        std::filesystem::copy_file(self, copy);
        // The variable is set for the child alone, and the filter keeps it to this one test. Its
        // output is dropped, so the path in the message below names the failing case.
        const std::string command =
            "ONDEVAR_EXPECT_DEFER=" + std::string(c.defer ? "1" : "0") + " '" + copy.string() +
            "' --gtest_filter=HostRule.DeferResumeWorkFollowsTheHostPath >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A gtest program exits with 0 only when its tests pass, so a failed expectation or a
        // crash in the child fails the case here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.path;
        // copy_file refuses an existing target, so removing each copy keeps bin/ondevar and
        // bin/Ondevar apart even where file names ignore case.
        std::filesystem::remove(copy);
    }
    std::filesystem::remove_all(root);
}

} // namespace
