// The parameter index space shared by the host, the editor, the presets and the engine:
// ids, names, display texts, text entry, the automatable flag and the value helpers.
#pragma once

#include <array>

// Every value the effect exchanges is addressed by one of these ids and carried as a float.
// Ids 0-60 are the host parameters; 61-92 are not assigned; 93-116 are internal.
// Scoped, so that the short names (Input, Size, Color) stay out of the global namespace;
// toIndex() gives the integer id.
enum class ParamId : int {
    Input = 0,
    InWidth = 1,
    OutWidth = 2,
    DryWet = 3,
    PreDelay = 4,
    ERTailBal = 5,
    RevMode = 6,
    ERPattern = 7,
    ERSpread = 8,
    TailDelay = 9,
    Density = 10,
    RoomSize = 11,
    Ambience = 12,
    TailMainTime = 13,
    TailLoTime = 14,
    TailHiTime = 15,
    TailLoFreq = 16,
    TailHiFreq = 17,
    Color = 18,
    ModMode = 19,
    ModWidth = 20,
    ModFreq = 21,
    IRStereoMode = 22,
    IRReverse = 23,
    IRAutoGainSwitch = 24,
    IRGain = 25,
    IRSpread = 26,
    IRSize = 27,
    IRDirectStart = 28,
    IRDirectEnd = 29,
    IRFRSwitch = 30,
    IRERStart = 31,
    IREREnd = 32,
    IRMainTime = 33,
    IRLoTime = 34,
    IRHiTime = 35,
    IRLoFreq = 36,
    IRHiFreq = 37,
    AttackTime = 38,
    AttackSlope = 39,
    DecayTime = 40,
    DecaySlope = 41,
    Length = 42,
    Directivity = 43,
    ERTailCross = 44,
    HSFreq = 45,
    HSGain = 46,
    M1Freq = 47,
    M1Gain = 48,
    M1Q = 49,
    M2Freq = 50,
    M2Gain = 51,
    M2Q = 52,
    LSFreq = 53,
    LSGain = 54,
    HSOnOff = 55,
    M1OnOff = 56,
    M2OnOff = 57,
    LSOnOff = 58,
    EQOnOff = 59,
    Size = 60,
    ModFileName = 93,
    RoomTypeString = 94,
    RoomSizeString = 95,
    ApplicationString = 96,
    ImportIRWaveFile1 = 97,
    ImportIRWaveFile2 = 98,
    ImportIRWaveFile3 = 99,
    PlayImportIR = 100,
    ImportStereoSwitch = 101,
    IRDirectSwitch = 102,
    IRRemoveSilence = 103,
    IRImportGain = 104,
    RestoreGlobalsInPreset = 105,
    AuxCtrl1Assignment = 106,
    AuxCtrl2Assignment = 107,
    LatencyMode = 108,
    ToolTipEnable = 109,
    KnobMode = 110,
    InputMute = 111,
    InputMono2All = 112,
    VUinL = 113,
    VUinR = 114,
    VUoutL = 115,
    VUoutR = 116,
};

constexpr int toIndex(ParamId id) {
    return static_cast<int>(id);
}

// Ids 0 .. kNumHostParams-1 are announced to the host.
constexpr int kNumHostParams = 61;
// The highest id that has a name.
constexpr int kLastParamId = 116;


// Early-reflection pattern names, index = pattern number.
constexpr int kNumERPatterns = 16;
extern const char* const kERPatternNames[kNumERPatterns];

// Modulation mode names, index = mode number.
constexpr int kNumModModes = 3;
extern const char* const kModModeNames[kNumModModes];

// low when value < low, else value when value <= high, else high (note the argument order).
float clampf(float low, float value, float high);
// x clamped to [lo, hi], then ln(x / lo) / ln(hi / lo).
float normalizeLog(float x, float lo, float hi);
// x clamped to [lo, hi], then sqrt((x - lo) / (hi - lo)).
float normalizeSqrt(float x, float lo, float hi);
// Nearest integer, halves away from zero; saturates outside the int range, 0 for NaN.
int roundToInt(double x);

// The value a new effect starts with for host parameter id (the engine applies them); 0 for
// other ids.
float getParamDefault(int id);
// The defaults of ids 0 .. kNumHostParams-1.
std::array<float, kNumHostParams> hostParamDefaults();
// True for the host parameters the host may automate (signed compare: negative ids answer true).
bool isParamAutomatable(int id);
// The parameter's name; null for ids without one.
const char* getParamName(int id);
// The display text of value v in a static buffer that the next call overwrites; null for ids
// without a display. GUI thread only.
const char* getParamDisplay(int id, float v);
// The value 0..1 that a typed text stands for; 0 for ids without a rule.
float paramTextToValue(int id, const char* text);
