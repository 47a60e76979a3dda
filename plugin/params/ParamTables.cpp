/*
 * Gives each named parameter one table row and answers every lookup from it: name, default,
 * automatable flag, and the rule that converts between a normalized value and text. An id becomes
 * a row position, and the row's rule picks the case in getParamDisplay or its counterpart in
 * paramTextToValue. Apart from rounding and out-of-range values, text shown by the first is read
 * back by the second, so a formula has to change in both. Lookup goes by position, which a
 * compile-time check on the row order protects. Formatted numbers share one static buffer.
 */
#include "ParamTables.h"

#include "ParamValues.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The position is part of the parameter's value: pattern i is stored as i * 0.05, so reordering or
// inserting names changes what existing values select. The default 0.4 gives index 8, "Studio
// Large".
const char* const kERPatternNames[kNumERPatterns] = {
    "OFF",           "Booth",        "Club",         "Room",          "Chamber Small", "Chamber Medium",
    "Chamber Large", "Studio Small", "Studio Large", "Scoring Stage", "Philharmonic",  "Concert Hall",
    "Church",        "Opera",        "Vintage 1",    "Vintage 2",
};

// Mode i is stored as i * 0.125, so this order is fixed by existing values too.
const char* const kModModeNames[kNumModModes] = {"OFF", "Chorus", "Doppler"};

namespace {

// How a value is shown and how a typed text is read back. One rule per id.
enum class Rule {
    None,
    Percent,
    // 0.5 is the neutral 0 %; the ends 0 and 1 show -100 % and 100 %.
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
    // Reads typed text like Switch but has no display text.
    SwitchNoDisplay,
    // Runs backwards: value 0 shows 100 % and value 1 shows 0 %.
    InvertedPercent,
    CrossMillis,
    Freq20To20k,
    GainDb,
    Quality,
    ImportGainDb,
};

// One row per id that has a name: host parameters 0-60 in id order, then the internal ids 93-116.
struct ParamRow {
    // Read only by the order check; lookups rely on the row's position instead.
    ParamId id;
    const char* name;
    float defaultValue; // host parameters only; 0 for internal ids
    Rule rule;          // display text and text entry; None for ids without either
    bool automatable;
};

constexpr int kFirstInternalId = toIndex(ParamId::ModFileName);
// 61 host rows plus 24 internal ones (93 to 116) make 85.
constexpr int kNumRows = kNumHostParams + (kLastParamId - kFirstInternalId + 1);

// A new id needs its row at the matching position, because host rows are indexed directly by id.
constexpr ParamRow kParamRows[kNumRows] = {
    {ParamId::Input, "Input", 1.0f, Rule::Percent, true},
    {ParamId::InWidth, "InWidth", 0.5f, Rule::Bipolar, true},
    {ParamId::OutWidth, "OutWidth", 0.5f, Rule::Bipolar, true},
    {ParamId::DryWet, "DryWet", 0.5f, Rule::Percent, true},
    {ParamId::PreDelay, "PreDelay", 0.0f, Rule::Millis200, true},
    {ParamId::ERTailBal, "ERTailBal", 0.5f, Rule::Percent, true},
    {ParamId::RevMode, "Rev Mode", 0.0f, Rule::Mode, true},
    {ParamId::ERPattern, "ER Pattern", 0.4f, Rule::Pattern, true},
    {ParamId::ERSpread, "ER Spread", 1.0f, Rule::Percent, true},
    {ParamId::TailDelay, "TailDelay", 0.0f, Rule::Millis200, true},
    {ParamId::Density, "Density", 1.0f, Rule::Percent, true},
    {ParamId::RoomSize, "RoomSize", 0.924182f, Rule::Percent, true},
    {ParamId::Ambience, "Ambience", 0.0f, Rule::Percent, true},
    {ParamId::TailMainTime, "TailMainTime", 0.389834f, Rule::DecayTime, true},
    {ParamId::TailLoTime, "TailLoTime", 0.598389f, Rule::Bipolar, true},
    {ParamId::TailHiTime, "TailHiTime", 0.252113f, Rule::Bipolar, true},
    {ParamId::TailLoFreq, "TailLoFreq", 0.778151f, Rule::Freq20To2k, true},
    {ParamId::TailHiFreq, "TailHiFreq", 0.447158f, Rule::Freq2kTo20k, true},
    {ParamId::Color, "Color", 0.631981f, Rule::ColorFreq, true},
    {ParamId::ModMode, "ModMode", 0.0f, Rule::ModModeName, false},
    {ParamId::ModWidth, "ModWidth", 0.2f, Rule::Percent, false},
    {ParamId::ModFreq, "ModFreq", 0.5f, Rule::ModRate, false},
    {ParamId::IRStereoMode, "IRStereoMode", 1.0f, Rule::StereoMode, true},
    {ParamId::IRReverse, "IR Reverse", 0.0f, Rule::Reverse, true},
    {ParamId::IRAutoGainSwitch, "IRAutoGainSwitch", 0.0f, Rule::Switch, false},
    {ParamId::IRGain, "IRGain", 0.5f, Rule::Percent, false},
    {ParamId::IRSpread, "IR Spread", 1.0f, Rule::Percent, true},
    {ParamId::IRSize, "IR Size", 1.0f, Rule::Percent, true},
    {ParamId::IRDirectStart, "IRDirectStart", 0.0f, Rule::Percent, false},
    {ParamId::IRDirectEnd, "IRDirectEnd", 0.0f, Rule::Percent, false},
    {ParamId::IRFRSwitch, "IRFRSwitch", 0.0f, Rule::Switch, false},
    {ParamId::IRERStart, "IRERStart", 0.0f, Rule::Percent, false},
    {ParamId::IREREnd, "IREREnd", 0.0f, Rule::Percent, false},
    {ParamId::IRMainTime, "IRMainTime", 0.5f, Rule::Percent, true},
    {ParamId::IRLoTime, "IRLoTime", 0.5f, Rule::Bipolar, true},
    {ParamId::IRHiTime, "IRHiTime", 0.5f, Rule::Bipolar, true},
    {ParamId::IRLoFreq, "IRLoFreq", 0.738561f, Rule::Freq20To2k, true},
    {ParamId::IRHiFreq, "IRHiFreq", 0.477121f, Rule::Freq2kTo20k, true},
    {ParamId::AttackTime, "AttackTime", 0.0f, Rule::Percent, true},
    {ParamId::AttackSlope, "AttackSlope", 0.5f, Rule::Bipolar, true},
    {ParamId::DecayTime, "DecayTime", 1.0f, Rule::Percent, true},
    {ParamId::DecaySlope, "DecaySlope", 0.5f, Rule::Bipolar, true},
    {ParamId::Length, "Length", 1.0f, Rule::Percent, true},
    {ParamId::Directivity, "Directivity", 0.0f, Rule::InvertedPercent, true},
    {ParamId::ERTailCross, "ERTailCross", 0.211111f, Rule::CrossMillis, true},
    {ParamId::HSFreq, "HS Freq", 0.92605f, Rule::Freq20To20k, true},
    {ParamId::HSGain, "HS Gain", 0.5f, Rule::GainDb, true},
    {ParamId::M1Freq, "M1 Freq", 0.825707f, Rule::Freq20To20k, true},
    {ParamId::M1Gain, "M1 Gain", 0.5f, Rule::GainDb, true},
    {ParamId::M1Q, "M1 Q", 0.0f, Rule::Quality, true},
    {ParamId::M2Freq, "M2 Freq", 0.592717f, Rule::Freq20To20k, true},
    {ParamId::M2Gain, "M2 Gain", 0.5f, Rule::GainDb, true},
    {ParamId::M2Q, "M2 Q", 0.0f, Rule::Quality, true},
    {ParamId::LSFreq, "LS Freq", 0.259384f, Rule::Freq20To20k, true},
    {ParamId::LSGain, "LS Gain", 0.5f, Rule::GainDb, true},
    {ParamId::HSOnOff, "HS OnOff", 1.0f, Rule::Switch, true},
    {ParamId::M1OnOff, "M1 OnOff", 1.0f, Rule::Switch, true},
    {ParamId::M2OnOff, "M2 OnOff", 1.0f, Rule::Switch, true},
    {ParamId::LSOnOff, "LS OnOff", 1.0f, Rule::Switch, true},
    {ParamId::EQOnOff, "EQ OnOff", 0.0f, Rule::Switch, true},
    {ParamId::Size, "Size", 1.0f, Rule::Percent, true},
    {ParamId::ModFileName, "ModFileName", 0.0f, Rule::None, false},
    {ParamId::RoomTypeString, "RoomTypeString", 0.0f, Rule::None, false},
    {ParamId::RoomSizeString, "RoomSizeString", 0.0f, Rule::None, false},
    {ParamId::ApplicationString, "ApplicationString", 0.0f, Rule::None, false},
    {ParamId::ImportIRWaveFile1, "ImportIRWaveFile1", 0.0f, Rule::None, false},
    {ParamId::ImportIRWaveFile2, "ImportIRWaveFile2", 0.0f, Rule::None, false},
    {ParamId::ImportIRWaveFile3, "ImportIRWaveFile3", 0.0f, Rule::None, false},
    {ParamId::PlayImportIR, "PlayImportIR", 0.0f, Rule::Switch, false},
    {ParamId::ImportStereoSwitch, "ImportStereoSwitch", 0.0f, Rule::StereoMode, false},
    {ParamId::IRDirectSwitch, "IRDirectSwitch", 0.0f, Rule::Switch, false},
    {ParamId::IRRemoveSilence, "IRRemoveSilence", 0.0f, Rule::SwitchNoDisplay, false},
    {ParamId::IRImportGain, "IRImportGain", 0.0f, Rule::ImportGainDb, false},
    {ParamId::RestoreGlobalsInPreset, "RestoreGlobalsInPreset", 0.0f, Rule::None, false},
    {ParamId::AuxCtrl1Assignment, "AuxCtrl1Assignment", 0.0f, Rule::None, false},
    {ParamId::AuxCtrl2Assignment, "AuxCtrl2Assignment", 0.0f, Rule::None, false},
    {ParamId::LatencyMode, "LatencyMode", 0.0f, Rule::None, false},
    {ParamId::ToolTipEnable, "ToolTipEnable", 0.0f, Rule::None, false},
    {ParamId::KnobMode, "KnobMode", 0.0f, Rule::None, false},
    {ParamId::InputMute, "InputMute", 0.0f, Rule::None, false},
    {ParamId::InputMono2All, "InputMono2All", 0.0f, Rule::None, false},
    {ParamId::VUinL, "VUinL", 0.0f, Rule::None, false},
    {ParamId::VUinR, "VUinR", 0.0f, Rule::None, false},
    {ParamId::VUoutL, "VUoutL", 0.0f, Rule::None, false},
    {ParamId::VUoutR, "VUoutR", 0.0f, Rule::None, false},
};

// The row of id k sits at k for host parameters and at kNumHostParams + (k - 93) for internal ids.
constexpr int rowIndex(int id) {
    if (id >= 0 && id < kNumHostParams)
        return id;
    // Id 104, for example, lands on row 61 + (104 - 93) = 72. The unassigned ids 61 to 92 match
    // neither range and get -1.
    if (id >= kFirstInternalId && id <= kLastParamId)
        return kNumHostParams + (id - kFirstInternalId);
    return -1;
}

// Also catches duplicates and gaps: an id maps to just one position, and a row left out at the end
// would be zero-filled, carry id 0 and fail.
constexpr bool rowsInIdOrder() {
    for (int k = 0; k < kNumRows; ++k) {
        const int id = toIndex(kParamRows[k].id);
        if (rowIndex(id) != k)
            return false;
    }
    return true;
}
static_assert(rowsInIdOrder(), "one row per named id, in id order");

const ParamRow* rowOf(int id) {
    const int k = rowIndex(id);
    return k < 0 ? nullptr : &kParamRows[k];
}

// Folds ids without a row into Rule::None, so the two switches need no null check.
Rule ruleOf(int id) {
    const ParamRow* row = rowOf(id);
    return row != nullptr ? row->rule : Rule::None;
}

// trunc(x) as an index, or -1 when it is no valid index below count (also for NaN and huge x).
int truncIndex(double x, int count) {
    const double t = std::trunc(x);
    // Written as a negated test so that NaN, which fails both comparisons, is rejected before the
    // cast, where it would be undefined. Values between -1 and 0 truncate to zero and count as
    // index 0.
    if (!(t >= 0.0 && t < count))
        return -1;
    return static_cast<int>(t);
}

// Index of the name that equals text without regard to case, or -1.
int findName(const char* const* names, int count, const char* text) {
    for (int i = 0; i < count; ++i) {
        // The whole name has to match: "club" finds "Club", but "Chamber" alone finds nothing.
        if (strcasecmp(names[i], text) == 0)
            return i;
    }
    return -1;
}

// Shared by format and formatInt, so a text from either is gone after the next call to either.
// Longer output is cut to 63 characters.
char gDisplayBuffer[64];

const char* format(const char* fmt, double value) {
    std::snprintf(gDisplayBuffer, sizeof gDisplayBuffer, fmt, value);
    return gDisplayBuffer;
}

const char* formatInt(const char* fmt, int value) {
    std::snprintf(gDisplayBuffer, sizeof gDisplayBuffer, fmt, value);
    return gDisplayBuffer;
}

} // namespace

float clampf(float low, float value, float high) {
    if (value < low)
        return low;
    if (value <= high)
        return value;
    // NaN also ends here, since it fails both comparisons; normalizeLog and normalizeSqrt
    // therefore return 1 for it.
    return high;
}

// Inverse of lo * (hi / lo)^v as used by the display. 200 Hz within 20 to 2000 gives ln 10 / ln
// 100 = 0.5. Needs 0 < lo < hi, or the logarithms and the division break down.
float normalizeLog(float x, float lo, float hi) {
    const float c = clampf(lo, x, hi);
    return static_cast<float>(std::log(c / lo) / std::log(hi / lo));
}

// Inverse of the squared law of ColorFreq: 5015 Hz within 20 to 20000 gives sqrt(4995 / 19980) =
// 0.5.
float normalizeSqrt(float x, float lo, float hi) {
    const float c = clampf(lo, x, hi);
    return std::sqrt((c - lo) / (hi - lo));
}

int roundToInt(double x) {
    // Converting a value outside the int range (or NaN) is undefined, so saturate first.
    if (std::isnan(x))
        return 0;
    // The half is added away from zero, so 2.5 becomes 3 and -2.5 becomes -3. Infinities pass
    // through and are caught by the limits below.
    const double r = x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

bool isParamAutomatable(int id) {
    // Both range tests must precede the direct table index.
    if (id < 0)
        return true;
    if (id >= kNumHostParams)
        return false;
    return kParamRows[id].automatable;
}

const char* getParamName(int id) {
    const ParamRow* row = rowOf(id);
    return row != nullptr ? row->name : nullptr;
}

float getParamDefault(int id) {
    return id >= 0 && id < kNumHostParams ? kParamRows[id].defaultValue : 0.0f;
}

std::array<float, kNumHostParams> hostParamDefaults() {
    std::array<float, kNumHostParams> values{};
    // Host ids equal their row positions, so no rowIndex call is needed.
    for (int id = 0; id < kNumHostParams; ++id)
        values[static_cast<size_t>(id)] = kParamRows[id].defaultValue;
    return values;
}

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
        // Modes are 0.125 apart, and the added 0.5 centres each one on its value: 0.125 gives 1.5
        // and shows "Mode 1". From 0.3125 up the clamp holds it at "Mode 3".
        return formatInt("Mode %d", static_cast<int>(std::trunc(clampf(0.0f, v * 8.0f + 0.5f, 3.0f))));
    case Rule::Pattern: {
        // Unlike Mode, a value past the last name is not clamped: from about 0.775 up the index
        // reaches 16 and the dashes are shown.
        const int p = truncIndex(d * 20.0 + 0.5, kNumERPatterns);
        return p < 0 ? " --- " : kERPatternNames[p];
    }
    case Rule::DecayTime:
        // Compared in double: the float 0.99 lies just above 0.99 and already shows "+inf".
        if (d <= 0.99)
            return format("%.1f s", (d + 0.45) / (1.0 - d));
        return "+inf";
    case Rule::Freq20To2k:
        // The default 0.778151 of TailLoFreq shows as 720 Hz.
        return format("%.0f Hz", 20.0 * std::pow(100.0, d));
    case Rule::Freq2kTo20k:
        return format("%.0f Hz", 2000.0 * std::pow(10.0, d));
    case Rule::ColorFreq:
        // Squaring gives the low frequencies more of the range; the default 0.631981 shows as 8000
        // Hz.
        return format("%.0f Hz", d * d * 19980.0 + 20.0);
    case Rule::ModModeName: {
        const int m = truncIndex(d * 8.0 + 0.5, kNumModModes);
        return m < 0 ? " --- " : kModModeNames[m];
    }
    case Rule::ModRate:
        return format("%1.2f Hz", 0.01 * std::pow(100.0, d));
    case Rule::StereoMode:
        return isSwitchOn(v) ? "TrueStereo" : "Stereo";
    case Rule::Reverse:
        return isSwitchOn(v) ? "Reverse" : "Normal";
    case Rule::Switch:
        return isSwitchOn(v) ? " ON " : " OFF ";
    case Rule::InvertedPercent:
        return formatInt("%d %%", roundToInt((1.0 - d) * 100.0));
    case Rule::CrossMillis:
        // Spans 30 to 120 ms; the default 0.211111 shows as 49 ms.
        return formatInt("%d ms", roundToInt(d * 90.0 + 30.0));
    case Rule::Freq20To20k:
        return format("%.0f Hz", 20.0 * std::pow(1000.0, d));
    case Rule::GainDb:
        return format("%.1f dB", (d - 0.5) * 24.0);
    case Rule::Quality:
        return format("%.1f", 0.5 * std::pow(40.0, d));
    case Rule::ImportGainDb:
        return format("%.1f dB", d * kImportGainRangeDb + kImportGainMinDb);
    }
    // Each present rule returns inside the switch; a rule added without a case would show no text.
    return nullptr;
}

float paramTextToValue(int id, const char* text) {
    if (text == nullptr)
        return 0.0f;
    // Needed because later cases test the first characters or compare whole names; the display
    // text " ON " itself starts with a space.
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // Parsing stops at the first character that is not part of a number, so units may follow; text
    // without a leading number gives 0.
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
        // The number follows a word, so x is 0 for "Mode 2". Skipping to the digit gives 2 * 0.125
        // = 0.25, which displays as mode 2 again.
        const char* digits = text;
        while (*digits != '\0' && !std::isdigit(static_cast<unsigned char>(*digits)))
            ++digits;
        r = std::atof(digits) * 0.125;
        break;
    }
    case Rule::Pattern: {
        const int i = findName(kERPatternNames, kNumERPatterns, text);
        // "Room" is index 3 and gives 0.15; the display's added 0.5 absorbs the rounding of that
        // product. An unknown name selects OFF.
        return i < 0 ? 0.0f : static_cast<float>(i * 0.05);
    }
    case Rule::DecayTime:
        // Reads "+inf" back as 1; left to the formula, an infinite x would divide infinity by
        // infinity.
        if (std::strchr(text, 'i') != nullptr || std::strchr(text, 'I') != nullptr)
            return 1.0f;
        if (x < 0.45)
            return 0.0f;
        // Solves t = (v + 0.45) / (1 - v) for v: 2 s gives 1.55 / 3, about 0.517. The test above
        // keeps x + 1 positive.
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
        // Case matters here, and anything not starting with a capital S, even an empty text, means
        // true stereo.
        return text[0] == 'S' ? 0.0f : 1.0f;
    case Rule::Reverse:
        return text[0] == 'R' ? 1.0f : 0.0f;
    case Rule::Switch:
    case Rule::SwitchNoDisplay:
        // Only the first two letters count, so "1" means off. For an empty text the && leaves
        // text[1] unread.
        return (std::toupper(static_cast<unsigned char>(text[0])) == 'O' &&
                std::toupper(static_cast<unsigned char>(text[1])) == 'N')
                   ? 1.0f
                   : 0.0f;
    case Rule::InvertedPercent:
        r = 1.0 - x * 0.01;
        break;
    case Rule::CrossMillis:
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
        // 0 dB gives 24 / 48 = 0.5.
        r = (x - kImportGainMinDb) / kImportGainRangeDb;
        break;
    }
    // Clamped in double; a NaN (the text "nan") gives 1, as clampf does, so none leaves here.
    if (r < 0.0)
        return 0.0f;
    if (r <= 1.0)
        return static_cast<float>(r);
    return 1.0f;
}
