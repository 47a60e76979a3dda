/*
 * Checks how an open element hands out its attributes and text. A document string goes through a
 * chunked source into a parser, a catch-all binding passes each top-level element to a handler,
 * and the handler runs the check while the element is still open. The conversion tests pair a
 * returned value with the variable the same call fills, so both outputs must agree. The text tests
 * vary the read size or the buffer size, because line ends and tags may fall across two reads.
 */
#include "XMLCore.h"
#include "XMLExceptions.h"
#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Parses a document whose root handler runs the check.
void withRoot(const std::string& document, const std::function<void(XML::Element&)>& check, int chunk = 4) {
    // Without captures the lambda converts to a plain function pointer, so the check has to travel
    // through the context pointer and be cast back here.
    auto handler = [](XML::Element& element, void* context) {
        (*static_cast<const std::function<void(XML::Element&)>*>(context))(element);
    };
    // The cast only removes const to fit the untyped context argument; the handler puts it back
    // before the call. The check belongs to the caller and outlives the parse.
    const XML::Binding table[] = {
        XML::Binding(handler, const_cast<std::function<void(XML::Element&)>*>(&check)),
        XML::Binding::terminator};
    xmltest::ChunkSource source(document, chunk);
    XML::Parser parser(&source);
    parser.parse(table, nullptr);
}

struct IntCase {
    const char* name;
    // Null and "" are different cases: null yields "<a/>", "" yields "<a v=''/>", and only the
    // first may return the default.
    const char* value; // null: attribute absent
    int expected;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.name;
}

class ElementIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ElementIntTest, BaseDetectionAndDefaultOnlyWhenAbsent) {
    const IntCase& c = GetParam();
    const std::string doc = c.value ? std::string("<a v='") + c.value + "'/>" : std::string("<a/>");
    withRoot(doc, [&](XML::Element& e) {
        int out = 0;
        // No case with a present attribute expects -99, so that result can come only from the
        // default. "abc" and "" must give 0 instead.
        EXPECT_EQ(e.getInt("v", out, -99), c.expected);
        EXPECT_EQ(out, c.expected);
        // Looking up a name in a null attribute list finds nothing, and converting that result
        // gives the default 5.
        EXPECT_EQ(xmlAttributeToLong(xmlFindAttribute(nullptr, "v"), 5), 5);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ElementIntTest,
                         ::testing::Values(IntCase{"Hex", "0x10", 16}, IntCase{"HexUpper", "0X1f", 31},
                                           IntCase{"Octal", "010", 8}, IntCase{"TrailingText", "12px", 12},
                                           IntCase{"NoNumber", "abc", 0}, IntCase{"Empty", "", 0},
                                           IntCase{"Negative", "-5", -5}, IntCase{"LeadingBlank", " 7", 7},
                                           IntCase{"Absent", nullptr, -99}),
                         [](const ::testing::TestParamInfo<IntCase>& info) {
                             return std::string(info.param.name);
                         });

struct BoolCase {
    const char* name;
    // Null means that the attribute is absent.
    const char* value;
    bool defaultValue;
    bool expected;
};

void PrintTo(const BoolCase& c, std::ostream* os) {
    *os << c.name;
}

class ElementBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(ElementBoolTest, OnlyTheFourWordsCount) {
    const BoolCase& c = GetParam();
    const std::string doc = c.value ? std::string("<a v='") + c.value + "'/>" : std::string("<a/>");
    withRoot(doc, [&](XML::Element& e) {
        // Starting from the opposite of the expected value proves that the call wrote the
        // variable, even when it only stored the default.
        bool out = !c.expected;
        EXPECT_EQ(e.getBool("v", out, c.defaultValue), c.expected ? 1 : 0);
        EXPECT_EQ(out, c.expected);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ElementBoolTest,
                         ::testing::Values(BoolCase{"LowerTrue", "true", false, true},
                                           BoolCase{"CapitalTrue", "True", false, true},
                                           BoolCase{"LowerFalse", "false", true, false},
                                           BoolCase{"CapitalFalse", "False", true, false},
                                           BoolCase{"UpperTrueKeepsDefault", "TRUE", false, false},
                                           BoolCase{"OneKeepsDefault", "1", false, false},
                                           BoolCase{"YesKeepsDefault", "yes", true, true},
                                           BoolCase{"AbsentKeepsDefault", nullptr, true, true}),
                         [](const ::testing::TestParamInfo<BoolCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ElementTest, NumbersStringsAndAttributeOrder) {
    withRoot("<a f='1e3' d='0.25' u='0x10' n='-1' s='text' s='second' e=''/>", [](XML::Element& e) {
        EXPECT_STREQ(e.name(), "a");
        EXPECT_EQ(e.attributeCount(), 7);
        float f = 0;
        EXPECT_EQ(e.getFloat("f", f, -1), 1000.0f);
        EXPECT_EQ(e.getFloat("missing", f, -1), -1.0f);
        double d = 0;
        EXPECT_EQ(e.getDouble("d", d, -1), 0.25);
        EXPECT_EQ(e.getDouble("missing", d, 2.5), 2.5);
        unsigned u = 0;
        EXPECT_EQ(e.getUInt("u", u, 1), 16u);
        // A negative number wraps around in unsigned arithmetic: "-1" becomes 0xFFFFFFFF and is
        // not replaced by the default 1.
        EXPECT_EQ(e.getUInt("n", u, 1), 0xFFFFFFFFu);
        EXPECT_EQ(e.getUInt("missing", u, 3), 3u);
        // With two attributes of one name, the first counts.
        EXPECT_STREQ(e.getString("s", "default"), "text");
        EXPECT_STREQ(e.getString("e", "default"), "");
        EXPECT_STREQ(e.getString("missing", "default"), "default");
        // The pointer form hands a null default back as null, while the std::string form below
        // turns it into an empty string.
        EXPECT_EQ(e.getString("missing", nullptr), nullptr);
        std::string out;
        EXPECT_EQ(e.getString("s", out, "x"), "text");
        EXPECT_EQ(e.getString("missing", out, "x"), "x");
        EXPECT_EQ(e.getString("missing", out, nullptr), "");
        std::vector<std::string> names;
        XML::Attribute a;
        // The same object is both the source and the target of next(), so stepping in place must
        // work. The order of the names is the order in the tag, duplicates included.
        for (e.firstAttribute(a); a.isValid(); a.next(a))
            names.push_back(std::string(a.name()) + "=" + a.value());
        EXPECT_EQ(names, (std::vector<std::string>{"f=1e3", "d=0.25", "u=0x10", "n=-1", "s=text", "s=second",
                                                   "e="}));
        // A default-constructed attribute equals the end of a list: it is invalid, its value is
        // null, and stepping on from it stays invalid.
        XML::Attribute end;
        EXPECT_FALSE(end.isValid());
        EXPECT_EQ(end.value(), nullptr);
        EXPECT_FALSE(end.next(end).isValid());
    });
}

TEST(ElementTest, FloatOutOfRangeBecomesInfinity) {
    withRoot("<a big='1e300' small='-1e300'/>", [](XML::Element& e) {
        float f = 0;
        // A float ends near 3.4e38, so 1e300 overflows to positive infinity and -1e300 to negative
        // infinity, not to the default 0.
        EXPECT_EQ(e.getFloat("big", f, 0), HUGE_VALF);
        EXPECT_EQ(e.getFloat("small", f, 0), -HUGE_VALF);
    });
}

TEST(ElementTest, ParseChildrenOnAnEmptyElementDoesNothing) {
    bool childSeen = false;
    // Both top-level elements reach this check, so it returns early for "b" and tests only "a".
    withRoot("<a/><b/>", [&](XML::Element& e) {
        if (std::string(e.name()) != "a")
            return;
        EXPECT_TRUE(e.isEmpty());
        const XML::Binding table[] = {
            XML::Binding([](XML::Element&, void* c) { *static_cast<bool*>(c) = true; }, nullptr),
            XML::Binding::terminator};
        // The binding has a null argument of its own, so its handler would receive this pointer as
        // context.
        e.parseChildren(table, &childSeen);
        char buffer[8];
        EXPECT_EQ(e.readText(buffer, sizeof buffer), 0); // "<b/>" is not its text
    });
    EXPECT_FALSE(childSeen);
}

TEST(ElementTest, ReadTextTurnsCrLfIntoLf) {
    // With one byte per read, the CR and LF of a pair arrive in different reads and must still
    // become one line end.
    for (int chunk : {1, 2, 1 << 20}) {
        withRoot(
            "<a>one\r\ntwo\rthree\nfour\r\n</a>",
            [](XML::Element& e) {
                char buffer[64];
                const int n = e.readText(buffer, sizeof buffer);
                EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "one\ntwo\nthree\nfour\n");
                EXPECT_EQ(e.parser()->line(), 5);
            },
            chunk);
    }
}

TEST(ElementTest, ReadTextStopsAtCapacityAndTheRestIsParsedOn) {
    std::string rest;
    auto handler = [](XML::Element& e, void* context) {
        // Three bytes hold "abc" of "abcdef". The string is built from the returned count, so the
        // buffer needs no terminating zero.
        char buffer[3];
        const int n = e.readText(buffer, sizeof buffer);
        static_cast<std::string*>(context)->assign(buffer, static_cast<size_t>(n));
    };
    // The handler runs once for each "a" and assigns instead of appending, so only the text of the
    // last element remains.
    const XML::Binding table[] = {XML::Binding("a", handler, &rest), XML::Binding::terminator};
    xmltest::ChunkSource source("<a>abcdef</a><a>xy</a>", 1);
    XML::Parser parser(&source);
    parser.parse(table, nullptr);
    EXPECT_EQ(rest, "xy"); // the second element; "def" and the first end tag were read on
}

TEST(ElementTest, ReadTextAtTheEndOfInputThrowsPrematureEof) {
    try {
        withRoot("<a>text", [](XML::Element& e) {
            char buffer[64];
            try {
                e.readText(buffer, sizeof buffer);
                ADD_FAILURE() << "no exception";
            } catch (const XML::ParseException& ex) {
                EXPECT_EQ(ex.code(), XML::PrematureEof);
                // Rethrowing sends the exception out of the handler and through parse(), where the
                // outer block checks that the code is unchanged.
                throw;
            }
        });
        FAIL() << "no exception from parse";
    } catch (const XML::ParseException& e) {
        EXPECT_EQ(e.code(), XML::PrematureEof);
    }
}

} // namespace
