/*
 * Draws a row of bars by cutting each one from a layout of the whole graphic. render turns the
 * value range into a pixel scale and a zero row, then walks the values from left to right. drawBar
 * clips each bar to the target, builds it on a small canvas, fills it and copies it in place. The
 * values come from BarValue elements or from the owner through values().
 */
#include "ZGraphicBars.h"

#include "CPImage.h"
#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZBlitModes.h"
#include "ZDrawContext.h"
#include "ZLayoutAttributes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

void ZGraphicBars::setMinValue(float v) {
    _minValue = finiteOrZero(v);
}

void ZGraphicBars::setMaxValue(float v) {
    _maxValue = finiteOrZero(v);
}

void ZGraphicBars::readAttributes(XML::Element& element) {
    ZGraphicBase::readAttributes(element);
    _minValue = ZLayoutAttributes::readFloat(element, "MinValue", _minValue);
    _maxValue = ZLayoutAttributes::readFloat(element, "MaxValue", _maxValue);
    _barWidth = ZLayoutAttributes::readInt(element, "BarWidth", _barWidth);
    _barSpacing = ZLayoutAttributes::readInt(element, "BarSpacing", _barSpacing);
}

void ZGraphicBars::writeAttributes(XML::Writer& writer) {
    ZGraphicBase::writeAttributes(writer);
    writer.writeAttribute("BarWidth", _barWidth);
    writer.writeAttribute("BarSpacing", _barSpacing);
    writer.writeAttribute("MinValue", _minValue);
    writer.writeAttribute("MaxValue", _maxValue);
}

void ZGraphicBars::readBarValue(XML::Element& element, void* self) {
    static_cast<ZGraphicBars*>(self)->_values.push_back(ZLayoutAttributes::readFloat(element, "Value", 0.0f));
}

// The caller's table sits in the first entry, with the terminator standing in for null. The array
// lives on the stack, so it is valid only while the base call runs.
void ZGraphicBars::readChildren(XML::Element& element, const XML::Binding* table) {
    const XML::Binding own[3] = {
        XML::Binding(table ? table : &XML::Binding::terminator, nullptr),
        XML::Binding("BarValue", &ZGraphicBars::readBarValue, this),
        XML::Binding(),
    };
    ZGraphicResizeBump::readChildren(element, own);
}

void ZGraphicBars::writeChildren(XML::Writer& writer) {
    for (float value : _values) {
        writer.beginStartTag("BarValue");
        writer.writeAttribute("Value", value);
        writer.endEmptyElement();
    }
    ZGraphicResizeBump::writeChildren(writer);
}

// The key does not change with the values, limits or bar sizes, so getImage cannot notice such a
// change by itself; releaseRenderedImage must be called.
void ZGraphicBars::appendImageKey(ZImageKeyBuffer& key) {
    key.append(className());
    key.appendChar(':');
    const std::string address = std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    key.append(address.c_str());
}

bool ZGraphicBars::render(CPImage* target, CPImage* source) {
    // Equal limits would make the scale below divide by zero.
    if (!source || _maxValue == _minValue)
        return false;
    const int w = width();
    const int h = height();
    target->bitmap()->resize(w, h);
    target->bitmap()->fill(0);
    if (target->bitmap()->isEmpty())
        return true;
    // With h = 100 and limits -1 .. 1 the scale is 50 and the zero row 50. A value of 0.5 gives n
    // = 25 and covers rows 25 .. 49; -0.5 covers rows 50 .. 74.
    const double scale = h / (static_cast<double>(_maxValue) - _minValue);
    const double zeroRow = std::trunc(_maxValue * scale);
    // MinValue may be the larger limit; the clamp needs them in order, while the scale turns
    // negative and flips the bars.
    const double low = std::min(_minValue, _maxValue);
    const double high = std::max(_minValue, _maxValue);
    // Added as long long, so that large attribute values do not overflow int. Width 8 and spacing
    // 2 put the bars at x = 0, 10, 20.
    const long long pitch = static_cast<long long>(_barWidth) + _barSpacing;
    long long x = 0;
    for (float v : _values) {
        // Stepping left, no later bar reaches the graphic once one lies wholly left of it.
        if (x >= w || (pitch < 0 && x + _barWidth <= 0))
            break;
        const double value = std::min(std::max(static_cast<double>(finiteOrZero(v)), low), high);
        const double n = std::trunc(value * scale);
        // Below the zero row when negative, else standing on it.
        drawBar(target, source, x, n < 0.0 ? zeroRow : zeroRow - n, std::fabs(n));
        x += pitch;
    }
    return true;
}

void ZGraphicBars::drawBar(CPImage* target, CPImage* source, long long barX, double barY, double rows) {
    // Only the part of the bar inside the target is made: a bar far outside (a narrow value
    // range away from 0 puts the zero row far below the graphic) costs nothing.
    const long long w = target->width();
    const double h = target->height();
    // Rows and columns are counted from the bar's own corner. In a target 25 wide, a bar of width
    // 8 at x = 20 keeps columns 0 .. 4, and one at x = -3 starts with column 3.
    const long long firstColumn = std::max(0LL, -barX);
    const long long endColumn = std::min(static_cast<long long>(_barWidth), w - barX);
    const double firstRow = std::max(0.0, -barY);
    const double endRow = std::min(rows, h - barY);
    // A value of 0 has no rows and ends here. The negated test also returns when a row is NaN.
    if (endColumn <= firstColumn || !(endRow > firstRow))
        return;
    CPImage canvas(static_cast<int>(endColumn - firstColumn), static_cast<int>(endRow - firstRow), 0);
    if (canvas.bitmap()->isEmpty())
        return;
    // The parts laid out for the whole graphic from the bar's corner; beyond kMaxCoordinate no
    // part (source and graphic sides are far smaller) reaches the visible rows.
    const int m = ZLayoutAttributes::kMaxCoordinate;
    if (firstColumn <= m && firstRow <= m) {
        const int dx = static_cast<int>(firstColumn);
        const int dy = static_cast<int>(firstRow);
        // The layout rectangle is shifted by the clipped part, so canvas pixel (0, 0) shows layout
        // pixel (dx, dy).
        ZDrawContext whole(&canvas);
        ZDrawContext parts(whole, ZRect(-dx, -dy, width() - 1 - dx, height() - 1 - dy));
        drawParts(parts, source);
    }
    // Called by its class name so that only the fill style runs; the parts are already drawn.
    ZGraphicBase::render(&canvas, source);
    ZBMCopy copy;
    ZBlitRequest r;
    r.source = &canvas;
    r.mode = &copy;
    // barX + firstColumn equals the larger of barX and 0, and it is below the target width here,
    // so the cast to int keeps its value.
    r.dstX = static_cast<int>(barX + firstColumn);
    r.dstY = static_cast<int>(barY + firstRow);
    r.dstWidth = -1;
    r.dstHeight = -1;
    r.srcX = 0;
    r.srcY = 0;
    r.width = canvas.width();
    r.height = canvas.height();
    ZDrawContext dc(target);
    dc.blit(r);
}
