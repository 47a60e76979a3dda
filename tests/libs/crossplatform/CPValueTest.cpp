/*
 * Checks the value type that holds a bool, a number or a string and converts between them through
 * text. A table of cases runs text through fromString and back through toString for each kind. The
 * other tests cover the constructors, assignment between kinds, the reduced precision of doubles,
 * and number texts that must not follow the process locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "CPValue.h"

namespace {
struct ParseCase {
    const char* name;
    int type;
    const char* text;
    const char* back; // toString after fromString
};

// A bool is true for "1" and for "true" in capitals, and the whole text counts, so "10" is false.
// Integers take their base from the prefix: 0x1F is 31 and 010 is octal 8. Reading stops at the
// first character that does not fit, so 12abc gives 12 and abc gives 0. A number too large for an
// int ends at its maximum, 2147483647.
const ParseCase kParseCases[] = {
    {"bool_TRUE", kCPValueBool, "TRUE", "true"},
    {"bool_1", kCPValueBool, "1", "true"},
    {"bool_yes", kCPValueBool, "yes", "false"},
    {"bool_10", kCPValueBool, "10", "false"},
    {"char_hex", kCPValueChar, "0x41", "65"},
    {"char_negative", kCPValueChar, "-3", "-3"},
    {"byte", kCPValueByte, "200", "200"},
    {"int_hex", kCPValueInt, "0x1F", "31"},
    {"int_octal", kCPValueInt, "010", "8"},
    {"int_trailing_text", kCPValueInt, "12abc", "12"},
    {"int_no_digits", kCPValueInt, "abc", "0"},
    {"int_negative", kCPValueInt, "-42", "-42"},
    {"int_saturates", kCPValueInt, "99999999999", "2147483647"},
    {"uint_hex", kCPValueUInt, "0xFFFFFFFF", "4294967295"},
    {"long", kCPValueLong, "-123456", "-123456"},
    {"ulong", kCPValueULong, "0x10", "16"},
    {"float", kCPValueFloat, "2.5", "2.5"},
    {"float_exponent", kCPValueFloat, "1e-3", "0.001"},
    {"double_single_precision", kCPValueDouble, "0.1", "0.1"},
    {"double_garbage", kCPValueDouble, "x", "0"},
    {"string", kCPValueString, "some text", "some text"},
    {"string_empty", kCPValueString, "", ""},
};

class ValueParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ValueParse, ParsesIntoCurrentType) {
    const ParseCase& c = GetParam();
    CPValue v;
    // The type has to be set first, because fromString reads the text as the current type and does
    // not choose one.
    v.reset(c.type);
    // Unreadable text is no failure: "abc" as an int gives 0 and still returns true.
    EXPECT_TRUE(v.fromString(c.text));
    EXPECT_EQ(v.type(), c.type);
    EXPECT_EQ(v.toString(), c.back);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueParse, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             // The name becomes part of the test's name, so names in the table
                             // must be unique and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });
} // namespace

TEST(Value, ConstructorsAndTexts) {
    EXPECT_EQ(CPValue(true).toString(), "true");
    EXPECT_EQ(CPValue(false).toString(), "false");
    EXPECT_EQ(CPValue(7).type(), kCPValueInt);
    EXPECT_EQ(CPValue(7L).type(), kCPValueLong);
    EXPECT_EQ(CPValue(2.0).type(), kCPValueDouble);
    EXPECT_EQ(CPValue(std::string("s")).type(), kCPValueString);
    EXPECT_EQ(CPValue().toString(), "<undefined, type not handled>");
    CPValue odd;
    // A type number that matches no kind is accepted by reset. It then prints a placeholder of its
    // own and refuses to read text.
    odd.reset(11);
    EXPECT_EQ(odd.toString(), "<unknown, type not handled>");
    EXPECT_FALSE(odd.fromString("1"));
    EXPECT_FALSE(CPValue().fromString("1"));
    EXPECT_EQ(CPValue::longToString(-5), "-5");
    EXPECT_EQ(CPValue::doubleToString(0.25), "0.25");
    // Six significant digits are written, so larger numbers lose digits on the way through text.
    EXPECT_EQ(CPValue::doubleToString(1234567.0), "1.23457e+06");
}

TEST(Value, DoubleIsReadAtSinglePrecision) {
    CPValue v(0.0);
    v.fromString("0.1");
    // The text is read as a float and then widened, so the result is the double nearest to 0.1f,
    // not to 0.1.
    EXPECT_EQ(v.asDouble(), static_cast<double>(0.1f));
    EXPECT_NE(v.asDouble(), 0.1);
}

TEST(Value, AssignConvertsThroughText) {
    CPValue undefined;
    // An undefined target takes over the type of the source. The targets below already have a
    // type, keep it and convert the source.
    undefined.assign(CPValue(7));
    EXPECT_EQ(undefined.type(), kCPValueInt);
    EXPECT_EQ(undefined.asInt(), 7);

    CPValue number(0);
    number.assign(CPValue(std::string("42")));
    EXPECT_EQ(number.type(), kCPValueInt);
    EXPECT_EQ(number.asInt(), 42);

    CPValue flag(false);
    flag.assign(CPValue(1));
    EXPECT_TRUE(flag.asBool());

    CPValue text(std::string("old"));
    text.assign(CPValue(2.5));
    EXPECT_EQ(text.asString(), "2.5");

    CPValue copy(text);
    EXPECT_EQ(copy.type(), kCPValueString);
    EXPECT_EQ(copy.asString(), "2.5");
    CPValue assigned(3);
    // Unlike assign, operator= replaces the type as well: the int becomes a string.
    assigned = text;
    EXPECT_EQ(assigned.type(), kCPValueString);
    EXPECT_EQ(assigned.asString(), "2.5");
    // Self-assignment must not drop the text before it has been copied.
    assigned = assigned;
    EXPECT_EQ(assigned.asString(), "2.5");
}

TEST(Value, StringPayloadIsReplacedAndReset) {
    CPValue v(std::string("a"));
    v.setString("b");
    EXPECT_EQ(v.asString(), "b");
    v.reset(kCPValueInt);
    EXPECT_EQ(v.asInt(), 0);
    // No text is left behind after the change of type.
    EXPECT_EQ(v.asString(), "");
}

// A host may switch the process to a locale with a decimal comma; numbers stay in the C form.
TEST(Value, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text behind the pointer.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the locale is really active";

    CPValue f;
    f.reset(kCPValueFloat);
    f.fromString("0.5");
    // A reader that followed the locale would stop at the dot and return 0.
    EXPECT_EQ(f.asFloat(), 0.5f);
    EXPECT_EQ(f.toString(), "0.5");
    CPValue d(0.0);
    d.fromString("1234.75");
    EXPECT_EQ(d.asDouble(), 1234.75);
    EXPECT_EQ(d.toString(), "1234.75");
    EXPECT_EQ(CPValue::doubleToString(-0.125), "-0.125");
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_ALL, saved.c_str());
}
