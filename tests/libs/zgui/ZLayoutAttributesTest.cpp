/*
 * Pins down how ZLayoutAttributes turns attribute strings into booleans, numbers, sizes, points
 * and texts. The first three tests run tables: each row becomes a one-attribute element,
 * withElement parses it, and a lambda compares the value read with the row. The other two cover
 * the limits on sizes and coordinates, and the escape and unescape pair with the parser in
 * between.
 */
#include "XMLElement.h"
#include "ZGUITestNodes.h"
#include "ZLayoutAttributes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// The value goes into the markup unescaped, so rows must not hold a double quote, an ampersand or
// a less-than sign.
std::string element(const char* value) {
    return std::string("<E v=\"") + value + "\"/>";
}

struct BoolRow {
    const char* text; // null: attribute absent
    bool defaultValue;
    bool expected;
};

TEST(ZLayoutAttributes, Booleans) {
    // Spellings other than true, True, false and False fall back to the default: TRUE gives false
    // in one row and true in the next. The leading blank in the padded row is not trimmed either.
    const BoolRow rows[] = {
        {"true", false, true},   {"True", false, true},  {"false", true, false}, {"False", true, false},
        {"TRUE", false, false},  {"TRUE", true, true},   {"1", false, false},    {"yes", true, true},
        {"", true, true},        {" true", false, false}, {nullptr, true, true},  {nullptr, false, false},
    };
    for (const BoolRow& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(absent)");
        withElement(row.text ? element(row.text) : "<E/>", [&](XML::Element& e) {
            EXPECT_EQ(ZLayoutAttributes::readBool(e, "v", row.defaultValue), row.expected);
        });
    }
}

struct IntRow {
    const char* text;
    int expected; // default 7
};

TEST(ZLayoutAttributes, Integers) {
    // A leading zero means octal, so 017 is 15. Text without digits gives 0, not the default 7,
    // which is kept for an absent attribute. Values beyond int saturate: 4294967296 gives INT_MAX,
    // where a 32-bit cut would give 0.
    const IntRow rows[] = {
        {"12", 12},
        {"-12", -12},
        {"0x1F", 31},
        {"0X10", 16},
        {"017", 15},
        {"08", 0}, // octal stops at the 8
        {"42px", 42},
        {"  5", 5},
        {"abc", 0},
        {"", 0},
        {"0xFFFFFFFF", INT_MAX},
        {"4294967296", INT_MAX},
        {"-99999999999999999999", INT_MIN},
        {"99999999999999999999", INT_MAX},
        {nullptr, 7},
    };
    for (const IntRow& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(absent)");
        withElement(row.text ? element(row.text) : "<E/>",
                    [&](XML::Element& e) { EXPECT_EQ(ZLayoutAttributes::readInt(e, "v", 7), row.expected); });
    }
}

struct FloatRow {
    const char* text;
    float expected; // default 2.5
};

TEST(ZLayoutAttributes, FloatsKeepTheirDefaultForNonFiniteValues) {
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it yields the
    // default. 1e-50 underflows to a finite 0 and is accepted.
    const FloatRow rows[] = {
        {"1.5", 1.5f},  {"-0.25", -0.25f}, {"1e2", 100.0f}, {"3abc", 3.0f}, {"abc", 0.0f},
        {"nan", 2.5f},  {"NaN", 2.5f},     {"inf", 2.5f},   {"-INF", 2.5f}, {"infinity", 2.5f},
        {"1e39", 2.5f}, {"-1e300", 2.5f},  {"1e-50", 0.0f}, {nullptr, 2.5f},
    };
    for (const FloatRow& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(absent)");
        withElement(row.text ? element(row.text) : "<E/>", [&](XML::Element& e) {
            EXPECT_EQ(ZLayoutAttributes::readFloat(e, "v", 2.5f), row.expected);
        });
    }
}

TEST(ZLayoutAttributes, SizesAreCappedAndPositionsBounded) {
    withElement("<Size width=\"100000\" height=\"-4\"/>", [](XML::Element& e) {
        ZSize s(3, 4);
        ZLayoutAttributes::readIntSize(e, s);
        EXPECT_EQ(s, ZSize(ZLayoutAttributes::kMaxImageSide, 0));
    });
    // An absent attribute leaves its field as the caller set it, here the height 4.
    withElement("<Size width=\"20\"/>", [](XML::Element& e) {
        ZSize s(3, 4);
        ZLayoutAttributes::readIntSize(e, s);
        EXPECT_EQ(s, ZSize(20, 4));
    });
    withElement("<Position x=\"0x7FFFFFFF\" y=\"-2147483648\"/>", [](XML::Element& e) {
        ZPoint p;
        ZLayoutAttributes::readIntPoint(e, p);
        EXPECT_EQ(p, ZPoint(ZLayoutAttributes::kMaxCoordinate, -ZLayoutAttributes::kMaxCoordinate));
    });
    // Converting NaN or 1e30 straight to int is undefined in C++, so truncate has to bound the
    // value first.
    EXPECT_EQ(ZLayoutAttributes::truncate(1e30), ZLayoutAttributes::kMaxCoordinate);
    EXPECT_EQ(ZLayoutAttributes::truncate(-2.9), -2);
    EXPECT_EQ(ZLayoutAttributes::truncate(std::nan("")), 0);
}

TEST(ZLayoutAttributes, TextsSurviveEscapingThroughTheParser) {
    const char* const texts[] = {
        "plain",
        "a & b",
        "<tag> \"quoted\" 'single'",
        "&amp; stays &amp;",
        "&lt;&gt;&quot;",
        "back\\slash \\n not a line break",
        "line\nbreak\ttab\abell",
        "carriage\r\nreturn",
        "trailing backslash \\",
        "\\\\ two",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::string escaped = ZLayoutAttributes::escapeText(text);
        // A raw quote would end the attribute, and XML parsers may turn raw line breaks and tabs
        // in attribute values into blanks.
        EXPECT_EQ(escaped.find_first_of("\"<>\n\r\t"), std::string::npos);
        withElement("<E v=\"" + escaped + "\"/>", [&](XML::Element& e) {
            EXPECT_EQ(ZLayoutAttributes::unescapeText(e.getString("v", "")), text);
        });
    }
}

} // namespace
