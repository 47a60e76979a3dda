// Loads the staged Ondevar.so with dlopen and talks to it only through the VST 2 binary
// interface, as a host does.
#include "ParamTables.h"
#include "VstAbi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vst;

namespace {

// Checks the plug-in binary from the outside: the fixture loads the module and resolves its entry
// point, and the tests drive the AEffect it returns through dispatcher opcodes and the function
// pointers in the record. hostCallback answers the effect's calls and notes them in gHost, which
// SetUp resets before loading. Settings live in a temporary folder that is put into the
// environment ahead of dlopen. An effect has to be closed while its code is still mapped, so
// TearDown closes it, then unloads the module, then deletes the folder.
const std::string kModulePath = std::string(ONDEVAR_STAGE_DIR) + "/Ondevar.so";

using EntryProc = AEffect* (*)(audioMasterCallback);

// What the host answers and what the effect asked of it. versionAnswer is an input: a test sets it
// to 0 before open() to play a host that gives no version. The other fields are filled by
// hostCallback.
struct HostLog {
    VstIntPtr versionAnswer = kVstVersion;
    int versionQueries = 0;
    int needIdle = 0;
    int sizeWidth = 0;
    int sizeHeight = 0;
    std::vector<std::string> canDo;
};
HostLog gHost;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float) {
    switch (opcode) {
    case audioMasterVersion:
        ++gHost.versionQueries;
        return gHost.versionAnswer;
    case audioMasterNeedIdle:
        ++gHost.needIdle;
        return 1;
    case audioMasterSizeWindow:
        // The width travels in index and the height in value, so a request for 750 by 410 arrives
        // as index 750 and value 410.
        gHost.sizeWidth = index;
        gHost.sizeHeight = static_cast<int>(value);
        return 1;
    case audioMasterCanDo:
        gHost.canDo.emplace_back(static_cast<const char*>(ptr));
        return 1;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelUser;
    default:
        return 0;
    }
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A registry of our own, so that no stored setting of the machine changes the results.
        char pattern[] = "/tmp/ondevar-module-test-XXXXXX";
        // mkdtemp replaces the X characters in place, which is why pattern is a writable array and
        // not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        configHome = pattern;
        // Set before the module is loaded, so that code run at load or at construction already
        // sees the private folder.
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        gHost = HostLog();
        // RTLD_NOW makes an unresolved symbol fail here instead of at some later call. RTLD_LOCAL
        // keeps the module's symbols out of the lookup of libraries loaded afterwards.
        module = dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        entry = reinterpret_cast<EntryProc>(dlsym(module, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
    }
    // Also runs after a failed ASSERT in SetUp, when module and e may still be null, hence the
    // checks here and in closeEffect().
    void TearDown() override {
        closeEffect();
        if (module != nullptr)
            dlclose(module);
        std::filesystem::remove_all(configHome);
    }
    // Keeps the effect in e, where dispatch(), closeEffect() and TearDown find it. There is room
    // for one effect, so a test that opens another closes the first, or its pointer would be lost.
    AEffect* open() {
        e = entry(hostCallback);
        return e;
    }
    // Clearing e lets a test close its effect early without TearDown closing it a second time.
    void closeEffect() {
        if (e != nullptr)
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        e = nullptr;
    }
    VstIntPtr dispatch(VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0) {
        return e->dispatcher(e, op, index, value, ptr, opt);
    }
    // The zeroed buffer gives an empty string when the effect writes nothing, and a terminated one
    // for texts shorter than 256 bytes.
    std::string text(VstInt32 op, VstInt32 index = 0) {
        char buffer[256] = {};
        dispatch(op, index, 0, buffer);
        return buffer;
    }
    // Replaces the whole file. The temporary stream is closed at the end of its statement, so the
    // text is on disk before a following open() reads it.
    void writeRegistry(const std::string& lines) {
        std::filesystem::create_directories(configHome + "/Talvo");
        std::ofstream(configHome + "/Talvo/Ondevar.conf") << lines;
    }
    std::string readRegistry() {
        std::ifstream in(configHome + "/Talvo/Ondevar.conf");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string configHome;
    void* module = nullptr;
    EntryProc entry = nullptr;
    AEffect* e = nullptr;
};

TEST_F(ModuleTest, ExportsExactlyTheTwoEntryPoints) {
    void* mainEntry = dlsym(module, "main");
    ASSERT_NE(mainEntry, nullptr);
    EXPECT_EQ(mainEntry, reinterpret_cast<void*>(entry)) << "main and VSTPluginMain must be the same entry";
    // The dynamic symbol table read by binutils: defined symbols only.
    const std::string command = "nm -D --defined-only '" + kModulePath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        // A line of nm holds address, type and name, for instance "0000000000001130 T main". With
        // fewer fields the name stays empty and the line is passed over.
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        if (!name.empty() && type != "A") // A: version nodes
            symbols.insert(name);
    }
    // The status is nonzero when nm is missing or fails. Without this check that would look like a
    // module with no exports.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(symbols, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST_F(ModuleTest, EffectRecordAndIdentity) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(gHost.versionQueries, 1);
    EXPECT_EQ(e->magic, fourCC('V', 's', 't', 'P'));
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numPrograms, 1);
    EXPECT_EQ(e->numParams, 61);
    EXPECT_EQ(static_cast<uint32_t>(e->uniqueID), 0x514B4F56u); // "QKOV"
    EXPECT_EQ(e->flags, effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_NE(e->process, nullptr);

    EXPECT_EQ(text(effGetEffectName), "Ondevar");
    EXPECT_EQ(text(effGetProductString), "Ondevar");
    EXPECT_EQ(text(effGetVendorString), "Talvo");
    EXPECT_EQ(dispatch(effGetVstVersion), 2400);

    // What initialisation asked of the host.
    EXPECT_GE(gHost.needIdle, 1);
    EXPECT_EQ(gHost.sizeWidth, 750);
    EXPECT_EQ(gHost.sizeHeight, 410);
    // The list is compared as a whole, so any further question to the host would fail the test
    // too.
    EXPECT_EQ(gHost.canDo, (std::vector<std::string>{"supplyIdle"}));
}

TEST_F(ModuleTest, CanDo) {
    ASSERT_NE(open(), nullptr);
    struct Case {
        const char* text;
        VstIntPtr answer;
    };
    // The match is on the exact string: a trailing space or another case is enough for a no. In
    // VST 2 an answer of -1 is a definite no, whereas 0 would mean "don't know".
    const Case cases[] = {{"2in2out", 1}, {"receiveVstEvents", -1}, {"2in2out ", -1}, {"1in1out", -1},
                          {"", -1},       {"2IN2OUT", -1}};
    for (const Case& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(dispatch(effCanDo, 0, 0, t.data()), c.answer) << '"' << c.text << '"';
    }
}

TEST_F(ModuleTest, NoEffectWhenTheHostDoesNotAnswerTheVersion) {
    // Early enough although the module is already loaded, because the version is asked for when
    // the entry point is called.
    gHost.versionAnswer = 0;
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(gHost.versionQueries, 1);
    auto mainEntry = reinterpret_cast<EntryProc>(dlsym(module, "main"));
    ASSERT_NE(mainEntry, nullptr);
    EXPECT_EQ(mainEntry(hostCallback), nullptr);
    // With a null callback there is no host to ask, so the entry has to return null without
    // calling it.
    EXPECT_EQ(entry(nullptr), nullptr);
}

TEST_F(ModuleTest, InitialDelayOfEachStoredLatencyMode) {
    struct Case {
        const char* stored;
        VstInt32 delay;
    };
    const Case cases[] = {{"0", 0}, {"1", 2048}, {"2", 8192}};
    for (const Case& c : cases) {
        // The stored mode is taken up at construction, so the file is rewritten before each open()
        // and the effect is closed at the end of the pass.
        writeRegistry(std::string("LatencyMode=") + c.stored + "\n");
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(e->initialDelay, c.delay) << "LatencyMode " << c.stored;
        closeEffect();
    }
    // Any other stored mode is put back to 0 in the store, and the delay is 0.
    for (const char* stored : {"3", "-1", "99"}) {
        writeRegistry(std::string("LatencyMode=") + stored + "\n");
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(e->initialDelay, 0) << "LatencyMode " << stored;
        // Read while the effect is still open: the corrected mode has to reach the file during
        // construction, not at closing.
        EXPECT_NE(readRegistry().find("LatencyMode=0"), std::string::npos) << readRegistry();
        closeEffect();
    }
}

TEST_F(ModuleTest, ParameterNamesDisplaysAndLabels) {
    ASSERT_NE(open(), nullptr);
    for (int i = 0; i < kNumHostParams; ++i) {
        // The expected texts come from the parameter tables called directly, so this checks that
        // the module hands out the same texts through the dispatcher.
        EXPECT_EQ(text(effGetParamName, i), getParamName(i)) << i;
        EXPECT_EQ(text(effGetParamLabel, i), " ") << i;
        EXPECT_EQ(dispatch(effCanBeAutomated, i), isParamAutomatable(i) ? 1 : 0) << i;
        if (i != toIndex(ParamId::IRMainTime) && i != toIndex(ParamId::RevMode)) {
            EXPECT_EQ(text(effGetParamDisplay, i), getParamDisplay(i, getParamDefault(i))) << i;
        }
    }
    // An id without a parameter still gets a name built from its number, negative ones included,
    // while its display is a single space.
    EXPECT_EQ(text(effGetParamName, 70), "ParIdx 70");
    EXPECT_EQ(text(effGetParamName, -2), "ParIdx -2");
    EXPECT_EQ(text(effGetParamDisplay, 61), " ");
    // Internal ids answer through the same path.
    EXPECT_EQ(text(effGetParamName, 108), "LatencyMode");
    EXPECT_EQ(text(effGetParamDisplay, 100), " OFF ");
}

TEST_F(ModuleTest, ParametersKeepTheirValues) {
    ASSERT_NE(open(), nullptr);
    for (int i = 0; i < kNumHostParams; ++i) {
        if (i == toIndex(ParamId::RevMode))
            continue; // a mode change is carried out by the engine over several idle calls
        // Since 37 and 101 share no factor, ids less than 101 apart get different values: id 3
        // gives 111 % 101 = 10, so 0.10, and id 4 gives 148 % 101 = 47, so 0.47. A value read from
        // the wrong parameter would therefore show.
        const float v = static_cast<float>((i * 37) % 101) / 100.0f;
        e->setParameter(e, i, v);
        EXPECT_FLOAT_EQ(e->getParameter(e, i), v) << i;
    }
    // A value above 1 is clamped to 1. An id that cannot be read answers -1, which lies outside
    // the 0 to 1 range of a parameter.
    e->setParameter(e, 3, 1.5f);
    EXPECT_EQ(e->getParameter(e, 3), 1.0f);
    EXPECT_EQ(e->getParameter(e, 90), -1.0f);
}

TEST_F(ModuleTest, HostTextEntrySetsTheValueItStandsFor) {
    ASSERT_NE(open(), nullptr);
    struct Case {
        int id;
        const char* text;
        float value;
    };
    // value is the normalised parameter the text must produce, so "50" for id 0 reads back as 0.5.
    // Numbers with or without a unit, a choice given by name and an infinite value are all
    // covered.
    const Case cases[] = {
        {0, "50", 0.5f}, {14, "-50 %", 0.25f}, {7, "church", 0.6f}, {46, "6 dB", 0.75f}, {13, "+inf", 1.0f},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(dispatch(effString2Parameter, c.id, 0, t.data()), 1) << c.text;
        EXPECT_NEAR(e->getParameter(e, c.id), c.value, 1e-6f) << c.text;
        // What the host shows afterwards is what was typed, to the rounding of the text.
        std::string shown = text(effGetParamDisplay, c.id);
        std::string again = shown;
        // Entering the shown text may move the value within the rounding of the display, but the
        // display itself has to stay the same, or the text would drift with repeated entry.
        dispatch(effString2Parameter, c.id, 0, again.data());
        EXPECT_EQ(text(effGetParamDisplay, c.id), shown) << c.text;
    }
    std::string t = "1";
    // A result of 0 is the refusal. With 61 host parameters, 61 is one past the last id and -1
    // lies before the first.
    EXPECT_EQ(dispatch(effString2Parameter, 61, 0, t.data()), 0);
    EXPECT_EQ(dispatch(effString2Parameter, -1, 0, t.data()), 0);
    EXPECT_EQ(dispatch(effString2Parameter, 0, 0, nullptr), 0);
}

TEST_F(ModuleTest, TextsNeverRunPastTheHostBuffer) {
    ASSERT_NE(open(), nullptr);
    // Display texts: at most 32 bytes with the terminator.
    for (int i = 0; i < 120; ++i) {
        char buffer[64];
        // The filler makes stray writes visible: a terminator must lie within bytes 0 to 31, and
        // bytes 32 to 63 must still be X. The loop runs to 119 and so covers ids beyond the host
        // parameters as well.
        std::memset(buffer, 'X', sizeof buffer);
        dispatch(effGetParamDisplay, i, 0, buffer);
        EXPECT_NE(std::memchr(buffer, 0, 32), nullptr) << i;
        for (size_t k = 32; k < sizeof buffer; ++k)
            ASSERT_EQ(buffer[k], 'X') << "display of " << i << " wrote byte " << k;
    }
    // Program names: at most 24 bytes with the terminator, even after a longer name was set.
    std::string longName(40, 'n');
    // Of the 40 characters the first 23 must come back, with the terminator as the 24th byte,
    // through both opcodes that return a program name.
    dispatch(effSetProgramName, 0, 0, longName.data());
    for (VstInt32 op : {effGetProgramName, effGetProgramNameIndexed}) {
        char buffer[64];
        std::memset(buffer, 'X', sizeof buffer);
        dispatch(op, 0, 0, buffer);
        EXPECT_EQ(std::string(buffer), std::string(23, 'n')) << op;
        for (size_t k = 24; k < sizeof buffer; ++k)
            ASSERT_EQ(buffer[k], 'X') << op << " wrote byte " << k;
    }
}

TEST_F(ModuleTest, Programs) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(text(effGetProgramName), "Large Studio");
    char name[64] = {};
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 0, 0, name), 1);
    EXPECT_STREQ(name, "Large Studio");
    // The effect has one program, so index 1 is out of range for reading a name and for copying
    // alike.
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 1, 0, name), 0);
    EXPECT_EQ(dispatch(effCopyProgram, 1), 0);
    EXPECT_EQ(dispatch(effCopyProgram, 0), 1);
    // The program number travels in value, not in index. Program 1 does not exist, so the current
    // one stays 0.
    dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(dispatch(effGetProgram), 0);
    std::string renamed = "Drums";
    dispatch(effSetProgramName, 0, 0, renamed.data());
    EXPECT_EQ(text(effGetProgramName), "Drums");
}

TEST_F(ModuleTest, SavingAProgramKeepsTheHostsChunkValid) {
    ASSERT_NE(open(), nullptr);
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    // A copy is needed because data points into memory owned by the effect, and the check below
    // reads that same memory again.
    const std::vector<unsigned char> before(static_cast<unsigned char*>(data),
                                            static_cast<unsigned char*>(data) + size);
    // Storing the program writes the state again; the bytes the host holds must survive it.
    EXPECT_EQ(dispatch(effCopyProgram, 0), 1);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<unsigned char*>(data),
                                         static_cast<unsigned char*>(data) + size),
              before);
}

TEST_F(ModuleTest, SpeakerArrangementAndBypass) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(e->getParameter(e, toIndex(ParamId::InputMono2All)), 0.0f);
    VstSpeakerArrangement mono{}, stereo{};
    mono.numChannels = 1;
    stereo.numChannels = 2;
    // The input arrangement is a pointer carried in value, the output arrangement goes in ptr. The
    // answer is 0 for stereo and for mono, so the parameter is what shows the difference: a
    // one-channel input turns InputMono2All on.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), &stereo), 0);
    EXPECT_EQ(e->getParameter(e, toIndex(ParamId::InputMono2All)), 0.0f);
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &stereo), 0);
    EXPECT_EQ(e->getParameter(e, toIndex(ParamId::InputMono2All)), 1.0f);
    EXPECT_EQ(dispatch(effSetBypass, 0, 1), 0);
    EXPECT_EQ(dispatch(effSetBypass, 0, 0), 0);
}

TEST_F(ModuleTest, ProcessesAStereoBlock) {
    ASSERT_NE(open(), nullptr);
    // Sample rate and block size are given while the effect is still suspended. effMainsChanged
    // with 1 then resumes it, and with 0 at the end suspends it again.
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 0, 256);
    dispatch(effMainsChanged, 0, 1);
    std::vector<float> inL(256, 0.0f), inR(256, 0.0f), outL(256, 7.0f), outR(256, 7.0f);
    inL[0] = inR[0] = 1.0f;
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    // The input buffers are reused, so the click at sample 0 comes again at the start of each
    // block of 256.
    for (int block = 0; block < 8; ++block)
        e->processReplacing(e, ins, outs, 256);
    for (float v : outL)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(dispatch(effIdle), 1);
    dispatch(effMainsChanged, 0, 0);
}

TEST_F(ModuleTest, KeysAndWheelWithoutADisplay) {
    // getenv returns a pointer into the environment, so the text is copied before the variable is
    // removed. The pointer itself still tells at the end whether there was a value to restore.
    const char* display = std::getenv("DISPLAY");
    const std::string previous = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(dispatch(effKeysRequired), 0); // inverted on the wire: the effect wants keys
    EXPECT_EQ(
        dispatch(effVendorSpecific, fourCC('s', 't', 'C', 'A'), fourCC('W', 'h', 'e', 'e'), nullptr, 1.0f),
        0);
    // Without a display the editor cannot open, and the call has to answer 0 instead of bringing
    // the host down.
    EXPECT_EQ(dispatch(effEditOpen), 0);
    if (display != nullptr)
        ::setenv("DISPLAY", previous.c_str(), 1);
}

} // namespace

// Hosts scan plug-ins without a display: loading the module and constructing an effect opens
// no font file and no font cache (the font engine starts at the first text measured).
TEST_F(ModuleTest, NoFontIsOpenedAtLoadOrConstruction) {
    ASSERT_NE(open(), nullptr);
    // The map lists the files mapped into this process by path, so a mapped font or font cache
    // shows here. It covers the whole process, which includes whatever ran before this test.
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.good());
    std::string line;
    while (std::getline(maps, line)) {
        for (const char* mark : {".ttf", ".otf", ".ttc", ".pfb", "/fontconfig/", ".cache-"})
            EXPECT_EQ(line.find(mark), std::string::npos) << line;
    }
}
