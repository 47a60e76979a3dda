/*
 * Drives an effect as a host does, through the function pointers of its AEffect record, and checks
 * which virtual operation each opcode reaches and what comes back. A probe subclass leaves a short
 * trace of its calls in a string. Requests in the other direction land in a callback that logs
 * them in a global list and returns a global answer. The fixture resets these globals before it
 * builds the effect, and closes the effect through the dispatcher, which deletes it. The bounded
 * text copy is tested separately, without an effect.
 */
#include "AEffEditor.h"
#include "AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vst;

namespace {

// One request from the effect to the host. The text is a copy, so it stays valid after the
// caller's buffer is gone.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    std::string text;
};

std::vector<HostCall> gHostCalls;
// Returned for whatever opcode arrives, so a test sets it before the call whose answer matters.
VstIntPtr gHostAnswer = 1;

// Reads ptr as a C string only for audioMasterCanDo; for other opcodes it need not point to text
// and is not touched.
VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    gHostCalls.push_back(
        {opcode, index, value, opt, opcode == audioMasterCanDo && ptr ? static_cast<const char*>(ptr) : ""});
    return gHostAnswer;
}

// Global because it must outlive the effect whose destructor it counts.
int gDestroyed = 0;

// An effect that records which operation the dispatcher reached.
class ProbeEffect : public AudioEffectX {
public:
    ProbeEffect() : AudioEffectX(recordingHost, 3, 5) {}
    ~ProbeEffect() override { ++gDestroyed; }

    // Ignores the inputs, which lets a test pass null for them.
    void processReplacing(float**, float** outputs, VstInt32 n) override {
        for (VstInt32 i = 0; i < n; ++i)
            outputs[0][i] = 1.0f;
    }
    void setParameter(VstInt32 index, float value) override { last = "setParameter " + num(index, value); }
    float getParameter(VstInt32 index) override { return index * 0.25f; }
    void getParameterName(VstInt32 index, char* text) override {
        vstCopyText(text, num(index, 0).c_str(), 32);
    }
    void suspend() override { last = "suspend"; }
    void resume() override { last = "resume"; }
    // The base call stores the rate that getSampleRate reports. The trace is appended, not
    // replaced, so that one dispatch calling both setters shows their order.
    void setSampleRate(float rate) override {
        AudioEffectX::setSampleRate(rate);
        last += " rate";
    }
    void setBlockSize(VstInt32 size) override {
        AudioEffectX::setBlockSize(size);
        last += " block";
    }
    // Answers false even though the call arrived, so a test can tell the returned value apart from
    // the fact that the operation was reached.
    bool setBypass(bool onOff) override {
        last = onOff ? "bypass on" : "bypass off";
        return false;
    }
    VstInt32 canDo(char* text) override { return std::strcmp(text, "yes") == 0 ? 1 : -1; }
    bool keysRequired() override { return wantKeys; }
    VstInt32 fxIdle() override { return 7; }
    // Hands out a pointer to the effect's own member and returns its size in bytes; the caller
    // gets no copy and must not free it.
    VstInt32 getChunk(void** data, bool isPreset) override {
        *data = chunk;
        last = isPreset ? "program chunk" : "bank chunk";
        return 4;
    }
    // Takes exactly size bytes, with no need for a terminator. A negative size would become a huge
    // count in the string constructor, so the dispatcher has to refuse it before this point.
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override {
        last = std::string(static_cast<char*>(data), size) + (isPreset ? " program" : " bank");
        return 1;
    }
    // A null arrangement shows up as -1 in the trace.
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override {
        last = "speakers " + std::to_string(input ? input->numChannels : -1) + " " +
               std::to_string(output ? output->numChannels : -1);
        return true;
    }
    VstIntPtr vendorSpecific(VstInt32 a, VstIntPtr b, void*, float f) override {
        last = "vendor " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(f);
        return 3;
    }

    // std::to_string prints six decimals, so num(2, 0.5f) gives "2:0.500000". Tests build their
    // expected text with the same function, which keeps the formatting out of the comparison.
    static std::string num(VstInt32 index, float value) {
        return std::to_string(index) + ":" + std::to_string(value);
    }

    using AudioEffectX::setEditor;
    std::string last;
    bool wantKeys = false;
    char chunk[4] = {'a', 'b', 'c', 'd'};
};

// Accepts key presses and keeps the last one. Key releases are not overridden, so they show the
// base class's answer.
class ProbeEditor : public AEffEditor {
public:
    explicit ProbeEditor(AudioEffect* e) : AEffEditor(e) {}
    bool onKeyDown(VstKeyCode& key) override {
        lastKey = key;
        return true;
    }
    bool onWheel(float) override { return true; }
    VstKeyCode lastKey{};
};

class AudioEffectXTest : public ::testing::Test {
protected:
    void SetUp() override {
        gHostCalls.clear();
        gHostAnswer = 1;
        gDestroyed = 0;
        effect = new ProbeEffect;
        e = effect->getAeffect();
    }
    // effClose deletes the effect, so there is no delete here. A test that closes the effect
    // itself must set the pointer to null, or it would be closed twice.
    void TearDown() override {
        if (effect != nullptr)
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }
    VstIntPtr dispatch(VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0) {
        return e->dispatcher(e, op, index, value, ptr, opt);
    }
    ProbeEffect* effect = nullptr;
    AEffect* e = nullptr;
};

TEST_F(AudioEffectXTest, RecordDefaults) {
    EXPECT_EQ(e->magic, fourCC('V', 's', 't', 'P'));
    EXPECT_EQ(e->object, effect);
    EXPECT_EQ(e->numPrograms, 3);
    EXPECT_EQ(e->numParams, 5);
    EXPECT_EQ(e->flags, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_NE(e->processReplacing, nullptr);
    effect->setUniqueID(fourCC('Q', 'K', 'O', 'V'));
    // The first character lands in the highest byte: Q is 0x51, K 0x4B, O 0x4F and V 0x56.
    EXPECT_EQ(static_cast<uint32_t>(e->uniqueID), 0x514B4F56u);
    effect->canMono();
    effect->canProcessReplacing();
    effect->programsAreChunks();
    EXPECT_EQ(e->flags, effFlagsCanMono | effFlagsCanReplacing | effFlagsProgramChunks);
    // Clearing one capability must leave the other bits as they are.
    effect->canMono(false);
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsProgramChunks);
    effect->setInitialDelay(2048);
    EXPECT_EQ(e->initialDelay, 2048);
}

TEST_F(AudioEffectXTest, ProcessAndParameterEntries) {
    float out[4] = {};
    float* outs[1] = {out};
    e->processReplacing(e, nullptr, outs, 4);
    EXPECT_EQ(out[3], 1.0f);
    e->setParameter(e, 2, 0.5f);
    EXPECT_EQ(effect->last, "setParameter " + ProbeEffect::num(2, 0.5f));
    EXPECT_EQ(e->getParameter(e, 3), 0.75f);
}

TEST_F(AudioEffectXTest, DispatcherReachesTheOperations) {
    char text[64] = {};
    dispatch(effGetParamName, 4, 0, text);
    EXPECT_STREQ(text, ProbeEffect::num(4, 0).c_str());
    // The value argument selects the operation: 1 resumes and 0 suspends.
    dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(effect->last, "resume");
    dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(effect->last, "suspend");
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(effect->getSampleRate(), 48000.0f);
    // The setters append to the trace, so it is emptied first. The result " block rate" then
    // proves that the block size is set before the sample rate.
    effect->last.clear();
    dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr, 96000.0f);
    EXPECT_EQ(effect->last, " block rate");
    EXPECT_EQ(effect->getBlockSize(), 256);
    EXPECT_EQ(effect->getSampleRate(), 96000.0f);
    EXPECT_EQ(dispatch(effSetBypass, 0, 1), 0);
    EXPECT_EQ(effect->last, "bypass on");

    // Arrays rather than literals, because ptr is a non-const void pointer.
    char yes[] = "yes", no[] = "no";
    EXPECT_EQ(dispatch(effCanDo, 0, 0, yes), 1);
    EXPECT_EQ(dispatch(effCanDo, 0, 0, no), -1);
    EXPECT_EQ(dispatch(effIdle), 7);
    EXPECT_EQ(dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effCanBeAutomated, 1), 1);
    EXPECT_EQ(dispatch(effGetNumProgramCategories), 1);

    // Keys: the answer is inverted on the wire.
    EXPECT_EQ(dispatch(effKeysRequired), 1);
    effect->wantKeys = true;
    EXPECT_EQ(dispatch(effKeysRequired), 0);

    // Index, value and opt arrive as the first, second and last argument; 1.5 is exact in binary,
    // so its printed form is certain.
    EXPECT_EQ(dispatch(effVendorSpecific, 11, 22, nullptr, 1.5f), 3);
    EXPECT_EQ(effect->last, "vendor 11 22 1.500000");

    VstSpeakerArrangement mono{}, stereo{};
    mono.numChannels = 1;
    stereo.numChannels = 2;
    // The input arrangement travels as an integer in value and the output arrangement in ptr.
    // Different channel counts would reveal a swap.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &stereo), 1);
    EXPECT_EQ(effect->last, "speakers 1 2");
}

TEST_F(AudioEffectXTest, Programs) {
    // With three programs the valid numbers are 0 to 2, so 2 is the highest that is accepted.
    dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(dispatch(effGetProgram), 2);
    dispatch(effSetProgram, 0, 3); // out of range: ignored
    dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(dispatch(effGetProgram), 2);
}

TEST_F(AudioEffectXTest, Chunks) {
    void* data = nullptr;
    // Index 0 asks for the whole bank and 1 for a single program. The answer is the byte count,
    // and data ends up pointing into the effect itself.
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &data), 4);
    EXPECT_EQ(data, effect->chunk);
    EXPECT_EQ(effect->last, "bank chunk");
    dispatch(effGetChunk, 1, 0, &data);
    EXPECT_EQ(effect->last, "program chunk");
    char bytes[] = "xyz";
    // The size 3 leaves out the array's terminating zero.
    EXPECT_EQ(dispatch(effSetChunk, 1, 3, bytes), 1);
    EXPECT_EQ(effect->last, "xyz program");
    EXPECT_EQ(dispatch(effSetChunk, 0, 3, bytes), 1);
    EXPECT_EQ(effect->last, "xyz bank");
    // A negative size and a null destination are both answered with 0. The probe would have
    // returned 1 or 4, so neither call got through to it.
    EXPECT_EQ(dispatch(effSetChunk, 0, -1, bytes), 0);
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, nullptr), 0);
}

TEST_F(AudioEffectXTest, NullTextPointersAreIgnored) {
    // The probe's canDo returns only 1 or -1 and would pass the null to strcmp, so the 0 for
    // effCanDo must come from the dispatcher.
    for (VstInt32 op : {effGetParamName, effGetParamDisplay, effGetParamLabel, effGetProgramName,
                        effSetProgramName, effGetEffectName, effGetVendorString, effGetProductString,
                        effCanDo, effGetProgramNameIndexed, effString2Parameter})
        EXPECT_EQ(dispatch(op, 0, 0, nullptr), 0) << op;
}

TEST_F(AudioEffectXTest, EditorOpcodes) {
    EXPECT_EQ(dispatch(effEditOpen), 0); // no editor
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);

    // Attaching an editor also raises the record's editor flag, by which a host learns that there
    // is one.
    effect->setEditor(new ProbeEditor(effect));
    EXPECT_EQ(e->flags & effFlagsHasEditor, effFlagsHasEditor);
    int window = 0;
    dispatch(effEditOpen, 0, 0, &window);
    EXPECT_TRUE(effect->getEditor()->isOpen());
    dispatch(effEditClose);
    EXPECT_FALSE(effect->getEditor()->isOpen());
    // The character comes in index, the virtual key in value and the modifier in opt, where 4.0 is
    // converted to the integer 4.
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 3, nullptr, 4.0f), 1);
    auto* editor = static_cast<ProbeEditor*>(effect->getEditor());
    EXPECT_EQ(editor->lastKey.character, 'a');
    EXPECT_EQ(editor->lastKey.virt, 3);
    EXPECT_EQ(editor->lastKey.modifier, 4);
    EXPECT_EQ(dispatch(effEditKeyUp, 'a', 3), 0);
    // The editor is deleted with the effect (checked by the sanitizer build).
}

TEST_F(AudioEffectXTest, HostCallbacks) {
    // Does two things: sets the parameter on the effect itself and reports the change to the host.
    effect->setParameterAutomated(3, 0.25f);
    ASSERT_EQ(gHostCalls.size(), 1u);
    EXPECT_EQ(effect->last, "setParameter " + ProbeEffect::num(3, 0.25f));
    EXPECT_EQ(gHostCalls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(gHostCalls[0].index, 3);
    EXPECT_EQ(gHostCalls[0].opt, 0.25f);

    gHostCalls.clear();
    char supplyIdle[] = "supplyIdle";
    gHostAnswer = 1;
    EXPECT_EQ(effect->canHostDo(supplyIdle), 1);
    EXPECT_TRUE(effect->needIdle());
    EXPECT_TRUE(effect->sizeWindow(750, 410));
    EXPECT_TRUE(effect->beginEdit(7));
    EXPECT_TRUE(effect->endEdit(7));
    EXPECT_TRUE(effect->ioChanged());
    gHostAnswer = 4;
    EXPECT_EQ(effect->getCurrentProcessLevel(), 4);
    // Each of the seven requests makes exactly one host call, so the positions below follow the
    // order of the calls above.
    ASSERT_EQ(gHostCalls.size(), 7u);
    EXPECT_EQ(gHostCalls[0].opcode, audioMasterCanDo);
    EXPECT_EQ(gHostCalls[0].text, "supplyIdle");
    EXPECT_EQ(gHostCalls[1].opcode, audioMasterNeedIdle);
    EXPECT_EQ(gHostCalls[2].opcode, audioMasterSizeWindow);
    // Width goes in index and height in value.
    EXPECT_EQ(gHostCalls[2].index, 750);
    EXPECT_EQ(gHostCalls[2].value, 410);
    EXPECT_EQ(gHostCalls[3].opcode, audioMasterBeginEdit);
    EXPECT_EQ(gHostCalls[3].index, 7);
    EXPECT_EQ(gHostCalls[4].opcode, audioMasterEndEdit);
    EXPECT_EQ(gHostCalls[5].opcode, audioMasterIOChanged);
    EXPECT_EQ(gHostCalls[6].opcode, audioMasterGetCurrentProcessLevel);

    gHostAnswer = 0;
    EXPECT_EQ(effect->getMasterVersion(), 1); // a silent host counts as version 1
    EXPECT_FALSE(effect->needIdle());
}

TEST_F(AudioEffectXTest, CloseDeletesTheEffect) {
    EXPECT_EQ(dispatch(effClose), 1);
    // The object is gone and the pointer dangles; null keeps TearDown from closing it again.
    effect = nullptr;
    EXPECT_EQ(gDestroyed, 1);
}

TEST(VstCopyText, CopiesWhatFitsAndTerminates) {
    struct Case {
        const char* name;
        const char* src;
        size_t capacity;
        const char* expected;
    };
    const Case cases[] = {
        {"fits", "abc", 8, "abc"},           {"exactly fills", "abcdefg", 8, "abcdefg"},
        {"cut", "abcdefghij", 8, "abcdefg"}, {"capacity one", "abc", 1, ""},
        {"null source", nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        // Larger than any capacity in the table, so the bytes after the capacity still belong to
        // the array and reveal an overrun. Capacity 8 keeps seven characters plus the terminator.
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        vstCopyText(buffer, c.src, c.capacity);
        EXPECT_STREQ(buffer, c.expected) << c.name;
        for (size_t i = c.capacity; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 'X') << c.name << " wrote past the buffer at " << i;
    }
    // With capacity 0 there is no room even for the terminator, so nothing may be written.
    char untouched = 'X';
    vstCopyText(&untouched, "abc", 0);
    EXPECT_EQ(untouched, 'X');
}

} // namespace
