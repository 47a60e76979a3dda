// The parser's tree against Python's xml.etree on the same documents (no entities, LF line ends,
// start tags on one line, which is the dialect both read alike).

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A random well-formed document: nested elements, attributes in either quote, text with line
// breaks and blanks, comments, CDATA sections and empty elements; some texts exceed a buffer.
class DocumentMaker {
public:
    // The seed alone drives the choices, so a failing document can be made again from its number.
    explicit DocumentMaker(unsigned seed) : _random(seed) {}

    std::string make() {
        std::string doc;
        if (pick(2))
            doc += "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n";
        if (pick(2))
            doc += "<!-- leading comment -->\n";
        element(doc, 0);
        doc += "\n";
        return doc;
    }

private:
    // Gives a value from 0 to n - 1; n must be positive, since zero would divide by zero.
    int pick(int n) { return static_cast<int>(_random() % static_cast<unsigned>(n)); }

    // Both bounds are included: 0 and 12 allow thirteen lengths, among them the empty word.
    std::string word(const char* alphabet, int minLength, int maxLength) {
        const int length = minLength + pick(maxLength - minLength + 1);
        const size_t size = std::char_traits<char>::length(alphabet);
        std::string w;
        for (int i = 0; i < length; ++i)
            w += alphabet[pick(static_cast<int>(size))];
        return w;
    }

    std::string name() {
        // A letter comes first because XML names may not begin with a digit, hyphen or dot. At
        // most 13 characters result, well below the 79 that the parser tests accept.
        return word("abcdefghijklmnopqrstuvwxyz", 1, 1) + word("abcXYZ0123456789_-.", 0, 12);
    }

    std::string text() {
        // About one text in twelve is longer than 2048 bytes. Neither alphabet holds "<" or "&",
        // which would start markup or an entity.
        if (pick(12) == 0)
            return word("abc xyz\n>=/'\"?!-", 2100, 2600);
        return word("abc xyz\n\t>=/'\"?!-", 1, 30);
    }

    void element(std::string& doc, int depth) {
        const std::string n = name();
        doc += "<" + n;
        const int attributes = pick(5);
        for (int i = 0; i < attributes; ++i) {
            // The index keeps names unique within a tag, for instance "k0ab" and "k1ab"; a
            // repeated attribute would make the document malformed for Python.
            doc += " k" + std::to_string(i) + word("abc", 0, 5) + "=";
            // Each alphabet leaves out the quote that encloses it, so a value cannot end early.
            if (pick(2))
                doc += "\"" + word("abc xyz>/=?!'-", 0, 20) + "\"";
            else
                doc += "'" + word("abc xyz>/=?!\"-", 0, 20) + "'";
        }
        // From depth 7 on every element is empty, which bounds the recursion whatever the random
        // numbers are.
        if (pick(3) == 0 || depth > 6) {
            doc += pick(2) ? "/>" : " />";
            return;
        }
        doc += ">";
        const int items = pick(6);
        for (int i = 0; i < items; ++i) {
            switch (pick(5)) {
            case 0:
            case 1:
                element(doc, depth + 1);
                break;
            case 2:
                doc += text();
                break;
            case 3:
                // The alphabet has no hyphen, so "--", which XML forbids inside a comment, cannot
                // arise.
                doc += "<!--" + word("abc <>&", 0, 12) + "x-->";
                break;
            default:
                // The "x" keeps random brackets apart from the end mark: "a]]" is written as
                // "a]]x]]>". Without ">" in the alphabet the section cannot close early.
                doc += "<![CDATA[" + word("abc<&]", 0, 12) + "x]]>";
                break;
            }
        }
        doc += "</" + n + ">";
    }

    std::mt19937 _random;
};

// Hand-picked shapes that random documents may miss: both quote kinds, text around a CDATA
// section, runs of 5000 and exactly 2048 bytes, and UTF-8 bytes outside ASCII.
std::vector<std::string> fixedDocuments() {
    return {
        "<a/>",
        "<?xml version=\"1.0\"?>\n<root>\n\t<child a=\"1\" b='two'>text</child>\n\t<empty/>\n</root>\n",
        "<a x='say \"hi\"' y=\"it's\">one<b>two</b>three<!-- c --><![CDATA[<cdata>&]]>four</a>",
        "<a>\n  <b>\n    <c d=\"\"/>\n  </b>\n</a>",
        "<a>" + std::string(5000, 'x') + "<b/>" + std::string(2048, 'y') + "</a>",
        "<a v=\"caf\xC3\xA9\">\xC3\xA9t\xC3\xA9</a>",
    };
}

TEST(EtreeTest, SameTreeAsPythonOnDocumentsWithoutEntities) {
    std::vector<std::string> documents = fixedDocuments();
    for (unsigned seed = 1; seed <= 60; ++seed)
        documents.push_back(DocumentMaker(seed).make());

    xmltest::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // One Python process reads all documents. It gets one path for each and must print one line
    // for each in the same order, because the loop below pairs them by position.
    std::vector<std::string> argv = {"python3",
                                     std::string(ONDEVAR_SOURCE_DIR) + "/tests/libs/xml/etree_dump.py"};
    for (size_t i = 0; i < documents.size(); ++i) {
        const std::string path = dir.file("doc" + std::to_string(i) + ".xml");
        xmltest::writeFile(path, documents[i]);
        argv.push_back(path);
    }
    std::string output;
    const int status = xmltest::runProgram(argv, &output);
    ASSERT_EQ(status, 0) << "python3 could not read the documents: " << output;

    std::istringstream lines(output);
    for (size_t i = 0; i < documents.size(); ++i) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected)) << "no line for document " << i;
        // An "ERROR" line means that Python refused the document, so there is no tree to compare
        // with.
        ASSERT_NE(expected, "ERROR") << "etree rejects document " << i << ":\n"
                                     << documents[i].substr(0, 300);
        // The read size must not show in the tree, from single bytes up to the whole document in
        // one read.
        for (int chunk : {1, 7, 2048, 1 << 20})
            EXPECT_EQ(xmltest::parseDump(documents[i], chunk), expected)
                << "document " << i << " chunk " << chunk;
    }
}

} // namespace
