// The VST 2 binary interface between a host and a plug-in module: the effect record,
// the dispatcher opcodes, the host-callback opcodes and the few records they pass.
// Declared from the public knowledge of the ABI; layouts are checked by static_asserts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst {

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

// Declared ahead of its definition because the function types below take an AEffect pointer, while
// the record itself holds pointers of those types.
struct AEffect;

using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// Four characters packed big-endian into 32 bits ('VstP', 'QKOV').
constexpr VstInt32 fourCC(char a, char b, char c, char d) {
    // Each character passes through unsigned char first; a negative char would otherwise
    // sign-extend and overwrite the bytes above it. The shifts are done unsigned so that a first
    // character of 0x80 or more can reach bit 31.
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// Works out to 0x56737450: V is 0x56, s is 0x73, t is 0x74 and P is 0x50.
constexpr VstInt32 kEffectMagic = fourCC('V', 's', 't', 'P');

// Host and plug-in are compiled separately and share this record by memory layout alone, so the
// order, type and size of the fields must not change. On x86-64 four padding bytes follow magic,
// which puts dispatcher at offset 8.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // accumulating process (deprecated in 2.4, still called by some hosts)
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A combination of VstAEffectFlags bits. On x86-64 it sits at offset 56 and is followed by
    // four padding bytes, so resvd1 starts at 64.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object; // the AudioEffect behind the record
    void* user;   // free for the host
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record up to its fixed size: on x86-64 it starts at offset 136, and 136 + 56 =
    // 192.
    char future[56];
};

#if defined(__x86_64__)
// The expected numbers depend on 8-byte pointers and their alignment, so they are checked for this
// architecture only.
static_assert(sizeof(AEffect) == 192, "AEffect must be 192 bytes on x86-64");
static_assert(offsetof(AEffect, processReplacing) == 120, "processReplacing must sit at offset 120");
static_assert(offsetof(AEffect, object) == 96, "object must sit at offset 96");
static_assert(offsetof(AEffect, uniqueID) == 112, "uniqueID must sit at offset 112");
#endif

// Each flag is a single bit, so flags can be combined with | and tested with &. The positions are
// part of the ABI, and the gaps between them have to stay.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanMono = 1 << 3, // deprecated in 2.4, still set by canMono()
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in (dispatcher).
enum AEffectOpcodes : VstInt32 {
    // The numbers are what crosses the binary boundary. Renumbering or closing a gap would make a
    // host's request reach a different operation.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    // Opcodes below this one have no case in AudioEffectX::dispatcher and fall through to the base
    // class, as do the later ones it does not list.
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,
    effGetDestinationBuffer = 37,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    // Carries two pointers: the input arrangement in value and the output arrangement in ptr.
    effSetSpeakerArrangement = 42,
    // Packs both settings into one call: the block size in value, the sample rate in opt.
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetIcon = 54,
    effSetViewPosition = 55,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    // AudioEffectX::dispatcher returns the value it was given and calls no virtual operation.
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in -> host (audioMaster callback).
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    // The number 5 has no name here, so the sequence jumps from 4 to 6 and must keep doing so.
    audioMasterWantMidi = 6,
    // The value slot holds a mask of VstTimeInfoFlags saying which fields are wanted; the result
    // is the address of a VstTimeInfo, or 0.
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    // Brackets a user's change of the parameter given in index. Each begin needs a matching
    // audioMasterEndEdit with the same index, so that the host can treat the changes between them
    // as one gesture.
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
};

// Answers of audioMasterGetCurrentProcessLevel.
enum VstProcessLevels : VstInt32 {
    // Also what getCurrentProcessLevel returns when the host does not answer, so the two cases
    // cannot be told apart.
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

// Text opcodes pass a bare char pointer without a size, so whoever writes the text has to keep
// within these limits on its own.
enum VstStringLimits : VstInt32 {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
};

// Answers to effGetPlugCategory. The list skips from 2 to 6, and the explicit 6 must stay because
// the host compares numbers.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategRoomFx = 6,
};

// The key that effEditKeyDown/effEditKeyUp pass: index = character, value = virtual key,
// opt = modifier bits.
struct VstKeyCode {
    // AudioEffectX::dispatcher fills this record by position from index, value and opt, so
    // reordering the fields would put the values in the wrong places.
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

// Holds edges, not a size, and the order is top before left. With top 0, left 0, bottom 300 and
// right 400 the rectangle is 400 wide and 300 high.
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// The 112 bytes are four floats (16), the name (64), the type (4) and the reserved tail (28), with
// no padding between them.
struct VstSpeakerProperties {
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    VstInt32 type;
    char future[28];
};
static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties is 112 bytes");

// Room for eight speakers is declared, so the record takes 8 + 8 * 112 = 904 bytes.
struct VstSpeakerArrangement {
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

// The same bits serve twice: as the filter passed to getTimeInfo and in the flags field of the
// answer. The two transport bits describe the state of playback, while the Valid bits say which
// fields were filled.
enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstTimeSigValid = 1 << 13,
};

// The eight doubles come before the six 32-bit integers, which keeps the fields free of padding:
// 64 + 24 = 88 bytes.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // To be tested before an optional field is read: tempo, for instance, means something only
    // when kVstTempoValid is set.
    VstInt32 flags;
};

// Version 2.4 written as a whole number; it is the default answer of AudioEffectX::getVstVersion.
constexpr VstInt32 kVstVersion = 2400;

} // namespace vst
