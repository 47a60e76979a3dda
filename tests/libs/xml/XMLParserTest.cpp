/*
 * Runs the parser over small documents and checks the resulting trees, error codes, positions,
 * skipping, binding dispatch and nesting limits, then the file and memory sources that feed it.
 * Tree and error cases are tables run at several read sizes through a dump helper. The other
 * parser tests build binding tables by hand: a handler opens the next level with parseChildren(),
 * and context pointers carry results back to the test. Each table must end with the terminator
 * entry, and the objects behind the pointers must outlive the parse.
 */
#include "XMLCore.h"
#include "XMLElement.h"
#include "XMLInputSource.h"
#include "XMLParser.h"
#include "XMLExceptions.h"
#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <stdexcept>
#include <string>
#include <vector>

using xmltest::parseDump;

namespace {

// One byte per read splits every token, 3 splits tokens at shifting places, 2048 is the largest
// piece a text handler gets, and the last size delivers a whole document at once. Results must be
// the same for all four.
const int kChunks[] = {1, 3, 2048, 1 << 20};

struct TreeCase {
    const char* name;
    std::string document;
    // In a dump, E holds an element, A an attribute with its value, T the text before the first
    // child, and L the text that follows the element's end tag. In "<a>one<b>two</b>three</a>",
    // "three" is therefore the L of b. A blank inside a value is written as \x20.
    std::string expected; // dump of the first top-level element
};

void PrintTo(const TreeCase& c, std::ostream* os) {
    *os << c.name;
}

// The local static is built on the first call, so the list is ready whenever the test generator
// asks for it, and the returned reference stays valid.
const std::vector<TreeCase>& treeCases() {
    // Several rows pin down lenient reading. Input that ends inside open elements still gives a
    // tree, but the unfinished "text" is left out; "</c>" closes b; byte FF stops the input, so
    // the later "<c/>" is not seen; entities stay as written. Names of 79 and 23 characters are
    // the longest accepted for elements and attributes; the error cases use one more.
    static const std::vector<TreeCase> cases = {
        {"DoubledQuoteReadsAsOne", "<a v=\"x\"\"y\"/>", "E(a A(v,x\"y) T() L())"},
        {"SingleQuotesHoldDoubleQuotes", "<a v='say \"hi\"' w=\"it's\"/>",
         "E(a A(v,say\\x20\"hi\") A(w,it's) T() L())"},
        {"EmptyValue", "<a v=\"\" w=''/>", "E(a A(v,) A(w,) T() L())"},
        {"DeclarationAndCommentsSkipped",
         "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<!-- before -->\n<a><!-- inside --><b/></a>",
         "E(a T() E(b T() L()) L())"},
        {"TextAndTails", "<a>one<b>two</b>three<c/>four</a>",
         "E(a T(one) E(b T(two) L(three)) E(c T() L(four)) L())"},
        {"CDataIsText", "<a>x<![CDATA[<y>&]]>z</a>", "E(a T(x<y>&z) L())"},
        {"EndOfInputBeforeRootEnd", "<a><b x=\"1\">text", "E(a T() E(b A(x,1) T() L()) L())"},
        {"EndTagNameNotCompared", "<a><b></c><d/></a>", "E(a T() E(b T() L()) E(d T() L()) L())"},
        {"ByteFFEndsInput", "<a><b/>\xFF<c/></a>", "E(a T() E(b T() L()) L())"},
        {"DeclarationWithInternalSubset", "<!DOCTYPE a [ <!ELEMENT a ANY> ]>\n<a/>", "E(a T() L())"},
        {"LongestNames", "<" + std::string(79, 'e') + " " + std::string(23, 'n') + "='v'/>",
         "E(" + std::string(79, 'e') + " A(" + std::string(23, 'n') + ",v) T() L())"},
        {"LongText", "<a>" + std::string(5000, 't') + "</a>", "E(a T(" + std::string(5000, 't') + ") L())"},
        {"EntitiesNotDecoded", "<a v=\"&amp;\">&lt;</a>", "E(a A(v,&amp;) T(&lt;) L())"},
    };
    return cases;
}

class ParserTreeTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ParserTreeTest, BuildsTheExpectedTree) {
    const TreeCase& c = GetParam();
    // An expectation, not an assertion, so that the remaining read sizes still run after a
    // mismatch.
    for (int chunk : kChunks)
        EXPECT_EQ(parseDump(c.document, chunk), c.expected) << "chunk " << chunk;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParserTreeTest, ::testing::ValuesIn(treeCases()),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.name);
                         });

struct ErrorCase {
    const char* name;
    std::string document;
    // The code that the exception must carry; its text is looked up from the same code.
    int code;
    int line;   // from 1, 0 when not checked
    int column; // from 1, 0 when not checked
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ErrorCase>& errorCases() {
    static const std::vector<ErrorCase> cases = {
        {"StartTagOverTwoLines", "<a>\n<b x='1'\n y='2'/></a>", XML::NotWellFormed, 3, 1},
        {"AttributeWithoutValue", "<a b>\n<c x='1'/></a>", XML::NotWellFormed, 1, 0},
        {"UnquotedValue", "<a b=1/>", XML::NotWellFormed, 0, 0},
        {"UnknownMarkup", "<a><!x></a>", XML::NotWellFormed, 0, 0},
        {"EndTagWithBlank", "<a></a b>", XML::NotWellFormed, 0, 0},
        {"UnclosedComment", "<a><!-- no end", XML::PrematureEof, 0, 0},
        {"UnclosedCData", "<a><![CDATA[ no end", XML::PrematureEof, 0, 0},
        {"DeclarationWithoutSubsetEnd", "<!DOCTYPE a>\n<a/>", XML::PrematureEof, 0, 0},
        {"UnclosedProcessingInstruction", "<?xml version='1.0'", XML::NotWellFormed, 0, 0},
        {"StartTagCutByEnd", "<a x='1'", XML::NotWellFormed, 0, 0},
        {"ElementNameTooLong", "<" + std::string(80, 'e') + "/>", XML::NotWellFormed, 0, 0},
        {"AttributeNameTooLong", "<a " + std::string(24, 'n') + "='v'/>", XML::NotWellFormed, 0, 0},
        {"AttributeTokenTooLong", "<a v='" + std::string(3000, 'v') + "'/>", XML::NotWellFormed, 0, 0},
        {"StartTagNameTokenTooLong", "<a><" + std::string(3000, 'e') + "/></a>", XML::NotWellFormed, 0, 0},
    };
    return cases;
}

class ParserErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParserErrorTest, FailsWithCodeAndPosition) {
    const ErrorCase& c = GetParam();
    for (int chunk : kChunks) {
        try {
            parseDump(c.document, chunk);
            // Records the failure without leaving the loop, so the other read sizes are still
            // tried.
            ADD_FAILURE() << "no exception, chunk " << chunk;
        } catch (const XML::ParseException& e) {
            EXPECT_EQ(e.code(), c.code) << "chunk " << chunk;
            EXPECT_STREQ(e.what(), xmlErrorText(c.code));
            // A zero switches the check off for rows where the position is not part of the
            // expectation.
            if (c.line) {
                EXPECT_EQ(e.line(), c.line) << "chunk " << chunk;
            }
            if (c.column) {
                EXPECT_EQ(e.column(), c.column) << "chunk " << chunk;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParserErrorTest, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             return std::string(info.param.name);
                         });

// A table that binds only "keep" elements; everything else is skipped with its content.
struct Kept {
    std::vector<std::string> values;
};

void keepHandler(XML::Element& element, void* context) {
    // The handler reads only an attribute and leaves the content alone, so the parser has to skip
    // to the matching end tag. An element without "v" is recorded as "-".
    static_cast<Kept*>(context)->values.push_back(element.getString("v", "-"));
}

void keepRoot(XML::Element& element, void* context) {
    // The context is passed on as the entry's own argument, because parseChildren() gets a null
    // base here.
    const XML::Binding table[] = {XML::Binding("keep", keepHandler, context), XML::Binding::terminator};
    element.parseChildren(table, nullptr);
}

// Returns 0 for success or the code of the parse error. Values collected before an error stay in
// the result. A read size of 5 cuts through the tags of these short documents.
int parseKept(const std::string& document, Kept& kept) {
    const XML::Binding table[] = {XML::Binding("root", keepRoot, &kept), XML::Binding::terminator};
    xmltest::ChunkSource source(document, 5);
    XML::Parser parser(&source);
    try {
        parser.parse(table, nullptr);
    } catch (const XML::ParseException& e) {
        return e.code();
    }
    return 0;
}

TEST(ParserSkipTest, UnboundElementsAreSkippedWithTheirDescendants) {
    Kept kept;
    // The four "keep" tags within the first "skip" (nested, deeper, in a comment and in CDATA)
    // must not reach the handler. After it, dispatch has to resume at the right level, so only
    // "after" and "last" are recorded.
    EXPECT_EQ(
        parseKept(
            "<root>\n<skip a='1'><keep v='inner'/><x><keep v='deep'></keep></x>text<!-- <keep v='c'/> -->"
            "<![CDATA[<keep v='d'/>]]></skip>\n<keep v='after'/><skip/><keep v='last'>t<b/></keep></root>",
            kept),
        0);
    EXPECT_EQ(kept.values, (std::vector<std::string>{"after", "last"}));
}

TEST(ParserSkipTest, EndOfInputInsideASkippedElementIsPrematureEof) {
    Kept kept;
    EXPECT_EQ(parseKept("<root><skip><x>text", kept), XML::PrematureEof);
    // Within skipped content a start tag cut off by the end of input reports a premature end,
    // whereas the same cut in a handled element is not well-formed.
    EXPECT_EQ(parseKept("<root><skip><x a='1'", kept), XML::PrematureEof);
}

TEST(ParserSkipTest, HandlerThatReadsNothingHasItsContentSkipped) {
    Kept kept;
    // The "keep" handler reads no text and no children: "<keep v='x'/>" inside it is not seen.
    EXPECT_EQ(parseKept("<root><keep v='outer'><keep v='inner'/>text</keep><keep v='next'/></root>", kept),
              0);
    EXPECT_EQ(kept.values, (std::vector<std::string>{"outer", "next"}));
}

void throwInvalid(XML::Element& element, void*) {
    // Building the exception from the parser gives it the current position, which the next test
    // compares.
    throw XML::ParseException(*element.parser(), XML::InvalidValue);
}

TEST(ParserHandlerTest, HandlerParseExceptionBecomesTheResultWithThePosition) {
    const XML::Binding inner[] = {XML::Binding("bad", throwInvalid, nullptr), XML::Binding::terminator};
    // The outer handler receives the inner table as its context, which lets a lambda without
    // captures open the next level.
    const XML::Binding table[] = {
        XML::Binding(
            "a",
            [](XML::Element& e, void* t) { e.parseChildren(static_cast<const XML::Binding*>(t), nullptr); },
            const_cast<XML::Binding*>(inner)),
        XML::Binding::terminator};
    xmltest::ChunkSource source("<a>\n  <bad x='1'/>\n</a>", 2);
    XML::Parser parser(&source);
    try {
        parser.parse(table, nullptr);
        FAIL() << "no exception";
    } catch (const XML::ParseException& e) {
        EXPECT_EQ(e.code(), XML::InvalidValue);
        EXPECT_STREQ(e.what(), "invalid value");
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), 15);
        EXPECT_EQ(e.offset(), 18);
    }
    // The parser keeps the code after the exception has left parse().
    EXPECT_EQ(parser.error(), XML::InvalidValue);
}

TEST(ParserHandlerTest, OtherExceptionsPassThrough) {
    const XML::Binding table[] = {
        XML::Binding([](XML::Element&, void*) { throw std::runtime_error("mine"); }, nullptr),
        XML::Binding::terminator};
    XML::MemoryInputSource source("<a/>", 4);
    XML::Parser parser(&source);
    EXPECT_THROW(parser.parse(table, nullptr), std::runtime_error);
}

TEST(ParserHandlerTest, ContextIsTheArgumentElseTheBase) {
    int fromArg = 0;
    int fromBase = 0;
    auto count = [](XML::Element&, void* c) { ++*static_cast<int*>(c); };
    // Both "x" elements match the named entry and count through its own argument. "y" and "z" fall
    // to the catch-all, whose null argument is replaced by the base given to parse().
    const XML::Binding table[] = {XML::Binding("x", count, &fromArg), XML::Binding(count, nullptr),
                                  XML::Binding::terminator};
    const char doc[] = "<x/><y/><x>text</x><z/>";
    // Subtracting 1 leaves out the terminating zero of the array, which is not part of the
    // document.
    XML::MemoryInputSource source(doc, sizeof doc - 1);
    XML::Parser parser(&source);
    parser.parse(table, &fromBase);
    EXPECT_EQ(fromArg, 2);
    EXPECT_EQ(fromBase, 2);
}

TEST(ParserHandlerTest, UserDataAndPositionAfterParse) {
    XML::MemoryInputSource source("<a>\n</a>\n", 9);
    XML::Parser parser(&source);
    int data = 0;
    parser.setUserData(&data);
    EXPECT_EQ(parser.userData(), &data);
    // With only the terminator nothing is bound, yet the input is still read to its end.
    const XML::Binding table[] = {XML::Binding::terminator};
    parser.parse(table, nullptr);
    EXPECT_EQ(parser.error(), 0);
    EXPECT_EQ(parser.offset(), 9);
    EXPECT_EQ(parser.line(), 3);
    EXPECT_EQ(parser.column(), 1);
}

// Nested tables are searched where they stand; their entries get the nested table's base.
TEST(ParserBindingTest, NestedTablesAndTheirBase) {
    struct Counts {
        int a = 0;
        int b = 0;
        int other = 0;
    } counts;
    auto incA = [](XML::Element&, void* c) { ++static_cast<Counts*>(c)->a; };
    auto incB = [](XML::Element&, void* c) { ++static_cast<Counts*>(c)->b; };
    auto incOther = [](XML::Element&, void* c) { ++static_cast<Counts*>(c)->other; };
    // Both entries have null arguments, so the counter they receive must come from the entry that
    // nests this table.
    const XML::Binding nested[] = {XML::Binding("b", incB, nullptr), XML::Binding(incOther, nullptr),
                                   XML::Binding::terminator};
    // "a" matches directly. "b" and "c" go on into the nested table, with the counters as base
    // instead of the null given to parseChildren(), which leads to 1, 2 and 1 below.
    const XML::Binding children[] = {XML::Binding("a", incA, &counts), XML::Binding(nested, &counts),
                                     XML::Binding::terminator};
    const XML::Binding table[] = {
        XML::Binding(
            "r",
            [](XML::Element& e, void* t) { e.parseChildren(static_cast<const XML::Binding*>(t), nullptr); },
            const_cast<XML::Binding*>(children)),
        XML::Binding::terminator};
    const char doc[] = "<r><a/><b/><b/><c/></r>";
    XML::MemoryInputSource source(doc, sizeof doc - 1);
    XML::Parser parser(&source);
    parser.parse(table, nullptr);
    EXPECT_EQ(counts.a, 1);
    EXPECT_EQ(counts.b, 2);
    EXPECT_EQ(counts.other, 1);
}

// Typed entries store the element's text into their targets.
TEST(ParserBindingTest, TypedEntries) {
    // The start values differ from the expected ones, except for the last: 7 must survive, because
    // "delta" is not among the names.
    int i = -1, clamped = -1, enumValue = -1, noMatch = 7;
    unsigned u = 0;
    float f = 0, fc = 0;
    double d = 0, dc = 0;
    bool b = false, b2 = true;
    // Six bytes leave room for five characters and the terminating zero, so "hello world" is cut
    // to "hello".
    char buffer[6] = "-----";
    std::string s;
    // The bounds of a double are passed by address, and null leaves that side open: with no
    // minimum and a maximum of 1.5, 9 becomes 1.5.
    const double dMax = 1.5;
    static const char* const names[] = {"alpha", "beta", "gamma"};
    // Values outside their bounds are clamped, not rejected: 250 within 0 to 100 gives 100, and -7
    // within -1 to 1 gives -1. A name list stores the index of the match, so "beta" gives 1. A
    // bool entry stores false for "yes", unlike getBool(), which keeps its default for that word.
    const XML::Binding children[] = {
        XML::Binding("i", &i),
        XML::Binding("ic", &clamped, 0, 100),
        XML::Binding("u", &u),
        XML::Binding("f", &f),
        XML::Binding("fc", &fc, -1, 1),
        XML::Binding("d", &d),
        XML::Binding("dc", &dc, nullptr, &dMax),
        XML::Binding("b", &b),
        XML::Binding("b2", &b2),
        XML::Binding("c", buffer, static_cast<int>(sizeof buffer)),
        XML::Binding("s", &s),
        XML::Binding("e", &enumValue, names, 3),
        XML::Binding("n", &noMatch, names, 3),
        XML::Binding::terminator,
    };
    const XML::Binding table[] = {
        XML::Binding(
            "r",
            [](XML::Element& e, void* t) { e.parseChildren(static_cast<const XML::Binding*>(t), nullptr); },
            const_cast<XML::Binding*>(children)),
        XML::Binding::terminator};
    // 4000000000 is above the largest 32-bit int, 2147483647, so the unsigned entry needs a
    // conversion of its own.
    const std::string doc = "<r><i>-42</i><ic>250</ic><u>4000000000</u><f>2.5</f><fc>-7</fc><d>1e-3</d>"
                            "<dc>9</dc><b>true</b><b2>yes</b2><c>hello world</c><s>some text</s><e>beta</e>"
                            "<n>delta</n></r>";
    for (int chunk : kChunks) {
        xmltest::ChunkSource source(doc, chunk);
        XML::Parser parser(&source);
        parser.parse(table, nullptr);
        EXPECT_EQ(i, -42);
        EXPECT_EQ(clamped, 100);
        EXPECT_EQ(u, 4000000000u);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(fc, -1.0f);
        EXPECT_EQ(d, 1e-3);
        EXPECT_EQ(dc, 1.5);
        EXPECT_TRUE(b);
        EXPECT_FALSE(b2);
        EXPECT_STREQ(buffer, "hello");
        EXPECT_EQ(s, "some text");
        EXPECT_EQ(enumValue, 1);
        EXPECT_EQ(noMatch, 7);
    }
}

// Text, CDATA and comment handlers receive the content in chunks of at most 2048 bytes.
struct Collected {
    std::string text;
    std::string cdata;
    std::string comment;
    // The longest single piece seen by any of the three handlers.
    int largestChunk = 0;
};

// The piece is taken by its length and not as a zero-terminated string. Appending joins the pieces
// in the order of arrival.
void collectInto(std::string& target, Collected* c, const char* text, int length) {
    target.append(text, static_cast<size_t>(length));
    if (length > c->largestChunk)
        c->largestChunk = length;
}

TEST(ParserBindingTest, TextCDataAndCommentHandlersGetChunks) {
    Collected c;
    // The three entries have null arguments, so each handler gets the base of parseChildren() as
    // its last parameter.
    const XML::Binding children[] = {
        XML::Binding(
            XML::BindText,
            [](const char* t, int n, void* x) {
                auto* c = static_cast<Collected*>(x);
                collectInto(c->text, c, t, n);
            },
            nullptr),
        XML::Binding(
            XML::BindCData,
            [](const char* t, int n, void* x) {
                auto* c = static_cast<Collected*>(x);
                collectInto(c->cdata, c, t, n);
            },
            nullptr),
        XML::Binding(
            XML::BindComment,
            [](const char* t, int n, void* x) {
                auto* c = static_cast<Collected*>(x);
                collectInto(c->comment, c, t, n);
            },
            nullptr),
        XML::Binding::terminator,
    };
    // The context of this handler is already used for the child table, so the collector travels as
    // the parser's user data and becomes the base for the children.
    const XML::Binding table[] = {XML::Binding(
                                      "r",
                                      [](XML::Element& e, void* t) {
                                          e.parseChildren(static_cast<const XML::Binding*>(t),
                                                          e.parser()->userData());
                                      },
                                      const_cast<XML::Binding*>(children)),
                                  XML::Binding::terminator};
    const std::string longText(5000, 'x');
    const std::string longComment(4100, 'c');
    // The short sections hold near misses of their end marks: the comment "a--b-" is followed
    // directly by "-->", and the CDATA text "a]]b]" by "]]>". The long ones exceed 2048 bytes, so
    // each must arrive in several pieces.
    const std::string doc = "<r>\n\t" + longText + "<!--a--b---><![CDATA[a]]b]]]><!--" + longComment +
                            "--><![CDATA[" + std::string(2050, 'd') + "]]></r>";
    for (int chunk : kChunks) {
        // Clears the results of the previous read size. The object stays the same, so the lambdas
        // and the user data still point to valid storage.
        c = Collected();
        xmltest::ChunkSource source(doc, chunk);
        XML::Parser parser(&source);
        parser.setUserData(&c);
        parser.parse(table, nullptr);
        // Blanks before the text are delivered too; nothing is trimmed.
        EXPECT_EQ(c.text, "\n\t" + longText);
        EXPECT_EQ(c.comment, "a--b-" + longComment);
        EXPECT_EQ(c.cdata, "a]]b]" + std::string(2050, 'd'));
        // Full pieces must be used: a text of 5002 bytes that came only in smaller ones would fail
        // here.
        EXPECT_EQ(c.largestChunk, 2048);
    }
}

// Attributes of every enclosing start tag stay taken while the innermost element is handled; the
// pool grows past its first block of 50 nodes and nothing is overwritten.
struct DeepCheck {
    // Number of handlers currently open, raised before the children are read and lowered
    // afterwards.
    int depth = 0;
    int maxDepth = 0;
    bool intact = true;
};

void deepHandler(XML::Element& element, void* context) {
    auto* check = static_cast<DeepCheck*>(context);
    // Copies the attributes as strings before going deeper, so that later changes to the parser's
    // storage cannot alter the reference.
    std::vector<std::string> before;
    XML::Attribute a;
    for (element.firstAttribute(a); a.isValid(); a.next(a))
        before.push_back(std::string(a.name()) + "=" + a.value());
    ++check->depth;
    if (check->depth > check->maxDepth)
        check->maxDepth = check->depth;
    // The handler binds itself for every child name, and the check is passed down as the base, so
    // all levels share one object.
    const XML::Binding table[] = {XML::Binding(deepHandler, nullptr), XML::Binding::terminator};
    element.parseChildren(table, check);
    --check->depth;
    std::vector<std::string> after;
    // Reads the same list again after all descendants have come and gone; a node reused too early
    // would show up as a difference.
    for (element.firstAttribute(a); a.isValid(); a.next(a))
        after.push_back(std::string(a.name()) + "=" + a.value());
    // The count of 12 also catches the case where both lists are equally short.
    if (before != after || before.size() != 12)
        check->intact = false;
    for (size_t k = 0; k < after.size(); ++k) {
        // Values name their owner: attribute 3 of element "e7" must read "a3=e7-3". An attribute
        // taken from another level would therefore not match.
        if (after[k] != "a" + std::to_string(k) + "=" + element.name() + "-" + std::to_string(k))
            check->intact = false;
    }
}

TEST(ParserPoolTest, DeepLayoutsGrowTheAttributePool) {
    std::string doc;
    const int levels = 40; // 40 x 12 = 480 nodes open at the innermost element
    for (int level = 0; level < levels; ++level) {
        doc += "<e" + std::to_string(level);
        for (int k = 0; k < 12; ++k)
            doc += " a" + std::to_string(k) + "='e" + std::to_string(level) + "-" + std::to_string(k) + "'";
        doc += ">\n";
    }
    // End tags run from the innermost level outwards, so the names match.
    for (int level = levels - 1; level >= 0; --level)
        doc += "</e" + std::to_string(level) + ">\n";
    DeepCheck check;
    const XML::Binding table[] = {XML::Binding(deepHandler, nullptr), XML::Binding::terminator};
    xmltest::ChunkSource source(doc, 2048);
    XML::Parser parser(&source);
    parser.parse(table, &check);
    // Shows that all 40 levels were really open at once; without it, a parse that stopped early
    // could pass.
    EXPECT_EQ(check.maxDepth, levels);
    EXPECT_TRUE(check.intact);
}

namespace {
// Reads every element's children by recursion, as the layout reader does.
void recurseAll(XML::Element& element, void* context) {
    // The table names the handler itself, so each element level adds one handler call and one
    // parseChildren() call to the stack.
    const XML::Binding table[] = {XML::Binding(recurseAll, nullptr), XML::Binding::terminator};
    element.parseChildren(table, context);
}

// The error code of a parse that recurses into every element (0 when it succeeds).
int parseNested(const std::string& doc, bool skipInner) {
    const XML::Binding table[] = {XML::Binding(recurseAll, nullptr), XML::Binding::terminator};
    const XML::Binding outerOnly[] = {XML::Binding("e", recurseAll, nullptr), XML::Binding::terminator};
    xmltest::ChunkSource source(doc, 2048);
    XML::Parser parser(&source);
    try {
        parser.parse(skipInner ? outerOnly : table, nullptr);
    } catch (const XML::ParseException& e) {
        // Any other exception type leaves the function and fails the test.
        return e.code();
    }
    return 0;
}

// Puts the inner text at the centre of the given number of elements: 2 and "<x/>" give
// "<e><e><x/></e></e>".
std::string nested(int levels, const char* inner) {
    std::string doc;
    for (int i = 0; i < levels; ++i)
        doc += "<e>";
    doc += inner;
    for (int i = 0; i < levels; ++i)
        doc += "</e>";
    return doc;
}
} // namespace

// Documents nest at most kXMLMaxDepth elements deep, whether the elements are handled or
// skipped; deeper ones fail as not well-formed instead of exhausting the stack.
TEST(ParserDepthTest, NestingIsLimited) {
    // Levels and inner elements add up. At kXMLMaxDepth an empty element in the centre is one too
    // many, while at kXMLMaxDepth - 1 it just fits; "<s><s></s></s>" adds two and fails there.
    struct Row {
        const char* name;
        int levels;
        const char* inner;
        bool skipInner;
        int expected;
    } rows[] = {
        {"at the limit", kXMLMaxDepth, "", false, 0},
        {"one past", kXMLMaxDepth + 1, "", false, XML::NotWellFormed},
        {"empty element past the limit", kXMLMaxDepth, "<x/>", false, XML::NotWellFormed},
        {"empty element at the limit", kXMLMaxDepth - 1, "<x/>", false, 0},
        {"skipped content past the limit", kXMLMaxDepth - 1, "<s><s></s></s>", true, XML::NotWellFormed},
        {"skipped content at the limit", kXMLMaxDepth - 1, "<s></s>", true, 0},
        {"twenty thousand levels", 20000, "", false, XML::NotWellFormed},
    };
    // The row name is printed on a mismatch, since the document itself would be too long to read.
    for (const Row& row : rows)
        EXPECT_EQ(parseNested(nested(row.levels, row.inner), row.skipInner), row.expected) << row.name;
}

// An input that overflowed the stack of the fuzz target (its first byte is the target's read
// size); the parse now ends with an error.
TEST(ParserDepthTest, DeepNestingRegressionInput) {
    // Binary mode keeps the bytes as stored, without any conversion of line ends.
    std::ifstream in(std::string(ONDEVAR_SOURCE_DIR) + "/fuzz/xml/corpus/fuzz_xml_parser/deep-nesting.bin",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // At least one byte must remain once the first is dropped.
    ASSERT_GT(data.size(), 1u);
    EXPECT_EQ(parseNested(data.substr(1), false), XML::NotWellFormed);
}

TEST(InputSourceTest, FolderAndFifoAreNoDocuments) {
    xmltest::TempDir dir;
    const std::string fifo = dir.file("pipe");
    // The FIFO is readable by its owner, so the refusal must come from the kind of file and not
    // from its permissions. It has no writer, and an ordinary blocking open for reading would wait
    // for one.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Row {
        std::string path;
        int error;
    } rows[] = {{dir.path(), EISDIR}, {fifo, EINVAL}};
    for (const Row& row : rows) {
        try {
            XML::FileInputSource source(row.path.c_str());
            // The failure is recorded and the loop goes on, so both kinds of path are always
            // tried.
            ADD_FAILURE() << row.path << " opened";
        } catch (const XML::FileException& e) {
            EXPECT_EQ(e.errorNumber(), row.error) << row.path;
        }
    }
}

TEST(InputSourceTest, FileSourceReadsAndMissingFileThrows) {
    xmltest::TempDir dir;
    const std::string path = dir.file("doc.xml");
    xmltest::writeFile(path, "<a x='1'><b/></a>\n");
    {
        XML::FileInputSource source(path.c_str());
        // The top-level element is the first child of the returned node. at() throws for an empty
        // list instead of reading past its end.
        EXPECT_EQ(xmltest::dump(*xmltest::parseTree(source)->children.at(0)),
                  "E(a A(x,1) T() E(b T() L()) L())");
    }
    try {
        XML::FileInputSource missing(dir.file("missing.xml").c_str());
        FAIL() << "no exception";
    } catch (const XML::FileException& e) {
        // The exception keeps the system's error number, and its text is the one strerror() gives
        // for that number.
        EXPECT_EQ(e.errorNumber(), ENOENT);
        EXPECT_STREQ(e.what(), std::strerror(ENOENT));
    }
}

TEST(InputSourceTest, MemorySourceDeliversAtMostWhatIsLeft) {
    const char data[] = "abcdef";
    // The size 6 leaves out the terminating zero of the array.
    XML::MemoryInputSource source(data, 6);
    char buffer[8];
    EXPECT_EQ(source.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // Only two of the six bytes are left after the first read of four, so a short count is normal;
    // 0 then marks the end.
    EXPECT_EQ(source.read(buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(source.read(buffer, 4), 0);
    // A null pointer counts as empty input even with a length of 10, so nothing is read through
    // it.
    XML::MemoryInputSource empty(nullptr, 10);
    EXPECT_EQ(empty.read(buffer, 4), 0);
}

} // namespace
