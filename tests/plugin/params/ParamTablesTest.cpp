/*
 * Checks the parameter tables through their lookup functions: names, automation flags, defaults,
 * the text shown for a value and the value read from typed text. A list of host parameters and two
 * case tables drive loops over these functions, so a new rule is usually covered by adding a row.
 * One further test joins the two directions and requires that a shown text, typed back, shows the
 * same again. The last test covers the clamping, rounding and scaling helpers by themselves. No
 * state is shared, so the tests can run in any order.
 */
#include "ParamTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Turns a null result into a visible text, because building a std::string from a null pointer is
// undefined. Case rows can then expect "(null)" for ids without a display.
std::string display(int id, float v) {
    const char* text = getParamDisplay(id, v);
    return text != nullptr ? text : "(null)";
}

// One row of expectations for a host parameter.
struct HostParam {
    int id;
    const char* name;
    bool automatable;
    // Compared in full, blanks included: switches show " OFF " with spaces while ModMode shows
    // "OFF" without.
    const char* defaultText;
};

// Every host parameter: its name, whether the host may automate it, and what its default shows.
const HostParam kHostParams[] = {
    {0, "Input", true, "100 %"},
    {1, "InWidth", true, "0 %"},
    {2, "OutWidth", true, "0 %"},
    {3, "DryWet", true, "50 %"},
    {4, "PreDelay", true, "0 ms"},
    {5, "ERTailBal", true, "50 %"},
    {6, "Rev Mode", true, "Mode 0"},
    {7, "ER Pattern", true, "Studio Large"},
    {8, "ER Spread", true, "100 %"},
    {9, "TailDelay", true, "0 ms"},
    {10, "Density", true, "100 %"},
    {11, "RoomSize", true, "92 %"},
    {12, "Ambience", true, "0 %"},
    {13, "TailMainTime", true, "1.4 s"},
    {14, "TailLoTime", true, "20 %"},
    {15, "TailHiTime", true, "-50 %"},
    {16, "TailLoFreq", true, "720 Hz"},
    {17, "TailHiFreq", true, "5600 Hz"},
    {18, "Color", true, "8000 Hz"},
    {19, "ModMode", false, "OFF"},
    {20, "ModWidth", false, "20 %"},
    {21, "ModFreq", false, "0.10 Hz"},
    {22, "IRStereoMode", true, "TrueStereo"},
    {23, "IR Reverse", true, "Normal"},
    {24, "IRAutoGainSwitch", false, " OFF "},
    {25, "IRGain", false, "50 %"},
    {26, "IR Spread", true, "100 %"},
    {27, "IR Size", true, "100 %"},
    {28, "IRDirectStart", false, "0 %"},
    {29, "IRDirectEnd", false, "0 %"},
    {30, "IRFRSwitch", false, " OFF "},
    {31, "IRERStart", false, "0 %"},
    {32, "IREREnd", false, "0 %"},
    {33, "IRMainTime", true, "50 %"},
    {34, "IRLoTime", true, "0 %"},
    {35, "IRHiTime", true, "0 %"},
    {36, "IRLoFreq", true, "600 Hz"},
    {37, "IRHiFreq", true, "6000 Hz"},
    {38, "AttackTime", true, "0 %"},
    {39, "AttackSlope", true, "0 %"},
    {40, "DecayTime", true, "100 %"},
    {41, "DecaySlope", true, "0 %"},
    {42, "Length", true, "100 %"},
    {43, "Directivity", true, "100 %"},
    {44, "ERTailCross", true, "49 ms"},
    {45, "HS Freq", true, "12000 Hz"},
    {46, "HS Gain", true, "0.0 dB"},
    {47, "M1 Freq", true, "6000 Hz"},
    {48, "M1 Gain", true, "0.0 dB"},
    {49, "M1 Q", true, "0.5"},
    {50, "M2 Freq", true, "1200 Hz"},
    {51, "M2 Gain", true, "0.0 dB"},
    {52, "M2 Q", true, "0.5"},
    {53, "LS Freq", true, "120 Hz"},
    {54, "LS Gain", true, "0.0 dB"},
    {55, "HS OnOff", true, " ON "},
    {56, "M1 OnOff", true, " ON "},
    {57, "M2 OnOff", true, " ON "},
    {58, "LS OnOff", true, " ON "},
    {59, "EQ OnOff", true, " OFF "},
    {60, "Size", true, "100 %"},
};

TEST(ParamTables, EveryHostParameterHasItsNameFlagAndDefaultText) {
    // The list must have a row for each host parameter, so adding a parameter without a row fails
    // here.
    ASSERT_EQ(std::size(kHostParams), static_cast<size_t>(kNumHostParams));
    int automatable = 0;
    for (const HostParam& p : kHostParams) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(getParamName(p.id), nullptr);
        EXPECT_STREQ(getParamName(p.id), p.name);
        EXPECT_EQ(isParamAutomatable(p.id), p.automatable);
        EXPECT_EQ(display(p.id, getParamDefault(p.id)), p.defaultText);
        automatable += p.automatable ? 1 : 0;
    }
    // Ten of the 61 rows are not automatable: 19 to 21, 24, 25 and 28 to 32.
    EXPECT_EQ(automatable, 51);
}

TEST(ParamTables, InternalNamesAndGaps) {
    EXPECT_STREQ(getParamName(93), "ModFileName");
    EXPECT_STREQ(getParamName(100), "PlayImportIR");
    EXPECT_STREQ(getParamName(108), "LatencyMode");
    EXPECT_STREQ(getParamName(116), "VUoutR");
    // Ids are not contiguous. Both the ends of the range and the unassigned numbers within it must
    // give null instead of a neighbour's name.
    for (int id : {-1, 61, 75, 92, 117, 1000})
        EXPECT_EQ(getParamName(id), nullptr) << id;
    // The enum values are the ids themselves, so inserting an enumerator in the middle would shift
    // them and break these.
    EXPECT_EQ(toIndex(ParamId::RevMode), 6);
    EXPECT_EQ(toIndex(ParamId::HSFreq), 45);
    EXPECT_EQ(toIndex(ParamId::VUoutR), 116);
}

// Host ids end at 60, and above that the answer is false. Below zero it is true, so a true result
// does not prove that the id exists: the name of -1 is null.
TEST(ParamTables, Automatable) {
    EXPECT_TRUE(isParamAutomatable(60));
    EXPECT_FALSE(isParamAutomatable(61));
    EXPECT_FALSE(isParamAutomatable(19));
    EXPECT_FALSE(isParamAutomatable(100));
    EXPECT_TRUE(isParamAutomatable(-1)); // signed comparison
}

// Each display rule: a displayed text typed back gives a value that shows the same text.
TEST(ParamTables, DisplayedTextTypedBackShowsTheSameText) {
    // Includes both ends and 0.5, where switches flip, besides values that fall between the steps
    // of choice parameters.
    const std::vector<float> values = {0.0f, 0.05f, 0.1f, 0.2f,  0.25f, 0.33f,
                                       0.5f, 0.6f,  0.7f, 0.75f, 0.9f,  1.0f};
    for (int id = 0; id < kNumHostParams; ++id) {
        for (float v : values) {
            const std::string text = display(id, v);
            if (text == " --- ")
                continue; // an out-of-range choice has no value to go back to
            const float back = paramTextToValue(id, text.c_str());
            EXPECT_GE(back, 0.0f);
            EXPECT_LE(back, 1.0f);
            // Texts are compared rather than values because display rounds. On parameter 3 the
            // value 0.125 shows 13 %, and the value read back only has to show 13 % again.
            EXPECT_EQ(display(id, back), text) << "id " << id << " v " << v;
        }
    }
    // These ids lie outside the host range but still have a display. 103 is left out because it
    // has none.
    for (int id : {101, 102, 104}) {
        for (float v : values) {
            const std::string text = display(id, v);
            EXPECT_EQ(display(id, paramTextToValue(id, text.c_str())), text) << "id " << id << " v " << v;
        }
    }
}

// One value and the text it must show; the name identifies the row when it fails.
struct DisplayCase {
    const char* name;
    int id;
    // Normally 0 to 1, but some rows pass negative, huge or NaN values to check that these still
    // give a defined text.
    float value;
    const char* text;
};

TEST(ParamTables, DisplayTexts) {
    // Choices are handled in two ways. Mode 1.0 would be step 8 and is clamped to Mode 3, while
    // pattern 0.8 is step 16 and shows dashes. Bipolar percentages are 2v - 1, so 0.4375 is -12.5
    // and rounds away from zero to -13. Directivity runs backwards: 0.25 shows 75 %.
    const DisplayCase cases[] = {
        {"decay 0.98", 13, 0.98f, "71.5 s"},
        {"decay zero", 13, 0.0f, "0.5 s"},
        {"decay half", 13, 0.5f, "1.9 s"},
        {"decay float 0.99 is above 0.99", 13, 0.99f, "+inf"},
        {"decay 1", 13, 1.0f, "+inf"},
        {"pattern 8", 7, 0.4f, "Studio Large"},
        {"pattern 15", 7, 0.75f, "Vintage 2"},
        {"pattern 16", 7, 0.8f, " --- "},
        {"pattern negative", 7, -0.5f, " --- "},
        {"pattern huge", 7, 1e30f, " --- "},
        {"mode clamped", 6, 1.0f, "Mode 3"},
        {"mode 2", 6, 0.2f, "Mode 2"},
        {"mod mode doppler", 19, 0.25f, "Doppler"},
        {"mod mode out of range", 19, 0.5f, " --- "},
        {"mod rate top", 21, 1.0f, "1.00 Hz"},
        {"switch below half", 55, 0.49f, " OFF "},
        {"switch half", 55, 0.5f, " ON "},
        {"stereo", 22, 0.2f, "Stereo"},
        {"import stereo", 101, 1.0f, "TrueStereo"},
        {"reverse", 23, 0.5f, "Reverse"},
        {"directivity", 43, 0.25f, "75 %"},
        {"cross top", 44, 1.0f, "120 ms"},
        {"hs freq bottom", 45, 0.0f, "20 Hz"},
        {"hs freq top", 45, 1.0f, "20000 Hz"},
        {"gain bottom", 46, 0.0f, "-12.0 dB"},
        {"q top", 49, 1.0f, "20.0"},
        {"color top", 18, 1.0f, "20000 Hz"},
        {"lo freq top", 16, 1.0f, "2000 Hz"},
        {"hi freq top", 17, 1.0f, "20000 Hz"},
        {"predelay", 4, 1.0f, "200 ms"},
        {"import gain", 104, 0.75f, "12.0 dB"},
        {"bipolar negative half rounds away", 1, 0.4375f, "-13 %"},
        {"percent half rounds up", 3, 0.125f, "13 %"},
        {"percent of NaN", 0, std::nanf(""), "0 %"},
        {"switch 103 has no display", 103, 1.0f, "(null)"},
        {"unassigned", 61, 0.5f, "(null)"},
        {"string", 93, 0.5f, "(null)"},
        {"meter", 113, 0.5f, "(null)"},
        {"negative id", -1, 0.5f, "(null)"},
    };
    // EXPECT instead of ASSERT lets the remaining rows run after a failure.
    for (const DisplayCase& c : cases)
        EXPECT_EQ(display(c.id, c.value), c.text) << c.name;
}

// The opposite direction: a typed text and the normalized value it must give.
struct EntryCase {
    const char* name;
    int id;
    // May lack the unit, carry leading blanks or differ in case from the displayed text.
    const char* text;
    float value;
};

// Numbers invert the display formula and are then clamped. A decay of 1.9 gives 1.45 / 2.9 = 0.5,
// and 6 dB on a range of -12 to 12 gives 18 / 24 = 0.75. Unreadable text counts as zero in the
// shown unit, which is why an empty text gives 0.5 on a bipolar parameter.
TEST(ParamTables, TextEntry) {
    // Case matters only for some choices: "church", "chorus" and "on" match in lower case, but
    // "stereo" does not match "Stereo" on parameter 22 and gives 1.0. Ids without text entry give
    // 0.
    const EntryCase cases[] = {
        {"decay +inf", 13, "+inf", 1.0f},
        {"decay inf", 13, "Inf", 1.0f},
        {"decay below 0.45", 13, "0.3", 0.0f},
        {"decay 1.9 s", 13, "1.9 s", static_cast<float>((1.9 - 0.45) / 2.9)},
        {"pattern church", 7, "church", 0.6f},
        {"pattern with blanks", 7, "  Studio Large", 0.4f},
        {"pattern unknown", 7, "Garage", 0.0f},
        {"mod mode", 19, "chorus", 0.125f},
        {"stereo lower case", 22, "stereo", 1.0f},
        {"stereo", 22, "Stereo", 0.0f},
        {"import stereo", 101, "Stereo", 0.0f},
        {"reverse", 23, "Reverse", 1.0f},
        {"normal", 23, "Normal", 0.0f},
        {"percent clamped", 0, "150 %", 1.0f},
        {"percent negative clamped", 0, "-20", 0.0f},
        {"bipolar", 14, "-50 %", 0.25f},
        {"mode 3", 6, "Mode 3", 0.375f},
        {"mode bare", 6, "2", 0.25f},
        {"mode no digits", 6, "Mode", 0.0f},
        {"switch on", 55, " ON ", 1.0f},
        {"switch on lower", 56, "on", 1.0f},
        {"switch off", 57, "OFF", 0.0f},
        {"switch only O", 58, "O", 0.0f},
        {"switch 103", 103, "On", 1.0f},
        {"directivity", 43, "75", 0.25f},
        {"cross", 44, "120", 1.0f},
        {"gain", 46, "6", 0.75f},
        {"import gain", 104, "-24", 0.0f},
        {"q", 49, "20", 1.0f},
        {"freq below range", 45, "5", 0.0f},
        {"freq above range", 45, "50000", 1.0f},
        {"color", 18, "20000", 1.0f},
        {"mod rate", 21, "0.1", 0.5f},
        {"not a number", 3, "abc", 0.0f},
        {"empty", 1, "", 0.5f},
        {"nan stays in range", 0, "nan", 1.0f},
        {"huge number", 16, "1e300", 1.0f},
        {"huge negative", 46, "-1e300", 0.0f},
        {"unassigned", 61, "50", 0.0f},
        {"string id", 93, "50", 0.0f},
        {"meter", 113, "1", 0.0f},
        {"negative id", -3, "1", 0.0f},
    };
    for (const EntryCase& c : cases)
        EXPECT_NEAR(paramTextToValue(c.id, c.text), c.value, 1e-6) << c.name;
    // A null text is accepted and gives 0, like unreadable text on this parameter.
    EXPECT_EQ(paramTextToValue(0, nullptr), 0.0f);
}

TEST(ParamTables, Helpers) {
    EXPECT_EQ(clampf(0.0f, -1.0f, 1.0f), 0.0f);
    EXPECT_EQ(clampf(0.0f, 0.3f, 1.0f), 0.3f);
    // With the bounds crossed, the upper one wins.
    EXPECT_EQ(clampf(0.0f, 2.0f, 1.0f), 1.0f);
    // Halves round away from zero on both sides, so -2.5 gives -3 and not -2.
    EXPECT_EQ(roundToInt(2.5), 3);
    EXPECT_EQ(roundToInt(-2.5), -3);
    EXPECT_EQ(roundToInt(2.49), 2);
    EXPECT_EQ(roundToInt(-0.4), 0);
    // Converting a double outside the int range is undefined in C++, so the helper has to saturate
    // before the cast. NaN needs its own case, as no comparison with a bound catches it.
    EXPECT_EQ(roundToInt(1e20), INT32_MAX);
    EXPECT_EQ(roundToInt(-1e20), INT32_MIN);
    EXPECT_EQ(roundToInt(std::nan("")), 0);
    // log(200 / 20) / log(2000 / 20) is 1 / 2, the middle of two decades.
    EXPECT_NEAR(normalizeLog(200.0f, 20.0f, 2000.0f), 0.5f, 1e-6);
    // Below the range the logarithm would be negative, so the result is held at 0.
    EXPECT_EQ(normalizeLog(1.0f, 20.0f, 2000.0f), 0.0f);
    // (5015 - 20) / (20000 - 20) is 0.25, whose root is 0.5.
    EXPECT_NEAR(normalizeSqrt(5015.0f, 20.0f, 20000.0f), 0.5f, 1e-6);
    // The defaults given with six decimals are the log positions of even values.
    EXPECT_NEAR(20.0 * std::pow(100.0, getParamDefault(16)), 720.0, 0.01);
    // Needs a wider tolerance than the line above: one unit in the sixth decimal moves 12000 Hz by
    // about 0.08 Hz, but 720 Hz by only 0.003 Hz.
    EXPECT_NEAR(20.0 * std::pow(1000.0, getParamDefault(45)), 12000.0, 0.5);
}

} // namespace
