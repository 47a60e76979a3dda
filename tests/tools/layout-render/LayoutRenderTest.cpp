// layout-render: the PNG encoder read back through zlib, the script reader, and golden pictures
// of small layouts rendered by the tool (ONDEVAR_UPDATE_GOLDEN=1 writes them anew).
#include "LayoutScript.h"
#include "PngTestReader.h"
#include "PngWriter.h"
#include "TestFolder.h"
#include "os/CPOSProcess.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Checks the picture tool from the inside out: the PNG encoder's output is unpacked by zlib and
// compared with the source pixels, the script parser is fed good and bad text, and the tool itself
// runs as a child process. The Tool fixture joins the two worlds: data() names inputs in the
// source tree, out() names results in a folder of the test's own, and run() starts the program.
// Finished pictures come back through readFile, readChunks and inflate, so the tests judge exit
// codes, file bytes or single pixels.
TEST(PngWriter, ZlibReadsBackEveryPixelAndEveryChecksum) {
    struct Case {
        int width;
        int height;
    };
    // One pixel, a row, and an image of more than one stored block (65535 bytes each).
    for (const Case& c : {Case{1, 1}, Case{7, 3}, Case{200, 120}}) {
        SCOPED_TRACE(c.width);
        std::vector<std::uint32_t> pixels;
        // The product is unsigned and wraps at 32 bits, which scatters the colours. For i = 1 it
        // is 0x9E3779B1, cut to 0x3779B1, and the pixel becomes 0x803779B1. The half-transparent
        // alpha is there to show that it is dropped: the row bytes must be 37 79 B1.
        for (int i = 0; i < c.width * c.height; ++i)
            pixels.push_back(0x80000000u | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF));
        const ReadPng png = readChunks(encodePng(pixels.data(), c.width, c.height));
        EXPECT_TRUE(png.crcOk);
        // The list is exact, so even the largest image must come as a single IDAT chunk, however
        // many stored blocks that holds.
        EXPECT_EQ(png.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(c.height));
        // After width and height, IHDR holds bit depth 8, colour type 2 (RGB without alpha), then
        // compression, filter and interlace methods, all 0.
        EXPECT_EQ(std::vector<std::uint8_t>(png.header.begin() + 8, png.header.end()), (std::vector<std::uint8_t>{8, 2, 0, 0, 0}));
        // A row is one filter byte and three bytes a pixel. At 200 x 120 that is 601 * 120 = 72120
        // bytes, more than one stored block can hold.
        const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(c.width);
        const std::vector<std::uint8_t> raw = inflate(png.idat, rowBytes * static_cast<std::size_t>(c.height));
        // Must stop the test on a mismatch, because the loop below indexes raw by this size.
        ASSERT_EQ(raw.size(), rowBytes * static_cast<std::size_t>(c.height));
        // Collected in one flag so that a broken encoder gives one failure for an image, not one
        // for each of up to 24000 pixels.
        bool same = true;
        for (int y = 0; y < c.height; ++y) {
            same = same && raw[static_cast<std::size_t>(y) * rowBytes] == 0;
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * c.width + x)];
                const std::uint8_t* q = &raw[static_cast<std::size_t>(y) * rowBytes + 1 + 3 * static_cast<std::size_t>(x)];
                same = same && q[0] == ((p >> 16) & 0xFF) && q[1] == ((p >> 8) & 0xFF) && q[2] == (p & 0xFF);
            }
        }
        EXPECT_TRUE(same);
    }
    const std::uint8_t text[] = "layout-render";
    // The terminating zero is left out of both sums. The start values 0 and 1 are what zlib
    // defines for an empty CRC-32 and an empty Adler-32.
    EXPECT_EQ(pngCrc32(text, sizeof text - 1), crc32(0L, text, sizeof text - 1));
    EXPECT_EQ(pngAdler32(text, sizeof text - 1), adler32(1L, text, sizeof text - 1));
}

TEST(LayoutScript, ReadsStepsAndNamesTheBadLine) {
    std::vector<LayoutScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parseLayoutScript("# comment\nmove 1 2\n\nmove 3 4 1  # held\nwheel 5 6 -1\nkey 0x41\nwait 10\nkillfocus\n",
                                  steps, error));
    // Eight lines give six steps, since the comment line and the blank one add none. Index 1 is
    // thus the second move, whose third number is read although a comment follows it.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[1].values[2], 1);
    EXPECT_EQ(steps[2].values[2], -1);
    EXPECT_EQ(steps[3].values[0], 0x41);
    // In order: an unknown word, too few numbers, too many, a negative wait, a wait beyond the
    // limit, a word where a number belongs, and a number that does not fit 32 bits.
    const char* bad[] = {"jump 1 2", "move 1", "down 1 2 3", "wait -5", "wait 99999999", "move 1 x", "key 99999999999"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        steps.clear();
        EXPECT_FALSE(parseLayoutScript(std::string("move 0 0\n") + text, steps, error));
        // rfind with position 0 looks at the start of the string alone, so this is a "begins with"
        // test.
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

TEST(LayoutScript, ReadsElementStepsWithTheirPathsNumbersAndWords) {
    std::vector<LayoutScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parseLayoutScript("page A/B\nshow :ZCtrlToolTip # the tip\nvalue A/Knob 0.25\ntext A/B:ZCtrlTextEdit two  words\n"
                                  "text A/Empty\nfolder A/List some folder\n#\ntext Knob/#Text 35 % #\n",
                                  steps, error))
        << error;
    // Of the eight lines the lone "#" gives no step. "text A/Empty" does give one, with an empty
    // text, whereas a bare "text" without a path is among the refused lines below.
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].path, "A/B");
    EXPECT_EQ(steps[1].path, ":ZCtrlToolTip");
    EXPECT_DOUBLE_EQ(steps[2].number, 0.25);
    EXPECT_EQ(steps[3].path, "A/B:ZCtrlTextEdit");
    EXPECT_EQ(steps[3].text, "two words") << "words are joined by one space";
    EXPECT_EQ(steps[4].text, "");
    EXPECT_EQ(steps[5].text, "some folder");
    EXPECT_EQ(steps[6].path, "Knob/#Text") << "a '#' inside a word is no comment";
    // The last "#" stands as a word of its own and so starts a comment, which leaves "35 %"
    // without a trailing space.
    EXPECT_EQ(steps[6].text, "35 %");
    // "value x nan" is in the list because common number parsers accept "nan"; the script reader
    // has to refuse it explicitly.
    const char* bad[] = {"page", "page a b", "hide", "value x", "value x y", "value x 1 2", "value x nan", "text", "folder"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        steps.clear();
        EXPECT_FALSE(parseLayoutScript(std::string("move 0 0\n") + text, steps, error));
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

// GoogleTest builds a new fixture object for each test, so names such as x.png in one test cannot
// collide with those of another.
class Tool : public ::testing::Test {
protected:
    static std::string data(const std::string& name) { return std::string(LAYOUT_RENDER_DATA) + "/" + name; }
    // Takes its arguments by value, as it puts the tool's path in front of them; the caller's
    // vector stays as it was.
    CPOSProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), LAYOUT_RENDER_TOOL);
        return cposRunProgram(args, nullptr);
    }
    // Appends the name directly, so it relies on the folder's path ending in a slash.
    std::string out(const std::string& name) { return folder.path() + name; }
    TestFolder folder;
};

TEST_F(Tool, RendersTheGoldenPictures) {
    struct Case {
        const char* golden;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"Panel.png", {"layouts/Panel.xml"}},
        {"ToolTipHidden.png", {"layouts/ToolTip.xml"}},
        {"ToolTipShown.png", {"--events", "RestOnSpot.events", "layouts/ToolTip.xml"}},
    };
    const bool update = std::getenv("ONDEVAR_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        std::vector<std::string> args;
        // Words that begin with "--" pass through unchanged and the others become paths in the
        // data folder: "--events" stays, "RestOnSpot.events" turns into
        // LAYOUT_RENDER_DATA/RestOnSpot.events. An option with a plain value, such as "--mouse
        // 25,60", would therefore not work in this table.
        for (std::size_t i = 0; i < c.args.size(); ++i)
            args.push_back(c.args[i].rfind("--", 0) == 0 ? c.args[i] : data(c.args[i]));
        // The picture to write is the last argument, after the layout.
        args.push_back(out(c.golden));
        const CPOSProcessResult r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::vector<std::uint8_t> got = readFile(out(c.golden));
        // In update mode the new picture replaces the golden file in the source tree and nothing
        // is compared, so such a run passes for any picture the tool manages to write.
        if (update) {
            std::ofstream(data(std::string("golden/") + c.golden), std::ios::binary)
                .write(reinterpret_cast<const char*>(got.data()), static_cast<std::streamsize>(got.size()));
            continue;
        }
        EXPECT_TRUE(readChunks(got).crcOk);
        // Compares whole files, not pixels: a change in how the encoder packs the same picture
        // also calls for new golden files.
        EXPECT_EQ(got, readFile(data(std::string("golden/") + c.golden))) << "differs from golden/" << c.golden;
    }
}

TEST_F(Tool, ElementStepsShowPagesSetStatesAndTextsUnderARootOfAnyWindowClass) {
    ASSERT_EQ(run({data("layouts/Pages.xml"), out("before.png")}).exitCode, 0) << "the root need not be ZWindow";
    const CPOSProcessResult r = run({"--events", data("Pages.events"), data("layouts/Pages.xml"), out("after.png")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Reads a picture back to its raw rows. The size 60 x 40 is fixed here and in the pngPixel
    // calls, so the width is checked first; the raw data is 181 * 40 = 7240 bytes.
    const auto pixels = [](const std::string& path) {
        const ReadPng png = readChunks(readFile(path));
        EXPECT_EQ(png.width, 60u);
        return inflate(png.idat, (1 + 3 * 60u) * 40u);
    };
    const std::vector<std::uint8_t> before = pixels(out("before.png"));
    const std::vector<std::uint8_t> after = pixels(out("after.png"));
    struct Spot {
        std::uint32_t x, y, before, after;
    };
    // Within the rounding of the renderer's opacity.
    const auto near = [](std::uint32_t a, std::uint32_t b) {
        // Compares red, green and blue separately, so 0x282828 matches 0x302020 (8 apart in each
        // channel) but not 0x312828.
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    // The page group's page, the button's state, the hidden group, the text.
    for (const Spot& s : {Spot{10, 10, 0xFF0000, 0x00FF00}, Spot{30, 10, 0x282828, 0x0000FF}, Spot{50, 10, 0x000000, 0xFFFF00}}) {
        EXPECT_PRED2(near, pngPixel(before, 60, s.x, s.y), s.before) << s.x;
        EXPECT_PRED2(near, pngPixel(after, 60, s.x, s.y), s.after) << s.x;
    }
    // Counts the pixels that are not black in the lower half, where the text lies. More than 20
    // shows that something was drawn without depending on the glyphs' exact shapes.
    int lit = 0;
    for (std::uint32_t x = 0; x < 60; ++x)
        for (std::uint32_t y = 20; y < 40; ++y)
            lit += pngPixel(after, 60, x, y) != 0 ? 1 : 0;
    EXPECT_GT(lit, 20) << "the text shows, right-aligned as its alignment says";
    // The left half of the text's rows must stay fully black, which text starting at the left edge
    // would break.
    for (std::uint32_t x = 0; x < 30; ++x)
        for (std::uint32_t y = 20; y < 40; ++y)
            EXPECT_EQ(pngPixel(after, 60, x, y), 0u) << "not right-aligned at " << x << "," << y;
    EXPECT_EQ(run({"--events", data("Missing.events"), data("layouts/Pages.xml"), out("x.png")}).exitCode, 1)
        << "a path that names no element fails the run";
}

TEST_F(Tool, TheMouseOptionIsAMoveAfterTheEvents) {
    ASSERT_EQ(run({"--mouse", "25,60", data("layouts/ToolTip.xml"), out("a.png")}).exitCode, 0);
    ASSERT_EQ(run({"--events", data("MoveOnly.events"), data("layouts/ToolTip.xml"), out("b.png")}).exitCode, 0);
    EXPECT_EQ(readFile(out("a.png")), readFile(out("b.png")));
    // readFile gives an empty vector for a file it cannot open, and two empty vectors are equal;
    // this keeps the comparison above from passing on nothing.
    EXPECT_FALSE(readFile(out("a.png")).empty());
}

// Fixes the exit codes that scripts can rely on: 0 for help, 2 for a wrong command line, 1 for an
// input that cannot be used, 3 for a picture that cannot be written.
TEST_F(Tool, HelpAndFailures) {
    const CPOSProcessResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Usage: layout-render"), std::string::npos);
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({"--mouse", "3", data("layouts/Panel.xml"), out("x.png")}).exitCode, 2);
    EXPECT_EQ(run({"--frobnicate", data("layouts/Panel.xml"), out("x.png")}).exitCode, 2);
    EXPECT_EQ(run({"--events", data("Broken.events"), data("layouts/Panel.xml"), out("x.png")}).exitCode, 1);
    EXPECT_EQ(run({data("layouts/Missing.xml"), out("x.png")}).exitCode, 1);
    // The layout is good and only the output folder does not exist, so the run gets as far as
    // writing.
    EXPECT_EQ(run({data("layouts/Panel.xml"), folder.path() + "no/such/folder/x.png"}).exitCode, 3);
}

} // namespace
