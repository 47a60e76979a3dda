#include "CPImage.h"
#include "ZFSColor.h"
#include "ZGraphicSample.h"
#include "ZGraphicTestSupport.h"
#include "ZSampleBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A buffer that owns a copy of values.
ZSampleBuffer* ownedBuffer(const std::vector<float>& values, int first, int last, float minValue = -1.0f,
                           float maxValue = 1.0f) {
    float* samples = new float[values.size()];
    std::copy(values.begin(), values.end(), samples);
    return new ZSampleBuffer(samples, static_cast<int>(values.size()), first, last, minValue, maxValue, true);
}

// A waveform graphic of w x h showing values[first..last].
std::unique_ptr<ZGraphicSample> waveform(int w, int h, const std::vector<float>& values, int first, int last,
                                         float minValue = -1.0f, float maxValue = 1.0f) {
    auto graphic = std::make_unique<ZGraphicSample>();
    graphic->setSize(ZSize(w, h));
    graphic->setSampleBuffer(ownedBuffer(values, first, last, minValue, maxValue));
    return graphic;
}

// The alpha bytes of one column, top to bottom.
std::vector<int> columnOf(const CPImage& image, int x) {
    std::vector<int> alpha;
    for (int y = 0; y < image.height(); ++y)
        alpha.push_back(static_cast<int>(image.pixel(x, y) >> 24));
    return alpha;
}

// A column opaque from row top to row bottom (inclusive), transparent elsewhere.
std::vector<int> span(int h, int top, int bottom) {
    std::vector<int> alpha(static_cast<std::size_t>(h), 0);
    for (int y = top; y <= bottom; ++y)
        alpha[static_cast<std::size_t>(y)] = 255;
    return alpha;
}

// The zoomed-out waveform worked out from its description in double precision: column x covers
// the samples trunc(first + x spp + k), k = 0 .. trunc(spp), and starts at the sample at
// trunc(first + (x - 1) spp) (0.0 before column 0); samples that are not finite read 0, the
// extremes are limited to the range, and rows count down from hm by the signed square root.
std::vector<int> referenceImage(const std::vector<float>& values, int first, int last, int w, int h, bool reversed) {
    const int wm = w - 1;
    const int hm = h - 1;
    const double spp = static_cast<double>(last - first) / wm;
    const double yScale = hm / 2.0; // range -1 .. 1
    auto read = [&](long i) { return std::isfinite(values[i]) ? static_cast<double>(values[i]) : 0.0; };
    auto row = [&](double v) {
        v = std::min(1.0, std::max(-1.0, v));
        const double root = v < 0 ? -std::sqrt(-v) : std::sqrt(v);
        return hm - static_cast<int>(std::trunc((root + 1.0) * yScale));
    };
    std::vector<int> alpha(static_cast<std::size_t>(w * h), 0);
    double previous = 0.0;
    for (int x = 0; x < wm; ++x) {
        double hi = previous;
        double lo = previous;
        const double pos = first + x * spp;
        for (int k = 0; k <= static_cast<int>(spp); ++k) {
            hi = std::max(hi, read(static_cast<long>(pos + k)));
            lo = std::min(lo, read(static_cast<long>(pos + k)));
        }
        previous = read(static_cast<long>(pos));
        const int c = reversed ? wm - 1 - x : x;
        for (int y = row(hi); y <= row(lo); ++y)
            alpha[static_cast<std::size_t>(y * w + c)] = 255;
    }
    return alpha;
}

TEST(ZGraphicSample, ZoomedOutColumnsSpanTheirSamples) {
    // A decaying oscillation with a few samples from outside (not finite, out of range).
    std::vector<float> values(1000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::exp(-0.004 * i) * std::sin(0.05 * i) * 1.3);
    values[300] = kNaN;
    values[301] = kInf;
    values[650] = -kInf;
    values[700] = 40.0f;
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        auto graphic = waveform(101, 41, values, 0, 999);
        graphic->setReversed(reversed);
        CPImage* image = graphic->getImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width(), 101);
        ASSERT_EQ(image->height(), 41);
        EXPECT_EQ(alphaOf(*image), referenceImage(values, 0, 999, 101, 41, reversed));
        EXPECT_EQ(image->pixel(reversed ? 99 : 0, 20), 0xFFFFFFFFu) << "opaque white coverage";
    }
}

TEST(ZGraphicSample, ColumnsCoverTheSamplesOfTheirStretch) {
    // 1000 samples over 101 columns: spp 9.99. A single full-scale sample shows in the columns
    // whose stretch holds it and in the column after the one that starts at it.
    struct Case {
        int spike;
        std::vector<int> columns;
    };
    const std::vector<Case> cases = {
        {0, {0, 1}},   // column 0 covers 0..9 and ends on sample 0, which starts column 1
        {9, {0, 1, 2}}, // column 1 covers 9..18 and ends on sample 9
        {10, {1}},
        {998, {99}},   // the last column drawn reaches sample 998
        {999, {}},     // column 100 stays empty
    };
    // The same stretch shown from index 500 of a longer buffer: samples before first and after
    // last never show.
    for (int first : {0, 500}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "first " << first << ", spike " << c.spike);
            std::vector<float> values(static_cast<std::size_t>(first + 1500), 0.0f);
            values[static_cast<std::size_t>(first + c.spike)] = 1.0f;
            if (first > 0) {
                values[static_cast<std::size_t>(first - 1)] = 1.0f;
                values[static_cast<std::size_t>(first + 1000)] = 1.0f;
            }
            auto graphic = waveform(101, 21, values, first, first + 999);
            CPImage* image = graphic->getImage();
            ASSERT_NE(image, nullptr);
            std::vector<int> reached;
            for (int x = 0; x < 101; ++x)
                if (image->pixel(x, 0) >> 24)
                    reached.push_back(x);
            EXPECT_EQ(reached, c.columns);
            EXPECT_EQ(columnOf(*image, 100), std::vector<int>(21, 0));
        }
    }
}

TEST(ZGraphicSample, OneSamplePerColumnIsZoomedIn) {
    // spp exactly 1: a line from each sample to the next; the last line ends before column 9.
    auto graphic = waveform(11, 21, std::vector<float>(11, 0.25f), 0, 10);
    CPImage* image = graphic->getImage();
    ASSERT_NE(image, nullptr);
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(columnOf(*image, x), x < 9 ? span(21, 5, 5) : std::vector<int>(21, 0)) << x;
    // A buffer that claims samples it has not got draws nothing.
    ZGraphicSample missing;
    missing.setSize(ZSize(11, 21));
    missing.setSampleBuffer(new ZSampleBuffer(nullptr, 100, 0, 99));
    ASSERT_NE(missing.getImage(), nullptr);
    EXPECT_EQ(alphaOf(*missing.getImage()), std::vector<int>(11 * 21, 0));
}

TEST(ZGraphicSample, ConstantBufferOnTheSquareRootScale) {
    // 0.25 in -1..1 on 21 rows (yScale 10): the root 0.5 gives row 20 - trunc(1.5 x 10) = 5.
    auto graphic = waveform(11, 21, std::vector<float>(100, 0.25f), 0, 99);
    CPImage* image = graphic->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(columnOf(*image, 0), span(21, 5, 10)) << "column 0 also reaches the starting value 0.0";
    for (int x = 1; x < 10; ++x)
        EXPECT_EQ(columnOf(*image, x), span(21, 5, 5)) << x;
    EXPECT_EQ(columnOf(*image, 10), std::vector<int>(21, 0));
}

TEST(ZGraphicSample, ZoomedInLinesShareTheZoomedOutScale) {
    // A constant value lies on the same row whether there are more samples than columns or
    // fewer: larger values higher up, on the square-root scale; values from outside are limited
    // (not finite reads 0). The zoomed-in lines run from column 0 to the last sample drawn.
    struct Case {
        float value;
        int row;
    };
    const std::vector<Case> cases = {
        {0.25f, 5}, {-0.25f, 15}, {1.0f, 0}, {-1.0f, 20}, {0.0f, 10},
        {1e30f, 0}, {-7.0f, 20}, {kInf, 10}, {-kInf, 10}, {kNaN, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto zoomedOut = waveform(21, 21, std::vector<float>(200, c.value), 0, 199);
        CPImage* out = zoomedOut->getImage();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(columnOf(*out, 5), span(21, c.row, c.row));
        // Five samples over 20 columns: lines from column 0 to 5, 5 to 10 and 10 to 15.
        auto zoomedIn = waveform(21, 21, std::vector<float>(5, c.value), 0, 4);
        CPImage* in = zoomedIn->getImage();
        ASSERT_NE(in, nullptr);
        for (int x = 0; x < 21; ++x)
            EXPECT_EQ(columnOf(*in, x), x < 15 ? span(21, c.row, c.row) : std::vector<int>(21, 0)) << x;
    }
}

TEST(ZGraphicSample, ZoomedInRampRisesAndMirrors) {
    // -1, -0.25, 0, 0.25, 1 over 20 columns (spp 0.2): the line points sit on the rows of the
    // samples, and reversing mirrors the columns about column wm - 1.
    const std::vector<float> ramp = {-1.0f, -0.25f, 0.0f, 0.25f, 1.0f};
    auto graphic = waveform(21, 21, ramp, 0, 4);
    CPImage* image = graphic->getImage();
    ASSERT_NE(image, nullptr);
    const std::vector<int> forward = alphaOf(*image);
    // Each line starts on its sample's row: rows 20 (-1), 15 (-0.25), 10 (0) and 5 (0.25).
    const int starts[][2] = {{0, 20}, {5, 15}, {10, 10}, {15, 5}};
    for (const auto& s : {starts[0], starts[1], starts[2]})
        EXPECT_EQ(image->pixel(s[0], s[1]) >> 24, 255u) << s[0];
    // Coverage moves up from left to right.
    auto centre = [&](int x) {
        double sum = 0, weight = 0;
        for (int y = 0; y < 21; ++y) {
            sum += y * static_cast<double>(image->pixel(x, y) >> 24);
            weight += image->pixel(x, y) >> 24;
        }
        return sum / weight;
    };
    for (int x = 1; x < 15; ++x)
        EXPECT_LT(centre(x), centre(x - 1)) << x;
    graphic->setReversed(true);
    image = graphic->getImage();
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(static_cast<int>(image->pixel(19 - x, y) >> 24), forward[static_cast<std::size_t>(y * 21 + x)])
                << x << "," << y;
}

TEST(ZGraphicSample, NothingDrawnForDegenerateViews) {
    struct Case {
        const char* what;
        int w, h;
        int count, first, last;
        float minValue, maxValue;
    };
    const std::vector<Case> cases = {
        {"last equals first", 20, 20, 10, 3, 3, -1, 1},
        {"last before first", 20, 20, 10, 5, 2, -1, 1},
        {"height 1", 20, 1, 10, 0, 9, -1, 1},
        {"width 1", 1, 20, 10, 0, 9, -1, 1},
        {"first below 0", 20, 20, 10, -1, 9, -1, 1},
        {"last past the samples", 20, 20, 10, 0, 10, -1, 1},
        {"max equals min", 20, 20, 10, 0, 9, 0.5f, 0.5f},
        {"inverted range", 20, 20, 10, 0, 9, 1, -1},
        {"unbounded range", 20, 20, 10, 0, 9, -3e38f, 3e38f},
        {"tiny range", 20, 20, 10, 0, 9, 0, 1e-44f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto graphic = waveform(c.w, c.h, std::vector<float>(static_cast<std::size_t>(c.count), 0.5f), c.first,
                                c.last, c.minValue, c.maxValue);
        CPImage target;
        EXPECT_TRUE(graphic->render(&target, nullptr));
        EXPECT_EQ(target.width(), c.w);
        EXPECT_EQ(target.height(), c.h);
        EXPECT_EQ(alphaOf(target), std::vector<int>(static_cast<std::size_t>(c.w * c.h), 0));
    }
    ZGraphicSample empty;
    empty.setSize(ZSize(10, 10));
    CPImage target;
    EXPECT_FALSE(empty.render(&target, nullptr)) << "no buffer";
    EXPECT_EQ(empty.getImage(), nullptr);
    empty.setSampleBuffer(new ZSampleBuffer());
    EXPECT_TRUE(empty.render(&target, nullptr)) << "a buffer without samples draws an empty image";
    EXPECT_EQ(alphaOf(target), std::vector<int>(100, 0));
}

TEST(ZGraphicSample, NarrowGraphicsAndBelowTheRange) {
    // Two columns wide: one column drawn, holding every sample; three rows high.
    auto narrow = waveform(2, 3, {0.0f, 1.0f, -1.0f}, 0, 2);
    CPImage* image = narrow->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(alphaOf(*image), (std::vector<int>{255, 0, 255, 0, 255, 0}));
    // A sample below the range is drawn at its bottom: the root is taken after the limit.
    auto below = waveform(3, 21, {-4.0f, -4.0f, -4.0f, -4.0f, -4.0f}, 0, 4);
    image = below->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(columnOf(*image, 1), span(21, 20, 20));
    EXPECT_EQ(columnOf(*image, 0), span(21, 10, 20));
}

TEST(ZGraphicSample, OtherRangesMapOntoTheHeight) {
    // Range 0..4 on 9 rows (yScale 2): 4 gives the root 2, row 8 - trunc(2 x 2) = 4; 1 gives row 6.
    // A narrow range whose roots leave it is clipped to the image.
    struct Case {
        float minValue, maxValue, value;
        int top, bottom; // of column 1
    };
    const std::vector<Case> cases = {
        {0.0f, 4.0f, 4.0f, 4, 4},
        {0.0f, 4.0f, 1.0f, 6, 6},
        {0.25f, 0.5f, 0.5f, 0, 0}, // root 0.707 lies above the top edge
        {-0.5f, -0.25f, -0.5f, 8, 8}, // root -0.707 below the bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minValue << ".." << c.maxValue << ": " << c.value);
        auto graphic = waveform(4, 9, std::vector<float>(30, c.value), 0, 29, c.minValue, c.maxValue);
        CPImage* image = graphic->getImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(columnOf(*image, 1), span(9, c.top, c.bottom));
    }
}

// Records the rectangles it invalidates.
class RecordingSample : public ZGraphicSample {
public:
    void invalidateRect(const ZRect& r) override {
        invalidated.push_back(r);
        ZGraphicSample::invalidateRect(r);
    }
    std::vector<ZRect> invalidated;
};

TEST(ZGraphicSample, ReversingReleasesAndInvalidatesOnlyOnAChange) {
    std::vector<float> values(50);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i) / 49.0f - 0.5f;
    RecordingSample graphic;
    graphic.setSize(ZSize(12, 9));
    graphic.setSampleBuffer(ownedBuffer(values, 0, 49));
    CPImage* first = graphic.getImage();
    ASSERT_NE(first, nullptr);
    const std::vector<int> forward = alphaOf(*first);

    graphic.setReversed(false);
    EXPECT_EQ(graphic.renderedImage(), first) << "the same flag keeps the image";
    EXPECT_TRUE(graphic.invalidated.empty());

    graphic.setReversed(true);
    EXPECT_TRUE(graphic.reversed());
    EXPECT_EQ(graphic.renderedImage(), nullptr) << "released";
    ASSERT_EQ(graphic.invalidated.size(), 1u);
    EXPECT_EQ(graphic.invalidated[0], ZRect(0, 0, 11, 8));
    CPImage* mirrored = graphic.getImage();
    ASSERT_NE(mirrored, nullptr);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(static_cast<int>(mirrored->pixel(10 - x, y) >> 24), forward[static_cast<std::size_t>(y * 12 + x)])
                << x << "," << y;

    graphic.setReversed(false);
    ASSERT_NE(graphic.getImage(), nullptr);
    EXPECT_EQ(alphaOf(*graphic.getImage()), forward) << "reversing twice restores it";
    EXPECT_EQ(graphic.invalidated.size(), 2u);
}

TEST(ZGraphicSample, BuffersAreOwnedAndReplaced) {
    ZGraphicSample graphic;
    graphic.setSize(ZSize(10, 11));
    EXPECT_EQ(graphic.sampleBuffer(), nullptr);
    ZSampleBuffer* quiet = ownedBuffer(std::vector<float>(40, 0.0f), 0, 39);
    graphic.setSampleBuffer(quiet);
    EXPECT_EQ(graphic.sampleBuffer(), quiet);
    CPImage* image = graphic.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(3, 5) >> 24, 255u);
    EXPECT_EQ(image->pixel(3, 0) >> 24, 0u);
    const std::string key = imageKeyOf(graphic);
    EXPECT_EQ(key.rfind("ZGraphicSample:", 0), 0u);

    // The same record again is kept (not freed) and the image is released.
    graphic.setSampleBuffer(quiet);
    EXPECT_EQ(graphic.sampleBuffer(), quiet);
    EXPECT_EQ(graphic.renderedImage(), nullptr);
    EXPECT_EQ(quiet->sample(0), 0.0f);

    // A new record frees the old one with its samples; the next paint shows the new data.
    graphic.setSampleBuffer(ownedBuffer(std::vector<float>(40, 1.0f), 0, 39));
    image = graphic.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(3, 0) >> 24, 255u);
    EXPECT_EQ(imageKeyOf(graphic), key) << "the key stays the graphic's own";

    // A buffer that points into someone else's memory leaves it alone.
    std::vector<float> borrowed(40, -1.0f);
    graphic.setSampleBuffer(new ZSampleBuffer(borrowed.data(), 40, 0, 39));
    image = graphic.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(3, 10) >> 24, 255u);
    graphic.setSampleBuffer(nullptr);
    EXPECT_EQ(graphic.getImage(), nullptr);
    EXPECT_EQ(borrowed[39], -1.0f);
}

TEST(ZGraphicSample, CopiesKeepTheFlagButNoBuffer) {
    ZGraphicSample graphic;
    graphic.setSize(ZSize(10, 11));
    graphic.setSampleBuffer(ownedBuffer(std::vector<float>(40, 0.0f), 0, 39));
    graphic.setReversed(true);
    std::unique_ptr<ZGraphicBase> copy(graphic.clone());
    auto* sample = dynamic_cast<ZGraphicSample*>(copy.get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->sampleBuffer(), nullptr);
    EXPECT_TRUE(sample->reversed());
    EXPECT_EQ(sample->getImage(), nullptr);
    EXPECT_NE(imageKeyOf(*sample), imageKeyOf(graphic)) << "line graphics never share";
}

TEST(ZGraphicSample, TakesItsColourFromTheFillStyle) {
    ZGraphicSample graphic;
    ASSERT_TRUE(loadLayout(graphic, "<ZGraphicSample><Size width=\"6\" height=\"5\"/>"
                                    "<ZFSColor R=\"0\" G=\"255\" B=\"0\"/></ZGraphicSample>"));
    graphic.setSampleBuffer(ownedBuffer(std::vector<float>(20, 0.0f), 0, 19));
    CPImage* image = graphic.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(2, 2) & 0x00FFFFFFu, 0x0000FE00u);
    EXPECT_EQ(image->pixel(2, 0) >> 24, 0u);
}

TEST(ZSampleBuffer, ClearFreesOwnedSamples) {
    ZSampleBuffer buffer(new float[3]{1, 2, 3}, 3, 0, 2, -1, 1, true);
    EXPECT_EQ(buffer.sample(2), 3.0f);
    buffer.clear();
    EXPECT_EQ(buffer.samples, nullptr);
    EXPECT_EQ(buffer._count, 0);
    EXPECT_EQ(buffer.last, -1);
    ZSampleBuffer blank;
    EXPECT_EQ(blank.minValue, -1.0f);
    EXPECT_EQ(blank.maxValue, 1.0f);
    EXPECT_FALSE(blank.ownsSamples);
}

TEST(ZSampleBufferDeathTest, ReadingOutsideTheSamplesStops) {
    float values[2] = {0, 0};
    ZSampleBuffer buffer(values, 2, 0, 1);
    EXPECT_DEATH(buffer.sample(2), "index>=0 && index < _count");
    EXPECT_DEATH(buffer.sample(-1), "index>=0 && index < _count");
}

} // namespace

namespace {

// Values a buffer may hold from outside: ordinary, huge, tiny and not finite.
float wildValue(std::mt19937& random) {
    const float picks[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 3.0f, -1e30f, 1e30f, 1e-40f, kInf, -kInf, kNaN};
    std::uniform_int_distribution<int> pick(0, 15);
    const int i = pick(random);
    if (i < 12)
        return picks[i];
    return std::uniform_real_distribution<float>(-1.5f, 1.5f)(random);
}

TEST(ZGraphicSample, AnyBufferStaysInsideTheImage) {
    // Random sizes, ranges, index pairs and values from outside: the waveform never reads or
    // writes outside its buffers (the sanitizer build checks), draws only opaque white, never
    // touches the rightmost column, and each column of a zoomed-out view is one unbroken run.
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> side(0, 70);
    std::uniform_int_distribution<int> length(0, 400);
    // Mostly usable ranges, some empty, inverted, unbounded or not finite.
    const float lows[] = {-1.0f, -1.0f, -2.0f, 0.0f, 0.5f, -3e38f, kNaN};
    const float highs[] = {1.0f, 1.0f, 2.0f, 0.5f, 3e38f, 1e-30f, kInf};
    std::uniform_int_distribution<int> limit(0, 6);
    int drawn = 0;
    for (int round = 0; round < 1000; ++round) {
        const int w = side(random);
        const int h = side(random);
        const int count = length(random);
        std::vector<float> values(static_cast<std::size_t>(count));
        for (float& v : values)
            v = wildValue(random);
        // Indices mostly inside the buffer, some just outside it.
        const int first = std::uniform_int_distribution<int>(-1, count / 2)(random);
        const int last = std::uniform_int_distribution<int>(first - 1, count)(random);
        const float minValue = lows[limit(random)];
        const float maxValue = highs[limit(random)];
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << w << " x " << h << ", " << count
                                        << " samples " << first << ".." << last << " in " << minValue << ".."
                                        << maxValue);
        ZGraphicSample graphic;
        graphic.setSize(ZSize(w, h));
        graphic.setSampleBuffer(new ZSampleBuffer(count ? values.data() : nullptr, count, first, last, minValue,
                                                  maxValue));
        graphic.setReversed(round % 2 == 1);
        CPImage target;
        ASSERT_TRUE(graphic.render(&target, nullptr));
        ASSERT_EQ(target.width(), w > 0 && h > 0 ? w : 0);
        if (target.width() == 0)
            continue;
        const bool zoomedOut = last - first > w - 1;
        drawn += alphaOf(target) != std::vector<int>(static_cast<std::size_t>(w * h), 0);
        for (int x = 0; x < w; ++x) {
            int runs = 0;
            bool inRun = false;
            for (int y = 0; y < h; ++y) {
                const uint32_t p = target.pixel(x, y);
                const bool lit = (p >> 24) != 0;
                if (lit) {
                    ASSERT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu) << x << "," << y;
                    ASSERT_LT(x, w - 1) << "the rightmost column stays empty, row " << y;
                }
                runs += lit && !inRun;
                inRun = lit;
            }
            if (zoomedOut) {
                ASSERT_LE(runs, 1) << "column " << x;
            }
        }
    }
    EXPECT_GT(drawn, 150) << "most rounds draw something";
}

} // namespace
