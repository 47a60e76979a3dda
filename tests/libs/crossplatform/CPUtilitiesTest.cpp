/*
 * Checks the small text, path, trace, library and clock helpers of the base library. Most tests
 * are tables of input and expected result, run through functions that change a string in place.
 * The path, trace and library tests work on the real process instead: its executable, its
 * environment and stderr, and shared libraries found by the system loader.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "CPClock.h"
#include "CPLibrary.h"
#include "CPUtilities.h"
#include "TestFolder.h"

TEST(Escapes, CStringBothWays) {
    struct Case {
        const char* name;
        std::string plain;
        std::string escaped;
    };
    const Case cases[] = {
        {"tab_and_backslash", "a\tb\\c", "a\\tb\\\\c"},
        {"bell_lf_cr", "\a\n\r", "\\a\\n\\r"},
        {"nothing", "plain", "plain"},
    };
    for (const Case& c : cases) {
        // The function edits its argument, so each case works on a copy.
        std::string s = c.plain;
        escapeCString(s);
        EXPECT_EQ(s, c.escaped) << c.name;
    }
    struct Back {
        const char* name;
        std::string in;
        std::string out;
    };
    // Unescaping is not the exact inverse of escaping: an escaped carriage return is removed, so
    // "\r" does not survive a round trip. Unknown escapes and a lone backslash at the end stay as
    // they are. In the last case the two backslashes become one and the n after them stays a
    // letter, because the result is not scanned again.
    const Back back[] = {
        {"tab_and_backslash", "a\\tb\\\\c", "a\tb\\c"},
        {"bell_lf", "\\a\\n", "\a\n"},
        {"cr_removed", "x\\ry", "xy"},
        {"unknown_escape_stays", "\\q\\", "\\q\\"},
        {"no_backslash", "plain", "plain"},
        {"double_then_n", "\\\\n", "\\n"},
    };
    for (const Back& c : back) {
        std::string s = c.in;
        unescapeCString(s);
        EXPECT_EQ(s, c.out) << c.name;
    }
}

TEST(Escapes, XMLText) {
    std::string s = "a < b & \"c\" > d";
    escapeXMLText(s);
    EXPECT_EQ(s, "a &lt; b &amp; &quot;c&quot; &gt; d");
    unescapeXMLText(s);
    EXPECT_EQ(s, "a < b & \"c\" > d");
    // Entities are resolved in a single pass: "&amp;amp;" loses one level and becomes "&amp;", not
    // "&".
    std::string once = "a &lt; b &amp;amp; c";
    unescapeXMLText(once);
    EXPECT_EQ(once, "a < b &amp; c");
    std::string nested = "&amp;lt;";
    unescapeXMLText(nested);
    EXPECT_EQ(nested, "&lt;");
}

TEST(Strings, ReplaceRemoveConcat) {
    struct Case {
        std::string text, from, to, result;
    };
    // Matches are taken from the left without overlap, so "aaa" gives "b" plus the remaining "a".
    // An empty search text changes nothing and still counts as success. Inserted text is not
    // searched again, or replacing X by XX would never end.
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"}, {"abcabc", "bc", "", "aa"},      {"x", "", "y", "x"},
        {"", "a", "b", ""},       {"aXbXc", "X", "XX", "aXXbXXc"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        EXPECT_TRUE(replaceAll(s, c.from, c.to));
        EXPECT_EQ(s, c.result) << c.text;
    }
    std::string name = "Ondevar \"Pro\" <x>|:/\\?*";
    removeCharacters(name, " |><:/\"\\?*");
    EXPECT_EQ(name, "OndevarProx");
    EXPECT_EQ(concatString("/a/", "b"), "/a/b");
}

TEST(Paths, ModuleAndHostAreResolvedFiles) {
    std::string host, module;
    EXPECT_TRUE(getHostExecutablePath(host));
    EXPECT_TRUE(getPluginModulePath(module));
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0], '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(host));
    EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").string(), host);
    EXPECT_EQ(hostExecutablePath(), host);
    // The library is linked statically into this test, so the module is the test itself.
    EXPECT_EQ(module, host);
    // The folder keeps its trailing '/', hence the + 1.
    EXPECT_EQ(getHostExecutableFolder(), host.substr(0, host.rfind('/') + 1));
    EXPECT_EQ(getPluginModuleFolder(), module.substr(0, module.rfind('/') + 1));
}

namespace {
// Captures what is written to stderr while it lives.
class StderrCapture {
public:
    StderrCapture() { ::testing::internal::CaptureStderr(); }
    // Reading the text also ends the capture, so it is called once for each object.
    std::string text() { return ::testing::internal::GetCapturedStderr(); }
};
} // namespace

// The variable is switched within one process, so the test fails if debugTrace remembers its first
// answer.
TEST(Trace, OnlyWhenEnabledAndBounded) {
    ::unsetenv("ONDEVAR_TRACE");
    {
        StderrCapture capture;
        debugTrace("hidden %d", 1);
        EXPECT_EQ(capture.text(), "");
    }
    ::setenv("ONDEVAR_TRACE", "1", 1);
    {
        StderrCapture capture;
        debugTrace("value %d of %s", 3, "x");
        EXPECT_EQ(capture.text(), "value 3 of x\n");
    }
    {
        StderrCapture capture;
        std::string longText(1000, 'q');
        debugTrace("%s", longText.c_str());
        // The message is cut to 255 characters, and the line feed is added after the cut.
        EXPECT_EQ(capture.text(), std::string(255, 'q') + "\n");
    }
    ::unsetenv("ONDEVAR_TRACE");
}

TEST(Library, LoadSymbolUnload) {
    CPLibrary lib;
    // Asking for a symbol before anything is loaded gives null.
    EXPECT_EQ(lib.symbol("cos"), nullptr);
    EXPECT_FALSE(lib.load("libdoes-not-exist.so.9"));
    EXPECT_FALSE(lib.isLoaded());
    ASSERT_TRUE(lib.load("libm.so.6"));
    auto cosine = reinterpret_cast<double (*)(double)>(lib.symbol("cos"));
    ASSERT_NE(cosine, nullptr);
    // Calling through the pointer shows that the symbol is the real function, not just some
    // address.
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(lib.symbol("no_such_symbol_here"), nullptr);
    ASSERT_TRUE(lib.load("libsndfile.so.1")) << "loading again frees the first library";
    EXPECT_NE(lib.symbol("sf_open"), nullptr);
    lib.unload();
    EXPECT_FALSE(lib.isLoaded());
    // Unloading twice is allowed.
    lib.unload();
}

TEST(Clock, MonotonicMicroseconds) {
    std::uint64_t previous = microsecondClock();
    for (int i = 0; i < 1000; ++i) {
        std::uint64_t now = microsecondClock();
        // Equal values are fine, since two reads may fall into the same microsecond.
        EXPECT_GE(now, previous);
        previous = now;
    }
    // The two clocks may be read in either order. If the microseconds are read first, at 4999, the
    // milliseconds may already be 5 while 4999 / 1000 is 4; the + 1 allows for that.
    EXPECT_LE(millisecondClock(), microsecondClock() / 1000 + 1);
}

TEST(Utilities, UpperCase) {
    std::string s = "/opt/v-stack/bin/x\xe9";
    toUpperInPlace(s);
    // The byte 0xE9 lies outside ASCII and must pass through unchanged.
    EXPECT_EQ(s, "/OPT/V-STACK/BIN/X\xe9");
}
