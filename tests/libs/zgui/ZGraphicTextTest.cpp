/*
 * Renders text graphics and checks the pixels, sizes, cache keys and written layouts that result.
 * Expected pixels come from a CPMemDC drawing the same string in the graphic's own font, or from a
 * table of glyph rows. The fixture points the shared resource folder at a folder of its own, where
 * tests write the font documents that layouts name. Measuring and rendering can give different
 * heights, so a measured size has to be checked before getImage.
 */
#include "../crossplatform/TestFolder.h"
#include "CPBitmap.h"
#include "CPImage.h"
#include "CPMemDC.h"
#include "CPResources.h"
#include "XMLOutputSink.h"
#include "ZGraphicCircle.h"
#include "ZGraphicTestSupport.h"
#include "ZGraphicText.h"
#include "ZLayoutWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class StringSink : public XML::OutputSink {
public:
    void write(const char* data, int length) override { text.append(data, static_cast<std::size_t>(length)); }
    std::string text;
};

bool haveLiberation() {
    return std::ifstream("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf").good();
}

// Text graphics read from layouts with the resource folder pointed at a fresh folder.
class ZGraphicTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the resource folder stays untouched and the
        // test body does not run.
        if (!haveLiberation())
            GTEST_SKIP() << "Liberation Sans (fonts-liberation) is not installed";
        setResourceFolder(folder.path());
    }
    // Runs even after a skipped SetUp. The setting outlives the fixture, so without this reset
    // later tests would look for resources in a finished test's folder.
    void TearDown() override { setResourceFolder(""); }
    static std::string written(ZGUIObject& object) {
        StringSink sink;
        ZLayoutWriter writer(&sink, std::string());
        object.writeObject(writer);
        return sink.text;
    }
    // Attributes and children go in as they stand, so callers must pass valid XML. A "\\n" in a
    // C++ literal reaches the layout as backslash and n, which the reader turns into a line feed.
    static std::string textElement(const std::string& attributes, const std::string& children = std::string()) {
        return "<ZGraphicText " + attributes + ">" + children + "</ZGraphicText>";
    }

    TestFolder folder;
};

// Loading measures 9 pixels plus 13 for each further line, so two lines give 9 + 13 = 22.
// Rendering gives every line a full pitch, 2 x 13 = 26, and the graphic takes over that height.
TEST_F(ZGraphicTextTest, MultiLineTextMeasuresAndRendersByTheLinePitch) {
    struct Case {
        const char* what;
        const char* attributes;
        int lines;          // 0: one line drawn as it stands
        int measuredHeight; // px + (lines - 1) x pitch
    };
    // The default font: 12 points at 96 dpi, 9 pixels high, a pitch of 13.
    const Case cases[] = {
        {"two lines", "Text=\"A\\nB\" TextMode=\"MultiLine\"", 2, 22},
        {"a trailing LF adds no line", "Text=\"A\\n\" TextMode=\"multiline\"", 1, 9},
        {"leading LFs give empty lines", "Text=\"\\n\\nA\" TextMode=\"MultiLineAuto\"", 3, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZGraphicText text;
        ASSERT_TRUE(loadLayout(text, textElement(c.attributes)));
        EXPECT_EQ(text.height(), c.measuredHeight);
        CPImage* image = text.getImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->height(), c.lines * 13);
        EXPECT_EQ(text.height(), c.lines * 13) << "a rendering sizes the graphic to its image";
        // Each line stands alone in its band: the empty ones stay transparent.
        CPMemDC dc;
        dc.renderText("A", text.font());
        const CPBitmap& a = dc.bitmap();
        // The last line here is "B", which the reference "A" cannot match, so only the heights are
        // checked.
        if (c.lines == 2)
            continue;
        const int band = (c.lines - 1) * 13;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < image->width(); ++x) {
                // The image may be larger than the reference. Outside it transparency is expected,
                // and the bounds test keeps a.pixel within its bitmap.
                const uint32_t expected = x < a.width() && y < a.height() ? a.pixel(x, y) : 0u;
                ASSERT_EQ(image->pixel(x, band + y), expected) << x << "," << y;
            }
        }
        // Pixels lie row by row without gaps, so the first band x width entries are the rows above
        // the last line. With one line, band is 0 and nothing is compared.
        for (int i = 0; i < band * image->width(); ++i)
            ASSERT_EQ(image->bitmap()->pixels()[i], 0u);
    }
}

// No TextMode is given, so the line feed vanishes instead of breaking the line, and the picture
// equals that of "AB".
TEST_F(ZGraphicTextTest, SingleLineDropsLineFeeds) {
    ZGraphicText text;
    ASSERT_TRUE(loadLayout(text, textElement("Text=\"A\\nB\"")));
    CPImage* image = text.getImage();
    ASSERT_NE(image, nullptr);
    CPMemDC dc;
    dc.renderText("AB", text.font());
    ASSERT_EQ(image->width(), dc.bitmap().width());
    ASSERT_EQ(image->height(), dc.bitmap().height());
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            ASSERT_EQ(image->pixel(x, y), dc.bitmap().pixel(x, y));
    ZGraphicText empty;
    EXPECT_EQ(empty.getImage(), nullptr) << "an empty text renders nothing";
}

TEST_F(ZGraphicTextTest, GlyphsOfThePinnedFont) {
    ZGraphicText text;
    ASSERT_TRUE(loadLayout(text, textElement("Text=\"Hi\"", "<Font Family=\"Arial\" PixelSize=\"11\"/>")));
    CPImage* image = text.getImage();
    ASSERT_NE(image, nullptr);
    // Liberation Sans at 11 pixels; '#' marks coverage of at least half.
    const std::vector<std::string> golden = {
        ".#....#..#",
        ".#....#...",
        ".#....#..#",
        ".######..#",
        ".#....#..#",
        ".#....#..#",
        ".#....#..#",
        ".#....#..#",
        "..........",
        "..........",
        ".........."
    };
    // The size checks come first because golden is indexed with image coordinates; a larger image
    // would read past the table.
    ASSERT_EQ(image->height(), static_cast<int>(golden.size()));
    ASSERT_EQ(image->width(), static_cast<int>(golden[0].size()));
    int differing = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            differing += ((image->pixel(x, y) >> 24) >= 128) != (golden[y][x] == '#');
    EXPECT_LE(differing, 2) << "a small tolerance for the rasteriser's version";
}

// 5000 line feeds and an "A" make 5001 lines, which would measure 9 + 5000 x 13 = 65009 pixels.
// Measured height and rendered image both stop at 16384.
TEST_F(ZGraphicTextTest, ManyLinesStopAtTheLargestImageSide) {
    ZGraphicText text;
    // The mode comes first so that setTextAndSize measures with it; single-line text drops its
    // line feeds.
    text.setTextMode(ZGraphicText::kMultiLine);
    text.setTextAndSize(std::string(5000, '\n') + "A");
    EXPECT_EQ(text.height(), 16384);
    CPImage* image = text.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height(), 16384);
}

// Names are read without regard to case and written in one fixed spelling. An unknown name such as
// "wrap" gives mode 0, for which no attribute is written.
TEST_F(ZGraphicTextTest, TextModeReadAndWritten) {
    struct Case {
        const char* given;
        int mode;
        const char* writtenAs; // null: not written
    };
    const Case cases[] = {
        {"MULTILINE", 1, "MultiLine"},
        {"multilineauto", 3, "MultiLineAuto"},
        {"wrap", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ZGraphicText text;
        ASSERT_TRUE(loadLayout(text, textElement(std::string("Text=\"x\" TextMode=\"") + c.given + "\"")));
        EXPECT_EQ(text.textMode(), c.mode);
        const std::string out = written(text);
        if (c.writtenAs)
            EXPECT_NE(out.find(std::string("TextMode=\"") + c.writtenAs + "\""), std::string::npos) << out;
        else
            EXPECT_EQ(out.find("TextMode"), std::string::npos) << out;
    }
}

TEST_F(ZGraphicTextTest, TextsSurviveAWriteAndARead) {
    // "\\n literally" starts with a backslash and an n, while "two\nlines" holds a real line feed,
    // so the backslash itself has to be escaped to keep them apart. Likewise "&amp; stays" must
    // not come back as a bare ampersand, and XML 1.0 does not allow a raw bell character.
    const std::vector<std::string> texts = {
        "plain", "tab\there", "two\nlines", "back\\slash", "\\n literally", "carriage\rreturn",
        "quote \" and '", "a & b < c > d", "&amp; stays", "bell\a", "",
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        ZGraphicText text;
        text.setName("t");
        text.setTextAndSize(t);
        const std::string document = written(text);
        ZGraphicText back;
        ASSERT_TRUE(loadLayout(back, document)) << document;
        EXPECT_EQ(back.text(), t) << document;
    }
    ZGraphicText tab;
    tab.setName("t");
    tab.setTextAndSize("a\tb");
    // The tab has to appear as backslash and t: an XML reader normalises a raw tab in an attribute
    // value to a space.
    EXPECT_NE(written(tab).find("Text=\"a\\tb\""), std::string::npos) << written(tab);
}

// Size and pixels come from the cached picture, while the text stays available for the export.
TEST_F(ZGraphicTextTest, AnImageReplacesTheText) {
    CachedFixture image("TextPicture", 40, 12, [](int, int) { return 0xFF00FF00u; });
    ZGraphicText text;
    ASSERT_TRUE(loadLayout(text, textElement("Text=\"ignored\" Image=\"TextPicture\"")));
    EXPECT_EQ(text.size(), ZSize(40, 12));
    CPImage* shown = text.getImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixel(3, 3), 0xFF00FF00u);

    // exportImages renders the text itself under the image's name.
    text.exportImages(folder.path());
    CPImage exported;
    ASSERT_TRUE(exported.loadFile(folder.file("TextPicture.ZIMG")));
    CPMemDC dc;
    dc.renderText("ignored", text.font());
    EXPECT_EQ(exported.width(), dc.bitmap().width());
    // A name that would leave the folder is not written.
    ZGraphicText escaping;
    escaping.setImage("../escaped");
    escaping.setTextAndSize("x");
    escaping.exportImages(folder.path() + "sub");
    EXPECT_FALSE(std::ifstream(folder.file("escaped.ZIMG")).good());
}

// Graphics equal in class, fill style, size, text and font build the same key and get the very
// same CPImage, not just an equal one. Case counts, so "Same" has its own image.
TEST_F(ZGraphicTextTest, EqualTextsShareTheirImage) {
    ZGraphicText a;
    ZGraphicText b;
    a.setTextAndSize("same");
    b.setTextAndSize("same");
    ASSERT_NE(a.getImage(), nullptr);
    EXPECT_EQ(a.getImage(), b.getImage());
    EXPECT_EQ(imageKeyOf(a), "ZGraphicText:(ZFillStyle:65536,65536):" + std::to_string(a.width()) + "," +
                                 std::to_string(a.height()) + " (same) (ZFont:Arial,12,40,100,8)");
    ZGraphicText other;
    other.setTextAndSize("Same");
    EXPECT_NE(other.getImage(), a.getImage());
}

TEST_F(ZGraphicTextTest, FontAttributes) {
    folder.write("GraphicFont.xml", "<Font Family=\"Liberation Serif\" PixelSize=\"20\" Italic=\"True\"/>");
    struct Case {
        const char* font;
        const char* family;
        int size;
        int weight;
        bool italic;
        bool antialiased;
    };
    // A font document gives a base that the element's own attributes override: GraphicFont.xml
    // supplies family and italics, while PixelSize 11 replaces its 20. Bold decides over Weight:
    // True gives 100, and False turns a Weight of 70 into 40. A missing document leaves the
    // defaults, and the other attributes still apply.
    const Case cases[] = {
        {"<Font ResourceName=\"GraphicFont.xml\" PixelSize=\"11\"/>", "Liberation Serif", 11, 40, true, true},
        {"<Font Family=\"Arial\" Bold=\"True\" PixelSize=\"11\"/>", "Arial", 11, 100, false, true},
        {"<Font Weight=\"70\"/>", "Arial", 9, 70, false, true},
        {"<Font Weight=\"70\" Bold=\"False\"/>", "Arial", 9, 40, false, true},
        {"<Font Antialiased=\"False\"/>", "Arial", 9, 40, false, false},
        {"<Font ResourceName=\"Missing.xml\" Italic=\"True\"/>", "Arial", 9, 40, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        ZGraphicText text;
        ASSERT_TRUE(loadLayout(text, textElement("Text=\"x\"", c.font)));
        ZFont& font = text.font();
        EXPECT_EQ(font.family(), c.family);
        EXPECT_TRUE(font.pixelSize());
        EXPECT_EQ(font.size(), c.size);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.antialiased(), c.antialiased);
    }
    ZGraphicText bold;
    ASSERT_TRUE(loadLayout(bold, textElement("Text=\"x\"", "<Font Family=\"Arial\" Bold=\"True\" PixelSize=\"11\" "
                                                            "ResourceName=\"Missing.xml\"/>")));
    // Attributes come out in a fixed order, not the order read. Weight and Antialiased are written
    // though the layout gave neither, Italic is absent while false, and the reference to the
    // missing document is kept.
    const std::string out = written(bold);
    EXPECT_NE(out.find("<Font Family=\"Arial\" PixelSize=\"11\" Bold=\"True\" Weight=\"100\" Antialiased=\"True\" "
                       "ResourceName=\"Missing.xml\"/>"),
              std::string::npos)
        << out;
}

// Loop.xml names itself; PingA.xml and PingB.xml name each other. Only the reference that closes
// the circle is refused: attributes of documents already entered still apply, and both layouts
// load.
TEST_F(ZGraphicTextTest, CyclicFontDocumentsAreRefused) {
    folder.write("Loop.xml", "<Font ResourceName=\"Loop.xml\" Weight=\"70\"/>");
    folder.write("PingA.xml", "<Font ResourceName=\"PingB.xml\" Family=\"A\"/>");
    folder.write("PingB.xml", "<Font ResourceName=\"PingA.xml\" Family=\"B\"/>");
    folder.write("Broken.xml", "<Font Family=\"Broken\"");
    setenv("ONDEVAR_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    ZGraphicText loop;
    // Results are kept in variables and checked after the capture ends. A fatal assertion in
    // between would leave stderr captured and the variable set for later tests.
    const bool loaded = loadLayout(loop, textElement("Text=\"x\"", "<Font ResourceName=\"Loop.xml\"/>"));
    ZGraphicText ping;
    const bool pinged = loadLayout(ping, textElement("Text=\"x\"", "<Font ResourceName=\"PingA.xml\"/>"));
    ZGraphicText broken;
    const bool brokenLoaded =
        loadLayout(broken, textElement("Text=\"x\"", "<Font ResourceName=\"Broken.xml\" Weight=\"70\"/>"));
    const std::string trace = testing::internal::GetCapturedStderr();
    unsetenv("ONDEVAR_TRACE");
    EXPECT_TRUE(brokenLoaded) << "a damaged font document leaves the layout readable";
    // The Family of the unclosed element is not taken, while the Weight in the layout itself still
    // applies.
    EXPECT_EQ(broken.font().family(), "Arial");
    EXPECT_EQ(broken.font().weight(), 70);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(pinged);
    EXPECT_EQ(loop.font().weight(), 70);
    EXPECT_EQ(ping.font().family(), "A") << "the inner document reads first, the outer overrides it";
    EXPECT_NE(trace.find("Loop.xml"), std::string::npos) << trace;
}

} // namespace
