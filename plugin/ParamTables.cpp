/*
 * Translates between parameter ids, normalized values from 0 to 1 and the texts a user sees or
 * types. ruleOf maps an id to one rule, and getParamDisplay and paramTextToValue both switch on
 * that rule, so a formula changed in one direction needs its inverse changed in the other. Numeric
 * displays are written into one shared buffer, which the next numeric display overwrites. Typed
 * input is clamped on its way out, so out-of-range text still gives a value from 0 to 1.
 */
#include "ParamTables.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

// Indexed by host parameter id and kept as normalized values. Entry 7, for instance, is 0.4, which
// the pattern rule turns into index 8, "Studio Large".
const float kParamDefaults[kNumHostParams] = {
    1.0f,      0.5f,      0.5f,      0.5f, 0.0f,      0.5f,      0.0f,      0.4f,      1.0f,
    0.0f,      1.0f,      0.924182f, 0.0f, 0.389834f, 0.598389f, 0.252113f, 0.778151f, 0.447158f,
    0.631981f, 0.0f,      0.2f,      0.5f, 1.0f,      0.0f,      0.0f,      0.5f,      1.0f,
    1.0f,      0.0f,      0.0f,      0.0f, 0.0f,      0.0f,      0.5f,      0.5f,      0.5f,
    0.738561f, 0.477121f, 0.0f,      0.5f, 1.0f,      0.5f,      1.0f,      0.0f,      0.211111f,
    0.92605f,  0.5f,      0.825707f, 0.5f, 0.0f,      0.592717f, 0.5f,      0.0f,      0.259384f,
    0.5f,      1.0f,      1.0f,      1.0f, 1.0f,      0.0f,      1.0f,
};

// The position is part of the stored value: name i stands for i * 0.05. Inserting or reordering
// names changes what existing values mean.
const char* const kERPatternNames[kNumERPatterns] = {
    "OFF",           "Booth",        "Club",         "Room",          "Chamber Small", "Chamber Medium",
    "Chamber Large", "Studio Small", "Studio Large", "Scoring Stage", "Philharmonic",  "Concert Hall",
    "Church",        "Opera",        "Vintage 1",    "Vintage 2",
};

// Spaced by 0.125 instead of 0.05, so "Doppler" at index 2 is the value 0.25.
const char* const kModModeNames[kNumModModes] = {"OFF", "Chorus", "Doppler"};

namespace {

// Positional like kParamDefaults: entry i names id i, so both tables must keep the same order.
const char* const kHostParamNames[kNumHostParams] = {
    "Input",      "InWidth",    "OutWidth",     "DryWet",        "PreDelay",
    "ERTailBal",  "Rev Mode",   "ER Pattern",   "ER Spread",     "TailDelay",
    "Density",    "RoomSize",   "Ambience",     "TailMainTime",  "TailLoTime",
    "TailHiTime", "TailLoFreq", "TailHiFreq",   "Color",         "ModMode",
    "ModWidth",   "ModFreq",    "IRStereoMode", "IR Reverse",    "IRAutoGainSwitch",
    "IRGain",     "IR Spread",  "IR Size",      "IRDirectStart", "IRDirectEnd",
    "IRFRSwitch", "IRERStart",  "IREREnd",      "IRMainTime",    "IRLoTime",
    "IRHiTime",   "IRLoFreq",   "IRHiFreq",     "AttackTime",    "AttackSlope",
    "DecayTime",  "DecaySlope", "Length",       "Directivity",   "ERTailCross",
    "HS Freq",    "HS Gain",    "M1 Freq",      "M1 Gain",       "M1 Q",
    "M2 Freq",    "M2 Gain",    "M2 Q",         "LS Freq",       "LS Gain",
    "HS OnOff",   "M1 OnOff",   "M2 OnOff",     "LS OnOff",      "EQ OnOff",
    "Size",
};

// Ids from kNumHostParams up to 92 belong to neither name table, and getParamName gives null for
// them.
constexpr int kFirstInternalId = 93;

// Entry 0 belongs to id 93, so "PlayImportIR" at position 7 is id 100, the number the rule table
// uses.
const char* const kInternalParamNames[kLastParamId - kFirstInternalId + 1] = {
    "ModFileName",
    "RoomTypeString",
    "RoomSizeString",
    "ApplicationString",
    "ImportIRWaveFile1",
    "ImportIRWaveFile2",
    "ImportIRWaveFile3",
    "PlayImportIR",
    "ImportStereoSwitch",
    "IRDirectSwitch",
    "IRRemoveSilence",
    "IRImportGain",
    "RestoreGlobalsInPreset",
    "AuxCtrl1Assignment",
    "AuxCtrl2Assignment",
    "LatencyMode",
    "ToolTipEnable",
    "KnobMode",
    "InputMute",
    "InputMono2All",
    "VUinL",
    "VUinR",
    "VUoutL",
    "VUoutR",
};

// How a value is shown and how a typed text is read back. One rule per id.
enum class Rule {
    None,
    Percent,
    Bipolar,
    Millis200,
    Mode,
    Pattern,
    DecayTime,
    Freq20To2k,
    Freq2kTo20k,
    ColorFreq,
    ModModeName,
    ModRate,
    StereoMode,
    Reverse,
    Switch,
    // Accepts typed text just as Switch does, but getParamDisplay returns null for it.
    SwitchNoDisplay,
    InvertedPercent,
    CrossMillis,
    Freq20To20k,
    GainDb,
    Quality,
    ImportGainDb,
};

// The initializer_list does not own its numbers. They stay valid because the table is a braced
// namespace-scope object that lives as long as the program.
struct RuleIds {
    Rule rule;
    std::initializer_list<int> ids;
};

// The ids of each rule; ids not listed have no display and no text entry.
const RuleIds kRuleIds[] = {
    {Rule::Percent, {0, 3, 5, 8, 10, 11, 12, 20, 25, 26, 27, 28, 29, 31, 32, 33, 38, 40, 42, 60}},
    {Rule::Bipolar, {1, 2, 14, 15, 34, 35, 39, 41}},
    {Rule::Millis200, {4, 9}},
    {Rule::Mode, {6}},
    {Rule::Pattern, {7}},
    {Rule::DecayTime, {13}},
    {Rule::Freq20To2k, {16, 36}},
    {Rule::Freq2kTo20k, {17, 37}},
    {Rule::ColorFreq, {18}},
    {Rule::ModModeName, {19}},
    {Rule::ModRate, {21}},
    {Rule::StereoMode, {22, 101}},
    {Rule::Reverse, {23}},
    {Rule::Switch, {24, 30, 55, 56, 57, 58, 59, 100, 102}},
    {Rule::SwitchNoDisplay, {103}},
    {Rule::InvertedPercent, {43}},
    {Rule::CrossMillis, {44}},
    {Rule::Freq20To20k, {45, 47, 50, 53}},
    {Rule::GainDb, {46, 48, 51, 54}},
    {Rule::Quality, {49, 52}},
    {Rule::ImportGainDb, {104}},
};

// A linear search in which the first match wins, so an id entered under two rules would silently
// follow the earlier one.
Rule ruleOf(int id) {
    for (const RuleIds& entry : kRuleIds) {
        for (int ruleId : entry.ids) {
            if (ruleId == id)
                return entry.rule;
        }
    }
    return Rule::None;
}

// trunc(x) as an index, or -1 when it is no valid index below count (also for NaN and huge x).
int truncIndex(double x, int count) {
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined. It is written negated so that a NaN, which fails each comparison, is rejected
    // too.
    const double t = std::trunc(x);
    if (!(t >= 0.0 && t < count))
        return -1;
    return static_cast<int>(t);
}

// Index of the name that equals text without regard to case, or -1.
int findName(const char* const* names, int count, const char* text) {
    // The whole text has to match: "room" finds index 3, but "room" with a trailing blank finds
    // nothing.
    for (int i = 0; i < count; ++i) {
        if (strcasecmp(names[i], text) == 0)
            return i;
    }
    return -1;
}

// Shared by format and formatInt, so a returned text lasts until the next numeric display. Callers
// copy it first, as ReverbEffect::getParameterDisplay does.
char gDisplayBuffer[64];

// fmt must hold exactly one conversion for a double. Longer output is cut to 63 characters and
// stays terminated.
const char* format(const char* fmt, double value) {
    std::snprintf(gDisplayBuffer, sizeof gDisplayBuffer, fmt, value);
    return gDisplayBuffer;
}

// Kept apart from format because a %d conversion needs a real int argument, not a double.
const char* formatInt(const char* fmt, int value) {
    std::snprintf(gDisplayBuffer, sizeof gDisplayBuffer, fmt, value);
    return gDisplayBuffer;
}

} // namespace

// The order of the tests matters: a NaN fails both and comes out as high. The text entry relies on
// this to turn "nan" into 1.
float clampf(float low, float value, float high) {
    if (value < low)
        return low;
    if (value <= high)
        return value;
    return high;
}

// Gives the position of x between lo and hi on a logarithmic scale. Clamping first keeps the ratio
// at 1 or more, so the logarithm never sees zero or a negative number; lo must be above zero. For
// 200 in 20 to 2000 this is log 10 / log 100 = 0.5.
float normalizeLog(float x, float lo, float hi) {
    const float c = clampf(lo, x, hi);
    return static_cast<float>(std::log(c / lo) / std::log(hi / lo));
}

// The inverse of the squared curve of ColorFreq: 5015 in 20 to 20000 gives the root of 4995 /
// 19980 = 0.25, that is 0.5.
float normalizeSqrt(float x, float lo, float hi) {
    const float c = clampf(lo, x, hi);
    return std::sqrt((c - lo) / (hi - lo));
}

int roundToInt(double x) {
    // Converting a value outside the int range (or NaN) is undefined, so saturate first.
    if (std::isnan(x))
        return 0;
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double r = x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

// Ids beyond the host range are refused first. A negative id reaches the default branch and gives
// true, so setParameterAutomated tests the sign itself.
bool isParamAutomatable(int id) {
    if (id >= kNumHostParams)
        return false;
    switch (id) {
    case 19:
    case 20:
    case 21:
    case 24:
    case 25:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
        return false;
    default:
        return true;
    }
}

// Null means that the id has no name; ReverbEffect::getParameterName then builds a numbered one.
const char* getParamName(int id) {
    if (id >= 0 && id < kNumHostParams)
        return kHostParamNames[id];
    if (id >= kFirstInternalId && id <= kLastParamId)
        return kInternalParamNames[id - kFirstInternalId];
    return nullptr;
}

// The result is a literal, the shared buffer or null for an id without a display. The caller must
// not free it.
const char* getParamDisplay(int id, float v) {
    const double d = v;
    switch (ruleOf(id)) {
    case Rule::None:
    case Rule::SwitchNoDisplay:
        return nullptr;
    case Rule::Percent:
        return formatInt("%d %%", roundToInt(d * 100.0));
    case Rule::Bipolar:
        return formatInt("%d %%", roundToInt((d - 0.5) * 200.0));
    case Rule::Millis200:
        return formatInt("%d ms", roundToInt(d * 200.0));
    case Rule::Mode:
        // The modes lie 0.125 apart and 0.5 rounds to the nearest: 0.125 gives 1.5 and shows "Mode
        // 1". The clamp makes every value from 0.3125 up show "Mode 3".
        return formatInt("Mode %d", static_cast<int>(std::trunc(clampf(0.0f, v * 8.0f + 0.5f, 3.0f))));
    case Rule::Pattern: {
        // Rounds to the nearest step of 0.05: 0.75 gives 15.5 and so the last name, while 0.8
        // gives 16.5, which is past the table and shows dashes.
        const int p = truncIndex(d * 20.0 + 0.5, kNumERPatterns);
        return p < 0 ? " --- " : kERPatternNames[p];
    }
    case Rule::DecayTime:
        // Compared in double: the float 0.99 lies just above 0.99 and already shows "+inf".
        if (d <= 0.99)
            return format("%.1f s", (d + 0.45) / (1.0 - d));
        // The letter i in this text is what the text entry looks for, so the display reads back as
        // 1.
        return "+inf";
    case Rule::Freq20To2k:
        return format("%.0f Hz", 20.0 * std::pow(100.0, d));
    case Rule::Freq2kTo20k:
        return format("%.0f Hz", 2000.0 * std::pow(10.0, d));
    case Rule::ColorFreq:
        // Squaring gives the low frequencies more of the range: 0.5 shows 5015 Hz.
        return format("%.0f Hz", d * d * 19980.0 + 20.0);
    case Rule::ModModeName: {
        const int m = truncIndex(d * 8.0 + 0.5, kNumModModes);
        return m < 0 ? " --- " : kModModeNames[m];
    }
    case Rule::ModRate:
        return format("%1.2f Hz", 0.01 * std::pow(100.0, d));
    case Rule::StereoMode:
        return v >= 0.5f ? "TrueStereo" : "Stereo";
    case Rule::Reverse:
        return v >= 0.5f ? "Reverse" : "Normal";
    case Rule::Switch:
        return v >= 0.5f ? " ON " : " OFF ";
    case Rule::InvertedPercent:
        return formatInt("%d %%", roundToInt((1.0 - d) * 100.0));
    case Rule::CrossMillis:
        return formatInt("%d ms", roundToInt(d * 90.0 + 30.0));
    case Rule::Freq20To20k:
        return format("%.0f Hz", 20.0 * std::pow(1000.0, d));
    case Rule::GainDb:
        return format("%.1f dB", (d - 0.5) * 24.0);
    case Rule::Quality:
        return format("%.1f", 0.5 * std::pow(40.0, d));
    case Rule::ImportGainDb:
        return format("%.1f dB", d * 48.0 - 24.0);
    }
    return nullptr;
}

// Leading blanks are skipped because several rules look at the first letter. Units may stay in the
// text, since atof stops at the first character that is not part of the number; text without a
// number reads as 0.
float paramTextToValue(int id, const char* text) {
    if (text == nullptr)
        return 0.0f;
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    const double x = std::atof(text);
    // The typed number narrowed to float without overflow (a NaN stays NaN).
    const float xf = x > 1e30 ? 1e30f : x < -1e30 ? -1e30f : static_cast<float>(x);

    double r = 0.0;
    switch (ruleOf(id)) {
    case Rule::None:
        return 0.0f;
    case Rule::Percent:
        r = x * 0.01;
        break;
    case Rule::Bipolar:
        r = x * 0.005 + 0.5;
        break;
    case Rule::Millis200:
        r = x * 0.005;
        break;
    case Rule::Mode: {
        // atof would stop at the M of "Mode 3" and give 0, so reading starts at the first digit: 3
        // * 0.125 = 0.375.
        const char* digits = text;
        while (*digits != '\0' && !std::isdigit(static_cast<unsigned char>(*digits)))
            ++digits;
        r = std::atof(digits) * 0.125;
        break;
    }
    case Rule::Pattern: {
        // "Studio Large" is index 8 and gives 0.4. An unknown name falls back to 0, which is
        // "OFF".
        const int i = findName(kERPatternNames, kNumERPatterns, text);
        return i < 0 ? 0.0f : static_cast<float>(i * 0.05);
    }
    case Rule::DecayTime:
        if (std::strchr(text, 'i') != nullptr || std::strchr(text, 'I') != nullptr)
            return 1.0f;
        // Shorter times would give a negative result, and this also keeps -1 away from the divisor
        // below.
        if (x < 0.45)
            return 0.0f;
        // Solves the display formula for the value: 1.9 s gives 1.45 / 2.9 = 0.5, which shows as
        // 1.9 s again.
        r = (x - 0.45) / (x + 1.0);
        break;
    case Rule::Freq20To2k:
        return normalizeLog(xf, 20.0f, 2000.0f);
    case Rule::Freq2kTo20k:
        return normalizeLog(xf, 2000.0f, 20000.0f);
    case Rule::ColorFreq:
        return normalizeSqrt(xf, 20.0f, 20000.0f);
    case Rule::ModModeName: {
        const int i = findName(kModModeNames, kNumModModes, text);
        return i < 0 ? 0.0f : static_cast<float>(i * 0.125);
    }
    case Rule::ModRate:
        return normalizeLog(xf, 0.01f, 1.0f);
    case Rule::StereoMode:
        // The first letter separates "Stereo" from "TrueStereo"; any text without a leading
        // capital S gives 1.
        return text[0] == 'S' ? 0.0f : 1.0f;
    case Rule::Reverse:
        return text[0] == 'R' ? 1.0f : 0.0f;
    case Rule::Switch:
    case Rule::SwitchNoDisplay:
        // The second character is read only after an O was found, so an empty text is never read
        // past its end.
        return (std::toupper(static_cast<unsigned char>(text[0])) == 'O' &&
                std::toupper(static_cast<unsigned char>(text[1])) == 'N')
                   ? 1.0f
                   : 0.0f;
    case Rule::InvertedPercent:
        r = 1.0 - x * 0.01;
        break;
    case Rule::CrossMillis:
        // The inverse of 30 to 120 ms: 75 ms gives 0.5.
        r = (x - 30.0) / 90.0;
        break;
    case Rule::Freq20To20k:
        return normalizeLog(xf, 20.0f, 20000.0f);
    case Rule::GainDb:
        r = x / 24.0 + 0.5;
        break;
    case Rule::Quality:
        return normalizeLog(xf, 0.5f, 20.0f);
    case Rule::ImportGainDb:
        r = (x + 24.0) / 48.0;
        break;
    }
    // Clamped in double; a NaN (the text "nan") gives 1, as clampf does, so none leaves here.
    if (r < 0.0)
        return 0.0f;
    if (r <= 1.0)
        return static_cast<float>(r);
    return 1.0f;
}
