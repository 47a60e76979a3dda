/*
 * Checks the tokenizer beneath the XML parser by turning whole inputs into lists of "Kind:text"
 * strings and comparing them with a table. The table runs through two parameterized tests, one
 * varying how many bytes the source delivers per read, the other shifting the input towards the
 * end of the first buffer. Bytes travel from a ChunkSource through readSource into a context, from
 * which tokens are pulled one at a time. Separate tests look at the position counters and at the
 * single-character calls.
 */
#include "XMLCore.h"
#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These names are the prefixes used in the expected lists, so changing one means changing the
// table as well.
const char* kindName(XMLToken token) {
    switch (token) {
    case XMLTokenEnd:
        return "End";
    case XMLTokenMalformed:
        return "Malformed";
    case XMLTokenStartTagOpen:
        return "Start";
    case XMLTokenEndTag:
        return "EndTag";
    case XMLTokenEmptyTagClose:
        return "Empty";
    case XMLTokenAttribute:
        return "Attr";
    case XMLTokenTagClose:
        return "Close";
    case XMLTokenText:
        return "Text";
    case XMLTokenLineBreak:
        return "Break";
    case XMLTokenBlanks:
        return "Blanks";
    case XMLTokenPIOpen:
        return "PI";
    case XMLTokenPIClose:
        return "PIClose";
    case XMLTokenCommentOpen:
        return "Comment";
    case XMLTokenCDataOpen:
        return "CData";
    case XMLTokenDeclarationOpen:
        return "Decl";
    }
    return "?";
}

// The read callback handed to the tokenizer. ChunkSource returns 0 once its data is used up, which
// the tests expect to surface as the end of input.
int readSource(XMLParserImpl* impl, char* buffer, int size) {
    return impl->source->read(buffer, size);
}

// error is kept beside the tokens because a Malformed token can come with error 0, as for "<!x>",
// or with error 1, as for a name that is too long.
struct Tokens {
    std::vector<std::string> tokens;
    int error = 0;
};

// Tokenizes the whole input the way the parser switches modes: tag mode from a start tag or a
// processing instruction to its end. Stops after End or the first Malformed that set an error.
Tokens tokenize(const std::string& input, int chunk) {
    xmltest::ChunkSource source(input, chunk);
    XMLParserImpl impl{readSource, &source, nullptr, nullptr};
    XMLContext* context = xmlCreateContext(&impl);
    impl.context = context;
    Tokens result;
    bool tagMode = false;
    char token[kXMLBufferSize];
    // The bound keeps a tokenizer that makes no progress from hanging the test. A list cut off
    // this way lacks its closing "End:" and fails the comparison.
    for (int guard = 0; guard < 10000; ++guard) {
        // length goes in as the capacity and comes back as the token's size, so it has to be reset
        // before each call.
        int length = kXMLBufferSize;
        const XMLToken kind = xmlNextToken(context, token, &length, tagMode);
        std::string text(token, static_cast<size_t>(length));
        // The table expects Text and Blanks pieces of up to 2048 bytes but start tag names of at
        // most 2047, so only the other kinds are held to a terminator.
        if (kind != XMLTokenText && kind != XMLTokenBlanks) {
            // Every other token is terminated at its length.
            EXPECT_EQ(token[length], '\0') << kindName(kind);
        }
        result.tokens.push_back(std::string(kindName(kind)) + ":" + text);
        // For "<root a="1">text" the mode turns on after Start:root, so a="1" is read as an
        // attribute, and off after Close:>, so what follows is text. An end tag needs no switch
        // because its token already includes the ">".
        if (kind == XMLTokenStartTagOpen || kind == XMLTokenPIOpen)
            tagMode = true;
        if (kind == XMLTokenTagClose || kind == XMLTokenEmptyTagClose || kind == XMLTokenPIClose)
            tagMode = false;
        if (kind == XMLTokenEnd || context->error != 0)
            break;
    }
    // The error has to be copied out before the context is destroyed.
    result.error = context->error;
    xmlDestroyContext(context);
    return result;
}

struct TokenCase {
    const char* name;
    std::string input;
    std::vector<std::string> expected;
    int error;
};

std::string repeat(char c, size_t n) {
    return std::string(n, c);
}

// Content is not skipped after an opener: "<!-- c -->" gives Comment and Blanks, and the remaining
// "c -->" is text that runs into the end of input, which is reported as End with no text. The size
// limits are pinned from both sides: v=' plus 2043 bytes plus the closing quote makes 2047 and
// passes, while a longer value stops as Malformed after 3 + 2044 = 2047 bytes with error 1, and no
// End follows.
const std::vector<TokenCase>& tokenCases() {
    static const std::vector<TokenCase> cases = {
        {"ElementWithAttributesAndText",
         "<root a=\"1\" b='x'>text</root>",
         {"Start:root", "Blanks: ", "Attr:a=\"1\"", "Blanks: ", "Attr:b='x'", "Close:>", "Text:text",
          "EndTag:</root>", "End:"},
         0},
        {"DoubledQuotesKeepOne",
         "<a v=\"x\"\"y\" w='it''s' e=\"\"/>",
         {"Start:a", "Blanks: ", "Attr:v=\"x\"y\"", "Blanks: ", "Attr:w='it's'", "Blanks: ", "Attr:e=\"\"",
          "Empty:/>", "End:"},
         0},
        {"OtherQuoteInsideValue",
         "<a v='say \"hi\"' w=\"it's\">",
         {"Start:a", "Blanks: ", "Attr:v='say \"hi\"'", "Blanks: ", "Attr:w=\"it's\"", "Close:>", "End:"},
         0},
        {"LineBreakPairsCountOnce",
         "\r\n\n\r\n \t<x/>",
         {"Break:\r\n", "Break:\n\r", "Break:\n", "Blanks: \t", "Start:x", "Empty:/>", "End:"},
         0},
        {"ProcessingInstruction",
         "<?xml version=\"1.0\"?>",
         {"PI:<?xml", "Blanks: ", "Attr:version=\"1.0\"", "PIClose:?>", "End:"},
         0},
        {"CommentOpenerTakesTwoBytes", "<!-- c -->", {"Comment:<!--", "Blanks: ", "End:"}, 0},
        {"CDataOpenerTakesSevenBytes", "<![CDATA[x]]>", {"CData:<![CDATA[", "End:"}, 0},
        {"DeclarationOpener", "<!DOCTYPE a>", {"Decl:<!DOCTYPE", "Blanks: ", "End:"}, 0},
        {"UnknownMarkupIsMalformed", "<!x>", {"Malformed:<!", "End:"}, 0},
        {"EndTagWithBlankIsMalformed", "</a b>", {"Malformed:</a", "Blanks: ", "End:"}, 0},
        {"AttributeNameStopsAtTagEnd",
         "<a b>x",
         {"Start:a", "Blanks: ", "Malformed:b", "Close:>", "End:"},
         0},
        {"AttributeNameStopsAtLineEnd",
         "<a b\nc='1'>",
         {"Start:a", "Blanks: ", "Malformed:b", "Break:\n", "Attr:c='1'", "Close:>", "End:"},
         0},
        {"AttributeNameStopsAtOpeningBracket",
         "<a b<c='1'>",
         {"Start:a", "Blanks: ", "Malformed:b", "Malformed:<", "Attr:c='1'", "Close:>", "End:"},
         0},
        {"UnquotedValueIsMalformed",
         "<a b=1>",
         {"Start:a", "Blanks: ", "Malformed:b=", "Malformed:1", "Close:>", "End:"},
         0},
        {"SlashWithoutCloseIsMalformed",
         "<a / >",
         {"Start:a", "Blanks: ", "Malformed:/", "Blanks: ", "Close:>", "End:"},
         0},
        {"ByteFFEndsInput", "<x>\xFF<y>", {"Start:x", "Close:>", "End:"}, 0},
        {"TextEndingWithInputIsEnd", "<x>abc", {"Start:x", "Close:>", "End:"}, 0},
        {"TextLongerThanBuffer",
         repeat('a', 3000) + "<x>",
         {"Text:" + repeat('a', 2048), "Text:" + repeat('a', 952), "Start:x", "Close:>", "End:"},
         0},
        {"BlanksLongerThanBuffer",
         repeat(' ', 3000) + "<x>",
         {"Blanks:" + repeat(' ', 2048), "Blanks:" + repeat(' ', 952), "Start:x", "Close:>", "End:"},
         0},
        {"LongestStartTagName",
         "<" + repeat('n', 2047) + ">",
         {"Start:" + repeat('n', 2047), "Close:>", "End:"},
         0},
        {"StartTagNameTooLong", "<" + repeat('n', 2048) + ">", {"Malformed:" + repeat('n', 2047)}, 1},
        {"AttributeNameTooLong",
         "<a " + repeat('n', 2100) + "='1'>",
         {"Start:a", "Blanks: ", "Malformed:" + repeat('n', 2046)},
         1},
        {"AttributeTokenTooLong",
         "<a v='" + repeat('v', 2100) + "'>",
         {"Start:a", "Blanks: ", "Malformed:v='" + repeat('v', 2044)},
         1},
        {"LongestAttributeToken",
         "<a v='" + repeat('v', 2043) + "'>",
         {"Start:a", "Blanks: ", "Attr:v='" + repeat('v', 2043) + "'", "Close:>", "End:"},
         0},
        {"EndOfInputInsideValue", "<a v='abc", {"Start:a", "Blanks: ", "End:"}, 0},
    };
    return cases;
}

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.name;
}

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

// Every case gives the same tokens whether the source delivers one byte per read, a few, or all.
TEST_P(TokenizerTest, SameTokensForEveryRefillPattern) {
    const TokenCase& c = GetParam();
    // A chunk of 1 puts a refill between any two bytes, while 1 << 20 exceeds every input, so
    // there only the size the tokenizer asks for limits a read.
    for (int chunk : {1, 2, 7, 2048, 1 << 20}) {
        const Tokens result = tokenize(c.input, chunk);
        EXPECT_EQ(result.tokens, c.expected) << "chunk " << chunk;
        EXPECT_EQ(result.error, c.error) << "chunk " << chunk;
    }
}

// The same tokens when they start just before the end of the first 2048-byte buffer: an empty
// element fills the buffer up to that point.
TEST_P(TokenizerTest, TokensStraddlingTheFirstRefill) {
    const TokenCase& c = GetParam();
    // The case starts at offset pad, leaving 8, 3 or 1 bytes of the first 2048 for its opening
    // token.
    for (size_t pad : {2040u, 2045u, 2047u}) {
        // "<", the name and "/>" add up to pad bytes: for 2040 the name has 2037. The longest,
        // 2044, stays under the 2047 limit for names.
        const std::string name = repeat('p', pad - 3);
        std::vector<std::string> expected = c.expected;
        expected.insert(expected.begin(), {"Start:" + name, "Empty:/>"});
        const Tokens result = tokenize("<" + name + "/>" + c.input, 2048);
        // The 3000-byte runs must still split as 2048 and 952 here, so pieces are measured from
        // the start of the token and not from the refill.
        EXPECT_EQ(result.tokens, expected) << "pad " << pad;
        EXPECT_EQ(result.error, c.error) << "pad " << pad;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenizerTest, ::testing::ValuesIn(tokenCases()),
                         [](const ::testing::TestParamInfo<TokenCase>& info) {
                             // The case name becomes part of the test name, so it must be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// Follows the counters token by token; line and column count from 0 and point just past the token
// last returned.
TEST(TokenizerPositionTest, CountsLinesColumnsAndOffset) {
    xmltest::ChunkSource source("<a>\n  <b x='1'/>", 3);
    XMLParserImpl impl{readSource, &source, nullptr, nullptr};
    XMLContext* context = xmlCreateContext(&impl);
    char token[kXMLBufferSize];
    int length = kXMLBufferSize;
    ASSERT_EQ(xmlNextToken(context, token, &length, false), XMLTokenStartTagOpen);
    EXPECT_EQ(context->column, 2);
    length = kXMLBufferSize;
    ASSERT_EQ(xmlNextToken(context, token, &length, true), XMLTokenTagClose);
    length = kXMLBufferSize;
    ASSERT_EQ(xmlNextToken(context, token, &length, false), XMLTokenLineBreak);
    // The break moves to the next line and sets the column back to 0.
    EXPECT_EQ(context->line, 1);
    EXPECT_EQ(context->column, 0);
    length = kXMLBufferSize;
    ASSERT_EQ(xmlNextToken(context, token, &length, false), XMLTokenBlanks);
    length = kXMLBufferSize;
    ASSERT_EQ(xmlNextToken(context, token, &length, false), XMLTokenStartTagOpen);
    // Two blanks and "<b" give column 4, while the offset also includes the 4 bytes of "<a>" and
    // the line break, making 8.
    EXPECT_EQ(context->column, 4);
    EXPECT_EQ(context->offset, 8);
    xmlDestroyContext(context);
}

// With one byte per read, the second character is available only after a refill, so both the peek
// and the get have to work across it.
TEST(CharacterInputTest, PeekAndUngetAcrossRefills) {
    xmltest::ChunkSource source("ab", 1);
    XMLParserImpl impl{readSource, &source, nullptr, nullptr};
    XMLContext* context = xmlCreateContext(&impl);
    EXPECT_EQ(xmlPeekChar(context), 'a');
    EXPECT_EQ(xmlGetChar(context), 'a');
    EXPECT_EQ(xmlPeekChar(context), 'b'); // refills the buffer
    EXPECT_EQ(xmlGetChar(context), 'b');
    EXPECT_EQ(xmlGetChar(context), -1);
    xmlUngetChar(context); // nothing to push back after the end
    EXPECT_EQ(xmlGetChar(context), -1);
    // Only the two bytes consumed count: peeks, reads at the end and the unget after it leave the
    // offset alone.
    EXPECT_EQ(context->offset, 2);
    xmlDestroyContext(context);
}

} // namespace
