/*
 * Checks the registry helpers, the content folder rules and the settings store built on them.
 * Tests that touch the registry create an IsolatedRegistry first, and any registry text has to be
 * set before a SettingsStore is constructed, because the constructor is what reads it. From then
 * on setValue converts and keeps values in memory, and saveToRegistry writes the global ones; the
 * latency mode is the exception and is written as soon as it is set. Settings are addressed by
 * number, with texts at 93 to 99 and values at 100 to 112.
 */
#include "SettingsStore.h"
#include "StateTestSupport.h"

#include "CPRegistry.h"
#include "CPUtilities.h"
#include "CPValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const std::string kKey = "Software\\Talvo\\Ondevar";

// Reads the stored text directly, without the typed readers, so tests see the exact spelling
// written. An absent value comes back as empty text, so the two cannot be told apart here.
std::string registryText(const char* name) {
    char buffer[2048];
    registryGetString(kKey.c_str(), name, buffer, sizeof(buffer));
    return buffer;
}

TEST(RegistryNames, KeyPathAndNames) {
    EXPECT_STREQ(productName, "Ondevar");
    EXPECT_STREQ(makerName, "Talvo");
    EXPECT_EQ(registryKeyPath(), kKey);
}

TEST(RegistryValues, TypedReadsAndWrites) {
    IsolatedRegistry registry;
    // The 7 plays the caller's default: a missing value and an empty one both report false and
    // leave it untouched.
    CPValue number(7);
    EXPECT_FALSE(readRegistryValue(kKey, "Settings", "Missing", number));
    EXPECT_EQ(number.asInt(), 7);
    registrySetString(kKey.c_str(), "Empty", "");
    EXPECT_FALSE(readRegistryValue(kKey, "Settings", "Empty", number));
    EXPECT_EQ(number.asInt(), 7);

    // The third argument has no effect on where the value goes: it is written under one section
    // name, read under another, and found directly below the key. Numbers are stored in decimal,
    // so 0x1F becomes "31".
    EXPECT_TRUE(writeRegistryValue(kKey, "Anything", "Number", CPValue(0x1F)));
    EXPECT_EQ(registryText("Number"), "31");
    EXPECT_TRUE(readRegistryValue(kKey, "Ignored", "Number", number));
    EXPECT_EQ(number.asInt(), 31);
    // Starts as false, so the true found later must have come from the registry.
    CPValue flag(false);
    EXPECT_TRUE(writeRegistryValue(kKey, "Settings", "Flag", CPValue(true)));
    EXPECT_EQ(registryText("Flag"), "true");
    EXPECT_TRUE(readRegistryValue(kKey, "Settings", "Flag", flag));
    EXPECT_TRUE(flag.asBool());

    std::string out;
    // The result arrives twice, as the return value and in out, and the fallback fills both.
    EXPECT_EQ(readRegistryString(kKey, out, "Settings", "Missing", "fallback"), "fallback");
    EXPECT_EQ(out, "fallback");
    EXPECT_EQ(readRegistryString(kKey, out, "Settings", "Number", "fallback"), "31");

    // Texts of up to 1023 characters are read; longer ones count as absent.
    registrySetString(kKey.c_str(), "Long", std::string(1023, 'a').c_str());
    EXPECT_EQ(readRegistryString(kKey, out, "Settings", "Long", "x"), std::string(1023, 'a'));
    registrySetString(kKey.c_str(), "Long", std::string(1024, 'a').c_str());
    EXPECT_EQ(readRegistryString(kKey, out, "Settings", "Long", "x"), "x");
}

TEST(ContentFolder, LocationValueAndModuleFallback) {
    IsolatedRegistry registry;
    struct Case {
        const char* location;
        std::string expected;
    };
    // A slash is added only if the text ends in neither kind of separator, and separators inside
    // it stay as they are. So "D:\Data" gains a slash, while "relative\" is left alone.
    const Case cases[] = {
        {"D:\\Data", "D:\\Data/"},
        {"D:/Data/", "D:/Data/"},
        {"/opt/ondevar/Contents", "/opt/ondevar/Contents/"},
        {"relative\\", "relative\\"},
    };
    for (const Case& c : cases) {
        registrySetString(kKey.c_str(), "Content Location", c.location);
        EXPECT_EQ(contentFolder(), c.expected) << c.location;
    }
    // 259 characters are a location, 260 read as absent.
    const std::string longest = "/" + std::string(258, 'c');
    // One slash and 258 letters make 259 characters. The next write adds a letter, and the folder
    // falls back to Contents under the module folder instead of using a cut-off path.
    registrySetString(kKey.c_str(), "Content Location", longest.c_str());
    EXPECT_EQ(contentFolder(), longest + "/");
    registrySetString(kKey.c_str(), "Content Location", (longest + "c").c_str());
    EXPECT_EQ(contentFolder(), getPluginModuleFolder() + "Contents/");
    registrySetString(kKey.c_str(), "Content Location", "");
    EXPECT_EQ(contentFolder(), getPluginModuleFolder() + "Contents/");
}

TEST(ContentFolder, PathsStayInside) {
    IsolatedRegistry registry;
    struct Case {
        std::string relative;
        bool contained;
    };
    // ".." is refused only as a whole path component, with either separator, even where the path
    // would not leave the folder, as in "Models/..". Dots within a name are fine, and a drive
    // prefix counts only at the very start. The row with an embedded null gives its length of 10
    // explicitly, since the literal would otherwise end after "Models/a".
    const Case cases[] = {
        {"Models/Studio Large.hdir", true},
        {"user/My..Room.irm", true},
        {"..hidden/x", true},
        {"", true},
        {"../secret", false},
        {"Models/../../etc/passwd", false},
        {"Models/..", false},
        {"..", false},
        {"Models\\..\\..\\x", false},
        {std::string("Models/a\0b", 10), false},
        {"/etc/passwd", false},
        {"\\server\\share\\x.hdir", false},
        {"C:/Models/x.hdir", false},
        {"c:x.hdir", false},
        {"Models/C:x.hdir", true},
    };
    for (const Case& c : cases) {
        // The old content shows that a refused path clears the output, so a caller is not left
        // holding an earlier path.
        std::string out = "stale";
        EXPECT_EQ(isContainedRelativePath(c.relative), c.contained) << c.relative;
        EXPECT_EQ(contentFilePath(c.relative, out), c.contained) << c.relative;
        if (c.contained)
            EXPECT_EQ(out, contentFolder() + c.relative);
        else
            EXPECT_TRUE(out.empty());
    }
}

TEST(SettingsStore, DefaultsWithoutRegistry) {
    IsolatedRegistry registry;
    SettingsStore store;
    for (int id = 93; id <= 99; ++id) {
        ASSERT_NE(store.getString(id), nullptr);
        EXPECT_STREQ(store.getString(id), "");
    }
    struct Default {
        int id;
        double value;
    };
    // Several defaults are not zero, so a store that merely cleared its fields would fail here.
    const Default defaults[] = {{100, 0},  {101, 0}, {102, 1}, {103, 1}, {104, 0.5}, {105, 1}, {106, 9},
                                {107, 10}, {108, 0}, {109, 1}, {110, 3}, {111, 0},   {112, 0}};
    for (const Default& d : defaults)
        EXPECT_EQ(store.getValue(d.id), d.value) << d.id;
    // A text id or an unknown id has no number and gives -1; likewise getString gives null for an
    // id that is not a text.
    EXPECT_EQ(store.getValue(93), -1.0);
    EXPECT_EQ(store.getValue(99), -1.0);
    EXPECT_EQ(store.getValue(113), -1.0);
    EXPECT_EQ(store.getValue(0), -1.0);
    EXPECT_EQ(store.getString(100), nullptr);
    EXPECT_EQ(store.getString(92), nullptr);
    EXPECT_EQ(store.viewState().topPage, 0);
    EXPECT_EQ(store.viewState().importChannel, 0);
    // Constructing reads, it never writes.
    EXPECT_FALSE(std::filesystem::exists(registry.storeFile()));
}

TEST(SettingsStore, RegistryTextsAreParsed) {
    struct Case {
        const char* name;
        const char* text;
        int id;
        double expected;
    };
    // Integers follow C prefixes, so "0x2" is 2 and "010" is octal 8. Switches accept "true" in
    // capitals too, or "1"; "yes" turns tooltips off although their default is on, so unknown text
    // does not keep the default. Empty text does: Aux2Assignment stays 10.
    const Case cases[] = {
        {"KnobMode", "0x2", 110, 2},          {"KnobMode", "010", 110, 8},
        {"LatencyMode", "abc", 108, 0},       {"LatencyMode", "2", 108, 2},
        {"LatencyMode", "", 108, 0},          {"ToolTipEnable", "TRUE", 109, 1},
        {"ToolTipEnable", "1", 109, 1},       {"ToolTipEnable", "yes", 109, 0},
        {"ImportTrueStereo", "true", 101, 1}, {"RestoreGlobalsInPreset", "false", 105, 0},
        {"Aux1Assignment", "12", 106, 12},    {"Aux2Assignment", "-3", 107, -3},
        {"Aux2Assignment", "", 107, 10},
    };
    for (const Case& c : cases) {
        // A new registry for each row keeps the text of earlier rows from reaching the next store.
        IsolatedRegistry registry;
        registrySetString(kKey.c_str(), c.name, c.text);
        SettingsStore store;
        EXPECT_EQ(store.getValue(c.id), c.expected) << c.name << "=" << c.text;
    }
}

TEST(SettingsStore, SetValueConversions) {
    IsolatedRegistry registry;
    SettingsStore store;
    struct Case {
        int id;
        float value;
        double expected;
    };
    // Whole-number settings drop the fraction toward zero, so 9.9 gives 9 and -2.7 gives -2. NaN
    // becomes 0 and 1e20 stops at the largest int, since casting such floats directly is undefined
    // in C++. Setting 104 keeps its fraction.
    const Case cases[] = {
        {106, 9.9f, 9},    {106, -2.7f, -2}, {107, NAN, 0},  {110, 1e20f, 2147483647},
        {100, 0.0001f, 0}, {100, 0.0f, 0},   {101, NAN, 0},  {104, 0.75f, 0.75},
        {111, -1.0f, 0},   {112, 1.0f, 1},   {103, 0.0f, 0}, {109, 0.0f, 0},
    };
    for (const Case& c : cases) {
        store.setValue(c.id, c.value);
        EXPECT_EQ(store.getValue(c.id), c.expected) << c.id << " <- " << c.value;
    }
    // Ids outside 100 to 112 change nothing.
    store.setString(93, "Models/Studio Large.hdir");
    store.setValue(93, 1.0f);
    store.setValue(113, 1.0f);
    EXPECT_STREQ(store.getString(93), "Models/Studio Large.hdir");
    store.setString(100, "x");
    EXPECT_EQ(store.getValue(100), 0);
    // A null text reads back as empty text, not as a null pointer.
    store.setString(99, nullptr);
    EXPECT_STREQ(store.getString(99), "");
}

// Every switch reads one way: on from 0.5 up, as the engine and the effect read it.
TEST(SettingsStore, SwitchesAreOnFromOneHalf) {
    IsolatedRegistry registry;
    SettingsStore store;
    // The remaining value ids, 104, 106 to 108 and 110, hold numbers and do not follow this
    // threshold. The 0.3 row would fail if any nonzero value counted as on.
    const int kSwitches[] = {100, 101, 102, 103, 105, 109, 111, 112};
    const struct {
        float value;
        double expected;
    } kValues[] = {{0.0f, 0.0}, {0.3f, 0.0}, {0.5f, 1.0}, {1.0f, 1.0}};
    for (int id : kSwitches) {
        for (const auto& v : kValues) {
            store.setValue(id, v.value);
            EXPECT_EQ(store.getValue(id), v.expected) << id << " <- " << v.value;
        }
    }
}

TEST(SettingsStore, LatencyModeIsWrittenAtOnce) {
    IsolatedRegistry registry;
    SettingsStore store;
    store.setValue(110, 1.0f); // KnobMode stays in the store
    EXPECT_EQ(registryText("KnobMode"), "");
    store.setValue(108, 2.0f);
    EXPECT_EQ(registryText("LatencyMode"), "2");
    EXPECT_EQ(store.latencyMode(), 2);
    // Writing the latency mode stores that one value and does not trigger a full save, so the
    // changed KnobMode is still absent.
    EXPECT_EQ(registryText("KnobMode"), "");
}

TEST(SettingsStore, RegistryRoundTrip) {
    IsolatedRegistry registry;
    {
        // Each global set here differs from its default, for example 4 instead of 9 for id 106, so
        // the second store can only get these values from the registry.
        SettingsStore store;
        store.setValue(106, 4.0f);
        store.setValue(107, 5.0f);
        store.setValue(101, 1.0f);
        store.setValue(105, 0.0f);
        store.setValue(110, 1.0f);
        store.setValue(109, 0.0f);
        store.setValue(100, 1.0f); // not a global setting
        store.saveToRegistry();
    }
    EXPECT_EQ(registryText("Aux1Assignment"), "4");
    EXPECT_EQ(registryText("ImportTrueStereo"), "true");
    EXPECT_EQ(registryText("ToolTipEnable"), "false");
    SettingsStore again;
    EXPECT_EQ(again.getValue(106), 4);
    EXPECT_EQ(again.getValue(107), 5);
    EXPECT_EQ(again.getValue(101), 1);
    EXPECT_EQ(again.getValue(105), 0);
    EXPECT_EQ(again.getValue(110), 1);
    EXPECT_EQ(again.getValue(109), 0);
    EXPECT_EQ(again.getValue(108), 0);
    // Id 100 was set to 1 before saving but is not among the saved settings, so a new store starts
    // again from its default of 0.
    EXPECT_EQ(again.getValue(100), 0);
}

} // namespace
