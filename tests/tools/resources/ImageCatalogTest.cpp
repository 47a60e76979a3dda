// The generated images: the drawing primitives against plain geometry, the table against the
// drawn bitmaps, knob frames against their angles, and the module's packed copies against a
// fresh drawing. The generator's own command line is run as the build runs it.
#include "CPBinaryInputStream.h"
#include "CPBitmap.h"
#include "CPResources.h"
#include "ImageCanvas.h"
#include "ImageCatalog.h"
#include "ModuleResources.h"
#include "RunTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace imagegen;

namespace {

// Tests the drawn images in layers: the canvas primitives against computed areas and colours, then
// the catalog's entries as renderImage draws them, then the copies packed into the module and the
// files the generator program writes. imageCatalog() is the common reference, so a new entry is
// covered by the loops without further work, while knobs, rings and meters are also probed at
// chosen pixels. The helpers below turn a bitmap into something to measure: a frame of a strip, a
// pixel at a knob angle, a channel or a sum of coverage. The packed-image test sets the
// process-wide module instance and puts it back to null at its end.
constexpr double kPi = 3.14159265358979323846;

// Adds up opacity in units of whole pixels. For an opaque shape this is its area: a half-covered
// edge pixel of alpha 128 counts about 0.5.
double alphaSum(const ImageCanvas& c) {
    double sum = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            sum += (c.pixel(x, y) >> 24) / 255.0;
    return sum;
}

// An unknown name is reported as a failure and answered with a blank 1 x 1 entry, so the caller
// goes on with something it can draw. That entry is static because a reference to it is returned.
const ImageEntry& entry(const std::string& name) {
    for (const ImageEntry& s : imageCatalog())
        if (s.name == name)
            return s;
    ADD_FAILURE() << "no image " << name;
    static const ImageEntry none{"", 1, 1, 1, {}, "", [](ImageCanvas&, int) {}};
    return none;
}

// A still image has no frames and is returned itself, whatever the index, so b has to outlive the
// result. For a strip the index must be within its frames.
const CPBitmap& frame(const CPBitmap& b, int index) {
    const CPAnimationBitmap* strip = b.asAnimationBitmap();
    return strip ? *strip->frames()[static_cast<std::size_t>(index)] : b;
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
int channel(unsigned int argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFFu);
}

// The plain mean of the three colours; alpha is ignored, so a transparent pixel counts by the
// colour stored in it.
int brightness(unsigned int argb) {
    return (channel(argb, 16) + channel(argb, 8) + channel(argb, 0)) / 3;
}

// The pixel at radius r and a knob angle (0 = 12 o'clock, clockwise) around the image centre.
unsigned int atAngle(const CPBitmap& b, double r, double degrees) {
    // Sine goes to x and minus cosine to y, since the angle starts at the top and rows grow
    // downwards. In a 64 x 64 image radius 12 at 0 degrees gives column 32 and row 32 - 12 = 20.
    const double a = degrees * kPi / 180.0;
    const int x = static_cast<int>(std::floor(b.width() / 2.0 + r * std::sin(a)));
    const int y = static_cast<int>(std::floor(b.height() / 2.0 - r * std::cos(a)));
    return b.pixel(x, y);
}

// The expected value is an area in pixels, worked out from plain geometry.
struct AreaCase {
    const char* name;
    Shape shape;
    double expected;
};

TEST(ImageCanvas, CoverageMatchesTheAreaOfEachShape) {
    // The widths lie half on either side of the path: the ring of radius 12 and width 2 runs from
    // 11 to 13. The round ends of the arc add two half discs of radius 2, so it covers 48 pi + 4
    // pi, about 163. The rounded rectangle loses (4 - pi) * 25, about 21.5, at its corners.
    const AreaCase cases[] = {
        {"circle r 10", circle(20, 20, 10), kPi * 100},
        {"circle r 2.5", circle(20, 20, 2.5), kPi * 6.25},
        {"ring r 12 w 2", ring(20, 20, 12, 2), kPi * (13 * 13 - 11 * 11)},
        {"half-ring arc w 4, round ends", arc(20, 20, 12, -90, 90, 4),
         kPi * (14 * 14 - 10 * 10) / 2 + kPi * 4},
        {"rounded rectangle", roundRect(4, 6, 30, 20, 5), 30 * 20 - (4 - kPi) * 25},
        {"butt line 20 x 3", line(10, 20, 30, 20, 3, false), 60},
        {"round line 20 x 3", line(10, 20, 30, 20, 3, true), 60 + kPi * 2.25},
        {"triangle", polygon({{5, 5}, {35, 5}, {5, 35}}), 450},
    };
    for (const AreaCase& c : cases) {
        ImageCanvas canvas(40, 40);
        canvas.fill(c.shape, 0xFFFFFFFFu);
        // One percent plus half a pixel: the small circle of area 19.6 may be off by 0.7, the
        // large one of 314 by 3.6. The constant part matters for small shapes, where edge pixels
        // weigh more.
        EXPECT_NEAR(alphaSum(canvas), c.expected, c.expected * 0.01 + 0.5) << c.name;
    }
}

TEST(ImageCanvas, EdgesOnPixelBoundariesAreCrispAndEdgeColoursStayUnmixed) {
    ImageCanvas canvas(10, 10);
    // Six pixels from 2 on fill columns and rows 2 to 7, so 1 and 8 must stay untouched.
    canvas.fill(roundRect(2, 2, 6, 6, 0), 0xFFF2A541u);
    EXPECT_EQ(canvas.pixel(2, 2), 0xFFF2A541u);
    EXPECT_EQ(canvas.pixel(7, 7), 0xFFF2A541u);
    EXPECT_EQ(canvas.pixel(1, 2), 0u);
    EXPECT_EQ(canvas.pixel(8, 5), 0u);
    // An anti-aliased edge keeps the shape's colour (straight alpha): blended over any
    // background it then gives the right mix.
    ImageCanvas round(20, 20);
    // With radius 6.3 the edge falls inside pixels on the row read below, near columns 3 and 16,
    // which gives the partly covered ones this check is about.
    round.fill(circle(10, 10, 6.3), 0xFFF2A541u);
    bool sawPartial = false;
    for (int x = 0; x < 20; ++x) {
        const unsigned int p = round.pixel(x, 10);
        const unsigned int a = p >> 24;
        if (a > 0 && a < 255) {
            sawPartial = true;
            EXPECT_NEAR(channel(p, 16), 0xF2, 1);
            EXPECT_NEAR(channel(p, 8), 0xA5, 1);
            EXPECT_NEAR(channel(p, 0), 0x41, 1);
        }
    }
    // Without a partly covered pixel the loop would have checked nothing.
    EXPECT_TRUE(sawPartial);
}

TEST(ImageCanvas, TranslucentLayersCompositeSourceOver) {
    ImageCanvas canvas(4, 4);
    canvas.fill(roundRect(0, 0, 4, 4, 0), 0xFF000000u);
    canvas.fill(roundRect(0, 0, 4, 4, 0), 0xFFFFFFFFu, 0.5);
    // Half of white over opaque black is 127.5; the tolerance allows rounding either way.
    EXPECT_NEAR(channel(canvas.pixel(1, 1), 16), 128, 1);
    ImageCanvas clear(4, 4);
    clear.fill(roundRect(0, 0, 4, 4, 0), 0x80FF0000u);
    clear.fill(roundRect(0, 0, 4, 4, 0), 0x800000FFu);
    const unsigned int p = clear.pixel(1, 1);
    EXPECT_NEAR(static_cast<int>(p >> 24), 191, 1); // 1 - (1 - 0.5)^2
    EXPECT_NEAR(channel(p, 0), 170, 2);             // blue over red: 0.5 / 0.75 of the colour
    // Red keeps what the blue layer lets through: 0.5 * 0.5 of the total 0.75 is a third, and a
    // third of 255 is 85.
    EXPECT_NEAR(channel(p, 16), 85, 2);
}

TEST(ImageCanvas, BlurSpreadsButKeepsTheTotal) {
    ImageCanvas canvas(40, 40);
    canvas.fill(circle(20, 20, 6), 0xFF000000u);
    const double before = alphaSum(canvas);
    canvas.blur(2.6);
    // The disc ends 14 pixels from the border, which leaves the blur room to spread without losing
    // its total over the edge.
    EXPECT_NEAR(alphaSum(canvas), before, before * 0.02);
    EXPECT_LT(canvas.pixel(20, 20) >> 24, 255u);
    // Row 28 is 8 below the centre and the disc's radius is 6, so this pixel was empty before the
    // blur.
    EXPECT_GT(canvas.pixel(20, 28) >> 24, 0u) << "beyond the disc";
}

TEST(ImageCatalog, NamesAreUniqueAndSizesAndCutsFitTheirImages) {
    std::set<std::string> names;
    for (const ImageEntry& s : imageCatalog()) {
        // insert reports false in second when the name is already there.
        EXPECT_TRUE(names.insert(s.name).second) << s.name << " twice";
        EXPECT_FALSE(s.name.empty());
        // Names become file names: the generator writes NAME.ZIMG and NAME.png.
        EXPECT_EQ(s.name.find_first_of(" \\:*?\"<>|"), std::string::npos)
            << s.name << " is no portable file name";
        EXPECT_GT(s.width, 0) << s.name;
        EXPECT_GT(s.height, 0) << s.name;
        EXPECT_TRUE(s.frames == 1 || s.frames == kKnobFrames) << s.name;
        // The comparisons are strict, so at least one column and one row remain between the cuts:
        // ButtonFace, 12 wide with cuts of 5 and 5, keeps two.
        if (s.cuts.ninePart()) {
            // a tiled middle is left in both directions
            EXPECT_LT(s.cuts.left + s.cuts.right, s.width) << s.name;
            EXPECT_LT(s.cuts.top + s.cuts.bottom, s.height) << s.name;
        }
        EXPECT_FALSE(s.use.empty()) << s.name;
    }
    // Names are compared with their case, so TFilewav and TFileWAV are two separate entries and
    // both have to exist.
    for (const char* required : {"TUpFolder", "TFolder", "TFile", "TFilehdir", "TFileirm", "TVolume",
                                 "TFilewav", "TFileWAV", "TFileaif", "TFileAIF", "TFileaiff", "TFileAIFF",
                                 "TNode", "TNodeSelected", "EnvNode", "MeterOn", "MeterOff"})
        EXPECT_EQ(names.count(required), 1u) << required;
}

TEST(ImageCatalog, EveryImageDrawsAtItsSizeAndNoneIsBlank) {
    for (const ImageEntry& s : imageCatalog()) {
        const std::unique_ptr<CPBitmap> b = renderImage(s);
        ASSERT_EQ(b->width(), s.width) << s.name;
        ASSERT_EQ(b->height(), s.height) << s.name;
        const CPAnimationBitmap* strip = b->asAnimationBitmap();
        // A strip is expected exactly for entries with several frames; a still must not come as a
        // strip of one.
        EXPECT_EQ(strip != nullptr, s.frames > 1) << s.name;
        const int frames = strip ? static_cast<int>(strip->frames().size()) : 1;
        EXPECT_EQ(frames, s.frames) << s.name;
        int drawn = 0;
        for (int f = 0; f < frames; ++f) {
            const CPBitmap& fb = frame(*b, f);
            ASSERT_EQ(fb.width(), s.width) << s.name << " frame " << f;
            ASSERT_EQ(fb.height(), s.height) << s.name << " frame " << f;
            // Leaves at the first pixel that is not fully transparent, so drawn counts frames with
            // content, not pixels.
            for (int i = 0; i < s.width * s.height; ++i)
                if (fb.pixels()[i] >> 24) {
                    ++drawn;
                    break;
                }
        }
        // only a ring's rest frame (no value to show) may be empty
        EXPECT_GE(drawn, frames - 1) << s.name;
        // For a still image the line above asks for 0 only; this one makes sure it is not blank.
        EXPECT_GE(drawn, 1) << s.name;
    }
}

TEST(ImageCatalog, NinePartImagesTileUniformly) {
    // The tiled middle rows and columns must repeat: each is equal to its neighbour.
    for (const ImageEntry& s : imageCatalog()) {
        if (!s.cuts.ninePart())
            continue;
        const std::unique_ptr<CPBitmap> b = renderImage(s);
        // Starts one past the left cut, so both columns compared belong to the middle. In
        // ButtonFace that is the single pair of columns 6 and 5.
        for (int y = 0; y < s.height; ++y)
            for (int x = s.cuts.left + 1; x < s.width - s.cuts.right; ++x)
                ASSERT_EQ(b->pixel(x, y), b->pixel(x - 1, y)) << s.name << " column " << x << " row " << y;
        for (int y = s.cuts.top + 1; y < s.height - s.cuts.bottom; ++y)
            for (int x = 0; x < s.width; ++x)
                ASSERT_EQ(b->pixel(x, y), b->pixel(x, y - 1)) << s.name << " row " << y << " column " << x;
    }
}

struct PointerCase {
    const char* strip;
    int frame;
    double angle;
};

TEST(ImageCatalog, KnobFramesShowTheirAngle) {
    EXPECT_DOUBLE_EQ(knobFrameAngle(0), -135.0);
    EXPECT_DOUBLE_EQ(knobFrameAngle(32), 0.0);
    EXPECT_DOUBLE_EQ(knobFrameAngle(64), 135.0);
    const PointerCase cases[] = {{"Knob64Body", 0, -135}, {"Knob64Body", 16, -67.5},
                                 {"Knob64Body", 32, 0},   {"Knob64Body", 40, 33.75},
                                 {"Knob64Body", 64, 135}, {"Knob56Body", 8, -101.25},
                                 {"Knob56Body", 48, 67.5}};
    for (const PointerCase& c : cases) {
        const ImageEntry& s = entry(c.strip);
        const std::unique_ptr<CPBitmap> b = renderImage(s);
        const CPBitmap& f = frame(*b, c.frame);
        // Radius 12 applies to the 64 pixel knob and scales with the width: 10.5 for the 56 pixel
        // one.
        const double r = 12.0 * s.width / 64;
        // the pointer is bright along its angle and nowhere a quarter turn away
        EXPECT_GT(brightness(atAngle(f, r, c.angle)), 200) << c.strip << " frame " << c.frame;
        for (double off : {-90.0, 90.0, 180.0})
            EXPECT_LT(brightness(atAngle(f, r, c.angle + off)), 90)
                << c.strip << " frame " << c.frame << " at +" << off;
    }
}

// Tells whether the ring of one frame is expected to be lit at an angle.
struct RingCase {
    const char* strip;
    int frame;
    double angle;
    bool lit;
};

TEST(ImageCatalog, RingsFillFromTheirStartToTheValue) {
    // A level ring fills from -135 degrees to the frame's angle: frame 16 ends at -67.5, so -120
    // is lit and -40 is not. A bipolar ring fills from 0 to either side: frame 48 reaches 67.5 and
    // lights 45 but not -45, while frame 8 reaches -101.25 and lights -80.
    const RingCase cases[] = {
        {"Knob64RingLevel", 0, -120, false},  {"Knob64RingLevel", 16, -120, true},
        {"Knob64RingLevel", 16, -40, false},  {"Knob64RingLevel", 64, 120, true},
        {"Knob64RingBipolar", 32, 10, false}, {"Knob64RingBipolar", 32, -10, false},
        {"Knob64RingBipolar", 48, 45, true},  {"Knob64RingBipolar", 48, -45, false},
        {"Knob64RingBipolar", 8, -80, true},  {"Knob64RingBipolar", 8, 20, false},
        {"Knob56RingLevel", 48, 30, true},    {"Knob56RingLevel", 48, 100, false},
    };
    for (const RingCase& c : cases) {
        const ImageEntry& s = entry(c.strip);
        const std::unique_ptr<CPBitmap> b = renderImage(s);
        // 27.5 is the radius at which the ring of a 64 pixel knob is sampled; it scales with the
        // width like the pointer's.
        const unsigned int p = atAngle(frame(*b, c.frame), 27.5 * s.width / 64, c.angle);
        EXPECT_EQ((p >> 24) > 200, c.lit) << c.strip << " frame " << c.frame << " at " << c.angle;
    }
    // the hover strips: the same arc in the lighter accent, and the outer ring in every frame
    const std::unique_ptr<CPBitmap> hover = renderImage(entry("Knob64RingLevelHover"));
    const unsigned int lit = atAngle(frame(*hover, 16), 27.5, -120);
    // Alpha is masked off, so the colour has to match exactly while the opacity is left open.
    EXPECT_EQ(lit & 0xFFFFFFu, 0xFFC46Bu);
    EXPECT_EQ(atAngle(frame(*hover, 16), 27.5, -40) >> 24, 0u);
    // Sampled at 6 o'clock, in the gap between 135 and -135 degrees that no value reaches, so the
    // value arc cannot stand in for the outer ring.
    for (int f : {0, 32, 64})
        EXPECT_GT(atAngle(frame(*hover, f), 31.1, 180) >> 24, 0u) << "outer ring, frame " << f;
    // the bipolar ring's centre frame shows nothing: the knob rests at 12 o'clock
    const std::unique_ptr<CPBitmap> bipolar = renderImage(entry("Knob64RingBipolar"));
    const CPBitmap& centre = frame(*bipolar, 32);
    for (int i = 0; i < centre.width() * centre.height(); ++i)
        ASSERT_EQ(centre.pixels()[i] >> 24, 0u);
}

TEST(ImageCatalog, TheMeterGoesFromGreyToRedWithGaps) {
    const std::unique_ptr<CPBitmap> on = renderImage(entry("MeterOn"));
    const std::unique_ptr<CPBitmap> off = renderImage(entry("MeterOff"));
    // Column 3 near both ends of the meter; row 0 is the top, so the higher row number is the low
    // end of the scale.
    const unsigned int bottom = on->pixel(3, 75), top = on->pixel(3, 1);
    EXPECT_NEAR(channel(bottom, 16), 0x56, 6);
    EXPECT_NEAR(channel(bottom, 0), 0x6C, 6);
    EXPECT_NEAR(channel(top, 16), 0xE5, 4);
    EXPECT_NEAR(channel(top, 8), 0x53, 4);
    // Two neighbouring rows are compared, as the colour changes along the meter and a fixed limit
    // would not tell a gap from a dark segment.
    EXPECT_LT(brightness(on->pixel(3, 38)), brightness(on->pixel(3, 37))) << "a gap row";
    EXPECT_EQ(off->pixel(3, 37), 0xFF0C0E10u);
}

TEST(ImageCatalog, CaptionImagesAreNamedAsTheKnobBindingAsks) {
    std::set<std::string> names;
    for (const ImageEntry& s : imageCatalog())
        names.insert(s.name);
    // The names have to match character by character, hyphens included.
    for (const char* name : {"TParamPre-Delay", "TParamERTailBalance", "TParamERTail-Cross", "TParamMid1Q",
                             "TParamMainTime", "TParamDirectivity"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_EQ(knobCaptionTexts().size(), 31u) << "32 captions, one of them twice";
}

// The module carries exactly the catalog, each image as drawn now.
TEST(ImageCatalog, TheModuleHoldsEveryImageAsDrawn) {
    // The lookup by type below goes through this process-wide instance, so it has to be set first.
    setModuleInstance(&ondevarModuleResources());
    const CPResourceIndex& packed = resourceIndex("ZIMG");
    // Equal counts, together with each catalog name being found below, mean that the module holds
    // no image beyond the catalog.
    EXPECT_EQ(packed.size(), imageCatalog().size());
    for (const ImageEntry& s : imageCatalog()) {
        const auto it = packed.find(s.name);
        ASSERT_NE(it, packed.end()) << s.name;
        std::string name;
        const unsigned char* payload = nullptr;
        int size = 0;
        // Fills name, payload and size from the packed resource; the stream then reads the image
        // from the payload.
        ASSERT_TRUE(splitResource(*it->second, name, payload, size)) << s.name;
        CPMemBinaryInputStream stream;
        stream.reopen(payload, size);
        std::unique_ptr<CPBitmap> read(readBitmapBlock(stream));
        ASSERT_NE(read, nullptr) << s.name;
        const std::unique_ptr<CPBitmap> drawn = renderImage(s);
        // The kind has to agree before frames are compared: frame() returns a still image for any
        // index, which would hide a strip packed as a still.
        ASSERT_EQ(std::string(read->className()), drawn->className()) << s.name;
        for (int f = 0; f < s.frames; ++f) {
            const CPBitmap& a = frame(*read, f);
            const CPBitmap& b = frame(*drawn, f);
            ASSERT_EQ(a.width(), b.width()) << s.name;
            ASSERT_EQ(a.height(), b.height()) << s.name;
            // std::equal reads as many pixels from b as a has, so the sizes must have been found
            // equal before.
            ASSERT_TRUE(std::equal(a.pixels(), a.pixels() + a.width() * a.height(), b.pixels()))
                << s.name << " frame " << f;
        }
    }
    // Puts the shared instance back so that tests run later in the same process do not see this
    // module.
    setModuleInstance(nullptr);
}

// A folder that exists for one test and is removed with its contents when the object goes out of
// scope.
struct TempFolder {
    TempFolder() {
        // A writable array, because mkdtemp replaces the X characters in place. The path stays
        // empty if it fails, which the first generator test checks.
        char pattern[] = "/tmp/ondevar-images-XXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code reports failures without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

TEST(ImageGenerator, WritesOneBlockFileAnImageLoaderReadsPerImage) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // This subfolder does not exist yet when the generator is started with it.
    const std::string out = folder.path + "/images";
    const RunResult r =
        run(quote(ONDEVAR_IMAGE_GENERATOR) + " " + quote(out) + " " + quote(folder.path + "/stamp"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/stamp"));
    for (const ImageEntry& s : imageCatalog()) {
        std::unique_ptr<CPBitmap> b(loadBitmapFile(out + "/" + s.name + ".ZIMG"));
        ASSERT_NE(b, nullptr) << s.name;
        EXPECT_EQ(b->width(), s.width) << s.name;
        // A still image counts as one frame, as in the catalog.
        EXPECT_EQ(b->asAnimationBitmap() ? static_cast<int>(b->asAnimationBitmap()->frames().size()) : 1,
                  s.frames);
    }
    CPAutoPtrArray<CPBitmapResource> images;
    loadImageFiles(out + "/", "", images);
    // Reads the folder as a whole: a surplus image file would show up here, which the loop by name
    // cannot see.
    EXPECT_EQ(images.size(), imageCatalog().size());
}

TEST(ImageGenerator, ListsEveryImageWithItsSizeFramesAndCuts) {
    const RunResult r = run(quote(ONDEVAR_IMAGE_GENERATOR) + " --list");
    ASSERT_EQ(r.status, 0) << r.output;
    std::map<std::string, std::string> lines;
    std::istringstream in(r.output);
    // Keyed by the text before the first tab, the image's name. A name listed twice would fill one
    // slot, so the count below would fall short.
    for (std::string l; std::getline(in, l);)
        lines[l.substr(0, l.find('\t'))] = l;
    EXPECT_EQ(lines.size(), imageCatalog().size());
    // The fields are name, width, height, frames and cuts, with "-" for no cuts. Just the start of
    // the line is compared, so the text after it may change freely.
    EXPECT_EQ(lines["Knob64Body"].substr(0, 22), "Knob64Body\t64\t64\t65\t-\t");
    EXPECT_EQ(lines["ButtonFace"].substr(0, 26), "ButtonFace\t12\t12\t1\t5,5,5,5");
    // An unknown option must fail, or a mistyped build command would pass unnoticed.
    EXPECT_NE(run(quote(ONDEVAR_IMAGE_GENERATOR) + " --nonsense").status, 0);
    EXPECT_EQ(run(quote(ONDEVAR_IMAGE_GENERATOR) + " --help").status, 0);
}

TEST(ImageGenerator, WritesPngsToLookAt) {
    TempFolder folder;
    const RunResult r = run(quote(ONDEVAR_IMAGE_GENERATOR) + " --png " + quote(folder.path));
    ASSERT_EQ(r.status, 0) << r.output;
    // Besides a picture for a strip and for a caption, a combined sheet is expected.
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/sheet.png"));
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/Knob64Body.png"));
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/TParamPre-Delay.png"));
}

} // namespace
