/*
 * Checks the XML writer's output character by character against literal text, then feeds it back
 * through the parser and to xmllint. The in-memory tests collect the output in a StringSink, so
 * the expected strings fix tabs, line ends and quoting as well as content. Calls follow one order:
 * a start tag is begun, its attributes are written, and it is then either closed for content or
 * ended as an empty element. The round trips compare parsed trees, in which attribute values are
 * plain strings. The last two tests go through paths in a temporary directory.
 */
#include "XMLExceptions.h"
#include "XMLTestSupport.h"
#include "XMLWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(WriterTest, DeclarationNestedElementsAndIndentation) {
    xmltest::StringSink sink;
    XML::Writer writer(&sink);
    writer.writeDeclaration("1.0", "US-ASCII", true);
    writer.beginStartTag("A");
    writer.writeAttribute("X", 3);
    // The 0 asks for a line break after the tag, so B starts on its own line, one tab deeper than
    // A.
    writer.closeStartTag(0);
    writer.beginStartTag("B");
    writer.endEmptyElement();
    writer.endElement(0);
    writer.finish();
    EXPECT_EQ(sink.text, "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>\n"
                         "<A X=\"3\">\n"
                         "\t<B/>\n"
                         "</A>\n");
}

TEST(WriterTest, ElementsWithoutAttributesInlineTextAndLines) {
    xmltest::StringSink sink;
    XML::Writer writer(&sink);
    writer.writeDeclaration("1.0", "US-ASCII", false);
    writer.startElement("Root");
    // The 1 keeps the element on one line: no break follows the start tag. endElement must get 1
    // as well, or the end tag would be laid out as if it stood on its own line.
    writer.startElement("Name", 1);
    writer.endElement(1);
    writer.startElement("Inner");
    // writeLine adds the line end but no indentation, so the two tabs that match the depth are
    // part of the argument.
    writer.writeLine("\t\tline");
    writer.endElement();
    writer.endElement();
    writer.endElement(); // nothing is open: nothing is written
    // Like the surplus endElement, this call finds no open start tag and must leave the output as
    // it is.
    writer.endEmptyElement();
    EXPECT_EQ(sink.text, "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"no\"?>\n"
                         "<Root>\n"
                         "\t<Name></Name>\n"
                         "\t<Inner>\n"
                         "\t\tline\n"
                         "\t</Inner>\n"
                         "</Root>\n");
}

struct AttributeCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one picks its writeAttribute overload by the argument types it passes.
    void (*write)(XML::Writer&);
    const char* expected; // the attribute text that follows the element name
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of AttributeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const AttributeCase& c, std::ostream* os) {
    *os << c.name;
}

// Floating-point values keep six significant digits: 1234567.0f becomes 1.23457e+06, and the
// rounding error of 0.1f disappears. A third argument is the default, and a value equal to it
// writes nothing at all, not even the leading space. A null text counts as empty, both when
// written and when compared with an empty default. A double quote is written twice, while '<', '&'
// and the apostrophe stay as they are.
const AttributeCase kAttributeCases[] = {
    {"Int", [](XML::Writer& w) { w.writeAttribute("v", -12); }, " v=\"-12\""},
    {"Unsigned", [](XML::Writer& w) { w.writeAttribute("v", 4000000000u); }, " v=\"4000000000\""},
    {"FloatTenth", [](XML::Writer& w) { w.writeAttribute("v", 0.1f); }, " v=\"0.1\""},
    {"FloatSixDigits", [](XML::Writer& w) { w.writeAttribute("v", 1234567.0f); }, " v=\"1.23457e+06\""},
    {"FloatSmall", [](XML::Writer& w) { w.writeAttribute("v", 0.0001f); }, " v=\"0.0001\""},
    {"FloatNegative", [](XML::Writer& w) { w.writeAttribute("v", -2.5f); }, " v=\"-2.5\""},
    {"Double", [](XML::Writer& w) { w.writeAttribute("v", 1.0 / 3.0); }, " v=\"0.333333\""},
    {"DoubleSmall", [](XML::Writer& w) { w.writeAttribute("v", 1.5e-7); }, " v=\"1.5e-07\""},
    {"BoolTrue", [](XML::Writer& w) { w.writeAttribute("v", true); }, " v=\"True\""},
    {"BoolFalse", [](XML::Writer& w) { w.writeAttribute("v", false); }, " v=\"False\""},
    {"Text", [](XML::Writer& w) { w.writeAttribute("v", std::string("a b")); }, " v=\"a b\""},
    {"NullText", [](XML::Writer& w) { w.writeAttribute("v", static_cast<const char*>(nullptr)); }, " v=\"\""},
    {"OneQuoteDoubled", [](XML::Writer& w) { w.writeAttribute("v", "a\"b"); }, " v=\"a\"\"b\""},
    {"TwoQuotesDoubled", [](XML::Writer& w) { w.writeAttribute("v", "a\"\"b"); }, " v=\"a\"\"\"\"b\""},
    {"OtherCharactersAsTheyAre", [](XML::Writer& w) { w.writeAttribute("v", "<&>'"); }, " v=\"<&>'\""},
    {"IntEqualToDefault", [](XML::Writer& w) { w.writeAttribute("v", 5, 5); }, ""},
    {"IntNotDefault", [](XML::Writer& w) { w.writeAttribute("v", 5, 0); }, " v=\"5\""},
    {"FloatEqualToDefault", [](XML::Writer& w) { w.writeAttribute("v", 0.5f, 0.5f); }, ""},
    {"FloatNotDefault", [](XML::Writer& w) { w.writeAttribute("v", 0.5f, 1.0f); }, " v=\"0.5\""},
    {"BoolTrueDefaultTrue", [](XML::Writer& w) { w.writeAttribute("v", true, true); }, ""},
    {"BoolFalseDefaultTrue", [](XML::Writer& w) { w.writeAttribute("v", false, true); }, " v=\"False\""},
    {"TextEqualToDefault", [](XML::Writer& w) { w.writeAttribute("v", "x", "x"); }, ""},
    {"TextNotDefault", [](XML::Writer& w) { w.writeAttribute("v", "x", "y"); }, " v=\"x\""},
    {"NullTextWithEmptyDefault", [](XML::Writer& w) { w.writeAttribute("v", nullptr, ""); }, ""},
};

class WriterAttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(WriterAttributeTest, WritesTheExpectedText) {
    const AttributeCase& c = GetParam();
    xmltest::StringSink sink;
    XML::Writer writer(&sink);
    writer.beginStartTag("e");
    c.write(writer);
    writer.endEmptyElement();
    // An expected text of "" therefore demands exactly <e/>, with no trace of the skipped
    // attribute.
    EXPECT_EQ(sink.text, std::string("<e") + c.expected + "/>\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterAttributeTest, ::testing::ValuesIn(kAttributeCases),
                         [](const ::testing::TestParamInfo<AttributeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs every name to be unique, so new table rows must follow that.
                             return std::string(info.param.name);
                         });

// What the writer writes, the parser reads back unchanged: texts with quotes in every position,
// numbers and booleans.
TEST(WriterRoundTripTest, ValuesReadBackUnchanged) {
    // Runs of quotes are the hard part, because a doubled quote must be told from the closing one.
    // The text of a single quote is written as v="""", four quotes in a row, and the empty text as
    // v="". The 1500 quotes become 3000 characters, more than the middle chunk size used below, so
    // that run cannot fit in one such chunk.
    const std::vector<std::string> texts = {"",
                                            "\"",
                                            "\"\"",
                                            "\"\"\"",
                                            "x\"",
                                            "\"x",
                                            "a\"b",
                                            "a\"\"b",
                                            "'",
                                            "'\"'",
                                            "\"'\"'",
                                            "<&>",
                                            " lead and trail ",
                                            std::string(1500, '"')};
    xmltest::StringSink sink;
    XML::Writer writer(&sink);
    writer.writeDeclaration("1.0", "US-ASCII", true);
    writer.beginStartTag("Root");
    writer.writeAttribute("count", static_cast<int>(texts.size()));
    writer.closeStartTag();
    for (const std::string& text : texts) {
        writer.beginStartTag("T");
        writer.writeAttribute("v", text);
        writer.writeAttribute("f", 0.1f);
        writer.writeAttribute("b", false);
        writer.endEmptyElement();
    }
    writer.endElement();
    // The same text is parsed with three chunk sizes: one character splits each doubled quote, and
    // 1 << 20 exceeds the whole document. The result must not depend on where the splits fall.
    for (int chunk : {1, 2048, 1 << 20}) {
        std::unique_ptr<xmltest::Node> document = xmltest::parseTree(sink.text, chunk);
        ASSERT_EQ(document->children.size(), 1u);
        const xmltest::Node& root = *document->children[0];
        // The size checks are ASSERTs because the indexing after them would run past the end of a
        // shorter list.
        ASSERT_EQ(root.children.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const xmltest::Node& t = *root.children[i];
            // Attributes come back in the order they were written, so indexes 0, 1 and 2 stand for
            // v, f and b.
            ASSERT_EQ(t.attributes.size(), 3u);
            EXPECT_EQ(t.attributes[0].second, texts[i]) << "text " << i;
            EXPECT_EQ(t.attributes[1].second, "0.1");
            EXPECT_EQ(t.attributes[2].second, "False");
        }
    }
}

// A tree written element by element and read again is the same tree.
void writeNode(XML::Writer& writer, const xmltest::Node& node) {
    // Recurses depth first. Attributes have to be written before the start tag is finished, and
    // the node's text and tail are left out.
    writer.beginStartTag(node.name.c_str());
    for (const auto& a : node.attributes)
        writer.writeAttribute(a.first.c_str(), a.second);
    if (node.children.empty()) {
        // This already finishes the element. Going on to endElement would close the parent
        // instead, hence the early return.
        writer.endEmptyElement();
        return;
    }
    writer.closeStartTag();
    for (const auto& child : node.children)
        writeNode(writer, *child);
    writer.endElement();
}

// The writer's layout without the text, which it does not write: indentation only.
void dropText(xmltest::Node& node) {
    // The line breaks and tabs that the writer adds come back from the parser as text and tails.
    // The sample layout has none between its elements, so they are removed before the trees are
    // compared.
    node.text.clear();
    node.tail.clear();
    for (auto& child : node.children)
        dropText(*child);
}

std::unique_ptr<xmltest::Node> sampleTree() {
    // Single-quoted attributes without any whitespace between elements: the writer has to supply
    // its own quotes and layout, and the parsed tree holds no indentation text.
    const std::string layout = "<ZWindow Name='main' Width='750' Height='410'>"
                               "<ZCtrlGroup Name='~Page' Visible='True'><ZCtrlPoti Name='~Knob' Value='0.5'/>"
                               "<ZGraphicText Text='say \"\"hi\"\"' Font='Arial'/></ZCtrlGroup>"
                               "<ZCtrlButton Name='~OK' Toggle='False'/></ZWindow>";
    return xmltest::parseTree(layout, 1 << 20);
}

TEST(WriterRoundTripTest, TreeReadsBackAsWritten) {
    std::unique_ptr<xmltest::Node> tree = sampleTree();
    const xmltest::Node& root = *tree->children.at(0);
    xmltest::StringSink sink;
    XML::Writer writer(&sink);
    writer.writeDeclaration("1.0", "US-ASCII", true);
    writeNode(writer, root);
    writer.finish();
    // Chunks of 3 characters split names, values and tags at many places.
    std::unique_ptr<xmltest::Node> back = xmltest::parseTree(sink.text, 3);
    xmltest::Node& again = *back->children.at(0);
    dropText(again);
    EXPECT_EQ(xmltest::dump(again), xmltest::dump(root));
    // Comparing trees says nothing about layout, so one line is checked literally: ZCtrlPoti lies
    // two levels below the root and gets two tabs.
    EXPECT_NE(sink.text.find("\t\t<ZCtrlPoti Name=\"~Knob\" Value=\"0.5\"/>\n"), std::string::npos)
        << sink.text;
}

// xmllint accepts the writer's documents (values without quotes, '<' or '&', which the dialect
// writes as they are).
TEST(WriterXmllintTest, XmllintAcceptsTheOutput) {
    xmltest::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.file("written.xml");
    {
        // The inner block ends the writer and the sink before the path is opened for reading.
        // finish comes before flush so that whatever it still writes is flushed too.
        XML::FileOutputSink sink(path.c_str());
        XML::Writer writer(&sink);
        writer.writeDeclaration("1.0", "US-ASCII", true);
        writer.beginStartTag("Layout");
        writer.writeAttribute("Version", 2);
        writer.writeAttribute("Scale", 1.25f);
        writer.writeAttribute("Big", 1234567.0);
        writer.writeAttribute("Enabled", true);
        // An apostrophe and '>' are both legal inside a double-quoted XML value, so they need no
        // escaping here.
        writer.writeAttribute("Title", std::string("it's a > test"));
        writer.closeStartTag();
        for (int i = 0; i < 3; ++i) {
            writer.beginStartTag("Item");
            writer.writeAttribute("Index", i);
            writer.writeAttribute("Gain", -0.5f * static_cast<float>(i));
            writer.closeStartTag();
            writer.beginStartTag("Leaf");
            writer.writeAttribute("Empty", "");
            writer.endEmptyElement();
            writer.startElement("Inline", 1);
            writer.endElement(1);
            writer.endElement();
        }
        writer.endElement();
        writer.finish();
        sink.flush();
    }
    std::string output;
    const int status = xmltest::runProgram({"xmllint", "--noout", path}, &output);
    // A status of -1 is reported apart from a rejection by xmllint, so a missing program is not
    // mistaken for bad output.
    ASSERT_NE(status, -1) << "xmllint is not installed";
    EXPECT_EQ(status, 0) << output;
    // With --noout xmllint does not print the document, so anything left in the output would be a
    // complaint.
    EXPECT_EQ(output, "");

    // And the parser reads the file back through a file source.
    XML::FileInputSource source(path.c_str());
    std::unique_ptr<xmltest::Node> tree = xmltest::parseTree(source);
    ASSERT_EQ(tree->children.size(), 1u);
    // Title was the fifth attribute written, after Version, Scale, Big and Enabled, hence index 4.
    EXPECT_EQ(tree->children[0]->attributes.at(4).second, "it's a > test");
    EXPECT_EQ(tree->children[0]->children.size(), 3u);
}

TEST(OutputSinkTest, FileSinkThatCannotOpenThrows) {
    xmltest::TempDir dir;
    try {
        // The folders below the temporary directory were never made, so opening the file fails
        // with ENOENT, and the exception has to carry that number.
        XML::FileOutputSink sink(dir.file("missing/folder/out.xml").c_str());
        FAIL() << "no exception";
    } catch (const XML::FileException& e) {
        EXPECT_EQ(e.errorNumber(), ENOENT);
    }
}

} // namespace
