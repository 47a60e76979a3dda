/*
 * Turns a range of samples into a white waveform image and keeps the sample record it is drawn
 * from. setSampleBuffer takes ownership and drops the rendered image; a later render fetches the
 * record through the virtual sampleBuffer, clears the target, draws the waveform and passes the
 * target to the base class. drawWaveform picks one of two methods by samples per column: filled
 * vertical strokes above one, connected lines otherwise.
 */
#include "ZGraphicSample.h"

#include "CPImage.h"
#include "ZSampleBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

const uint32_t kWhite = 0xFFFFFFFFu;

// The amplitude scale: the square root of the magnitude, with the sign kept.
float signedRoot(float v) {
    // The sign comes off before the root, which would be NaN for a negative value: -0.25 gives
    // -0.5.
    return v >= 0.0f ? std::sqrt(v) : -std::sqrt(-v);
}

// A sample from outside: not finite reads 0.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

// The copy's buffer pointer stays null. Both destructors delete their pointer, so a shared record
// would be freed twice.
ZGraphicSample::ZGraphicSample(const ZGraphicSample& other) : ZGraphicLineBase(other), _reversed(other._reversed) {}

ZGraphicSample::~ZGraphicSample() {
    delete _sampleBuffer;
}

void ZGraphicSample::setSampleBuffer(ZSampleBuffer* buffer) {
    // Setting the same pointer again must not delete it. The image is still released, so samples
    // changed in place show up at the next render.
    if (buffer != _sampleBuffer) {
        delete _sampleBuffer;
        _sampleBuffer = buffer;
    }
    releaseRenderedImage();
}

void ZGraphicSample::setReversed(bool reversed) {
    if (reversed == _reversed)
        return;
    _reversed = reversed;
    releaseRenderedImage();
    invalidateRect(bounds());
}

bool ZGraphicSample::render(CPImage* target, CPImage* source) {
    ZSampleBuffer* buffer = sampleBuffer();
    if (!buffer)
        return false;
    target->bitmap()->resize(width(), height());
    target->bitmap()->fill(0);
    drawWaveform(target, *buffer);
    return ZGraphicLineBase::render(target, source);
}

void ZGraphicSample::drawWaveform(CPImage* target, const ZSampleBuffer& b) const {
    const int w = target->width();
    const int wm = w - 1;
    const int hm = target->height() - 1;
    if (wm <= 0 || hm <= 0 || !b.samples)
        return;
    // Both ends must lie in the buffer and at least two samples must be shown; the index
    // arithmetic below relies on it.
    if (b.first < 0 || b.first >= b._count || b.last < 0 || b.last >= b._count || b.first >= b.last)
        return;
    const float minV = b.minValue;
    const float maxV = b.maxValue;
    const float range = maxV - minV;
    // No rows for an empty, inverted or unbounded range (max = min would divide by zero).
    if (!std::isfinite(minV) || !std::isfinite(maxV) || !(range > 0.0f) || !std::isfinite(range))
        return;
    // The last column is not drawn, so wm is the number of columns: samples 0 to 1000 on a width
    // of 101 give 10 samples per column.
    const float spp = static_cast<float>(b.last - b.first) / static_cast<float>(wm);
    const float yScale = static_cast<float>(hm) / range;
    if (!std::isfinite(yScale))
        return;
    // Pixels above the bottom row of a value limited to the range, on the square-root scale.
    auto heightOf = [&](float v) {
        // Only the sample is rooted, not the limits. For a range of -1 to 1 and hm = 100, yScale
        // is 50 and 0.25 lands (0.5 + 1) * 50 = 75 pixels up, where a linear scale would give
        // 62.5.
        const float limited = std::min(std::max(finiteOrZero(v), minV), maxV);
        return (signedRoot(limited) - minV) * yScale;
    };
    // Rows outside the image (a narrow range whose roots leave it) are clipped to it.
    auto clipRow = [hm](double row) { return std::min(std::max(row, 0.0), static_cast<double>(hm)); };
    // Mirrors within the wm drawn columns, so the rightmost column stays empty in both directions.
    auto column = [&](int x) { return _reversed ? wm - 1 - x : x; };

    if (spp > 1.0f) {
        uint32_t* pixels = target->bitmap()->writablePixels();
        // The loop below takes span + 1 samples, so a fractional spp skips none: with first = 0
        // and spp = 2.9 the columns cover samples 0 to 2, 2 to 4 and 5 to 7.
        const int span = static_cast<int>(spp);
        float previous = 0.0f;
        for (int x = 0; x < wm; ++x) {
            float hi = std::max(previous, minV);
            float lo = std::min(previous, maxV);
            const double pos = b.first + static_cast<double>(x) * spp;
            for (int k = span; k >= 0; --k) {
                // Rounding of spp never reaches past the last sample shown.
                const int index = static_cast<int>(std::min(pos + k, static_cast<double>(b.last)));
                const float s = finiteOrZero(b.sample(index));
                hi = std::max(hi, s);
                lo = std::min(lo, s);
                // The index runs downwards, so this ends as the first sample of the column. It
                // seeds hi and lo of the next one, which makes neighbouring strokes share a row.
                previous = s;
            }
            const int top = static_cast<int>(clipRow(hm - std::trunc(static_cast<double>(heightOf(hi)))));
            const int bottom = static_cast<int>(clipRow(hm - std::trunc(static_cast<double>(heightOf(lo)))));
            const int c = column(x);
            for (int y = top; y <= bottom; ++y)
                pixels[static_cast<std::size_t>(y) * w + c] = kWhite;
        }
        return;
    }
    auto rowOf = [&](int index) {
        return static_cast<float>(clipRow(hm - static_cast<double>(heightOf(b.sample(index)))));
    };
    int previousIndex = b.first;
    int previousColumn = column(0);
    for (int x = 0; x < wm; ++x) {
        const int index = static_cast<int>(
            std::min(b.first + static_cast<long long>(static_cast<float>(x) * spp), static_cast<long long>(b.last)));
        // With fewer samples than columns, several columns map to one sample. At spp = 0.5 and a
        // width of 9, lines run from column 0 to 2, 2 to 4 and 4 to 6.
        if (index == previousIndex)
            continue;
        const int c = column(x);
        drawLine(&kWhite, target, static_cast<float>(previousColumn), rowOf(previousIndex), static_cast<float>(c),
                 rowOf(index));
        previousIndex = index;
        previousColumn = c;
    }
}
