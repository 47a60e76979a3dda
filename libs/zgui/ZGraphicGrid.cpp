/*
 * Draws evenly spaced or logarithmic grid lines into a cleared bitmap and hands it to the base's
 * render. Values are first scaled to pixels; forEachGridLine then chooses the spacing and
 * positions of linear lines, while the logarithmic horizontal axis walks through its decades
 * itself. The attributes and child elements fill the same fields as the setters, and render reads
 * them afresh on each call.
 */
#include "ZGraphicGrid.h"

#include "CPImage.h"
#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

const uint32_t kWhite = 0xFFFFFFFFu;

// Keeps nan and infinity from the setters out of the scaling; a grid size that becomes 0 draws no
// lines on its axis.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// A missing attribute or any other text counts as linear.
bool isLog(const XML::Element& element, const char* name) {
    const char* mode = element.getString(name, nullptr);
    return mode && strcasecmp(mode, "log") == 0;
}

// Calls draw(p) for the lines p0 + k x step (k any integer) with 0 <= p <= extent, where step is
// the first multiple of unit (pixels per grid unit) of at least 2 pixels. The first line is
// computed from the origin, so an origin far outside costs nothing; a unit that is not positive,
// not finite or so small that more than kMaxCoordinate multiples make 2 pixels draws nothing.
template <class F> void forEachGridLine(double p0, double unit, int extent, F draw) {
    if (!std::isfinite(p0) || !std::isfinite(unit) || !(unit > 0.0) || extent < 0)
        return;
    // A unit of 0.75 pixels needs ceil(2.67) = 3 multiples, a step of 2.25; a unit of 2 or more
    // keeps multiple 1.
    double multiple = std::max(1.0, std::ceil(2.0 / unit));
    // Also stops an infinite multiple, which a tiny unit produces when 2 / unit overflows.
    if (!(multiple <= ZLayoutAttributes::kMaxCoordinate))
        return;
    // The quotient may round either way: the first multiple reaching 2 pixels.
    if (multiple > 1.0 && (multiple - 1.0) * unit >= 2.0)
        multiple -= 1.0;
    else if (multiple * unit < 2.0)
        multiple += 1.0;
    const double step = multiple * unit;
    // fmod keeps the sign of p0, so a negative remainder is moved up by one step: p0 -7.5 with
    // step 2.25 leaves -0.75 and the first line is at 1.5.
    double first = std::fmod(p0, step); // exact
    if (first < 0.0)
        first += step;
    // step >= 2: at most extent / 2 + 1 lines.
    for (double p = first; p <= extent; p += step)
        draw(p);
}

} // namespace

ZGraphicGrid::ZGraphicGrid(ZGraphicBase* parent, const char* name) : ZGraphicLineBase(parent, name) {
    std::string unique = "#Grid";
    CPImageCache::makeUniqueName(unique);
    setImage(unique);
}

void ZGraphicGrid::setRanges(float left, float top, float right, float bottom) {
    _left = finiteOrZero(left);
    _top = finiteOrZero(top);
    _right = finiteOrZero(right);
    _bottom = finiteOrZero(bottom);
}

void ZGraphicGrid::setOrigin(float x, float y) {
    _originX = finiteOrZero(x);
    _originY = finiteOrZero(y);
}

void ZGraphicGrid::setGridSize(float width, float height) {
    _gridWidth = finiteOrZero(width);
    _gridHeight = finiteOrZero(height);
}

void ZGraphicGrid::readAttributes(XML::Element& element) {
    ZGraphicLineBase::readAttributes(element);
    // The modes start from 0, so reading an element without them switches a logarithmic axis back
    // to linear; Antialised instead passes its current value as the default.
    _axisModes = 0;
    if (isLog(element, "HorizontalMode"))
        _axisModes |= kHorizontalLog;
    if (isLog(element, "VerticalMode"))
        _axisModes |= kVerticalLog;
    _antialised = ZLayoutAttributes::readBool(element, "Antialised", _antialised);
}

void ZGraphicGrid::writeAttributes(XML::Writer& writer) {
    ZGraphicLineBase::writeAttributes(writer);
    // A linear axis is left out, which readAttributes takes as linear again.
    if (_axisModes & kHorizontalLog)
        writer.writeAttribute("HorizontalMode", "Log");
    if (_axisModes & kVerticalLog)
        writer.writeAttribute("VerticalMode", "Log");
    writer.writeAttribute("Antialised", _antialised, false);
}

// The three static readers are called through the bindings of readChildren, which supply the grid
// as self.
void ZGraphicGrid::readRanges(XML::Element& element, void* self) {
    auto* grid = static_cast<ZGraphicGrid*>(self);
    ZLayoutAttributes::readFloatRect(element, grid->_left, grid->_top, grid->_right, grid->_bottom);
}

void ZGraphicGrid::readOrigin(XML::Element& element, void* self) {
    auto* grid = static_cast<ZGraphicGrid*>(self);
    ZLayoutAttributes::readFloatPair(element, "x", "y", grid->_originX, grid->_originY);
}

void ZGraphicGrid::readGridSize(XML::Element& element, void* self) {
    auto* grid = static_cast<ZGraphicGrid*>(self);
    ZLayoutAttributes::readFloatPair(element, "width", "height", grid->_gridWidth, grid->_gridHeight);
}

// Adds this class's elements to those of a derived class: the first entry refers to the caller's
// table, or to the terminator when there is none, and the empty entry ends the list. The table
// lives on the stack, so it is valid only during the base call.
void ZGraphicGrid::readChildren(XML::Element& element, const XML::Binding* table) {
    const XML::Binding own[5] = {
        XML::Binding(table ? table : &XML::Binding::terminator, nullptr),
        XML::Binding("Ranges", &ZGraphicGrid::readRanges, this),
        XML::Binding("Origin", &ZGraphicGrid::readOrigin, this),
        XML::Binding("GridSize", &ZGraphicGrid::readGridSize, this),
        XML::Binding(),
    };
    ZGraphicLineBase::readChildren(element, own);
}

void ZGraphicGrid::writeChildren(XML::Writer& writer) {
    ZGraphicLineBase::writeChildren(writer);
    ZLayoutAttributes::writeFloatRect(writer, "Ranges", _left, _top, _right, _bottom);
    // An origin of 0, 0 is the field default and need not be written.
    if (_originX != 0.0f || _originY != 0.0f)
        ZLayoutAttributes::writeFloatPair(writer, "Origin", "x", "y", _originX, _originY);
    ZLayoutAttributes::writeFloatPair(writer, "GridSize", "width", "height", _gridWidth, _gridHeight);
}

bool ZGraphicGrid::render(CPImage* target, CPImage* source) {
    const double rangeX = static_cast<double>(_right) - _left;
    const double rangeY = static_cast<double>(_top) - _bottom;
    // One positive range is enough to go on, because each drawing method checks its own axis
    // again.
    if (!(rangeX > 0.0) && !(rangeY > 0.0))
        return false;
    target->bitmap()->resize(width(), height());
    target->bitmap()->fill(0);
    // The drawing methods write to the pixels directly, so they must not run on an empty bitmap.
    if (!target->bitmap()->isEmpty()) {
        drawHorizontalLines(target);
        drawVerticalLines(target);
    }
    return ZGraphicLineBase::render(target, source);
}

void ZGraphicGrid::drawHorizontalLines(CPImage* target) const {
    const double rangeY = static_cast<double>(_top) - _bottom;
    if (!(rangeY > 0.0) || !(_gridHeight > 0.0f))
        return;
    // With top at 0 or below, the mode has no effect and the lines are linear.
    if ((_axisModes & kVerticalLog) && _top > 0.0f)
        return;
    const int h = target->height();
    const int wm = target->width() - 1;
    // h rows have h - 1 steps between them: a range of 48 over 97 rows is 2 pixels per unit, so a
    // grid height of 6 gives a line every 12 rows.
    const double scaleY = (h - 1) / rangeY;
    // Rows count from the top edge.
    const double y0 = (static_cast<double>(_originY) - _bottom) * scaleY;
    // The extent h lets a line fall one row past the bitmap; fillSpan and plotPoint clip it.
    // Antialiased lines keep their fractional position and spread over two rows, the others are
    // cut to a whole row.
    forEachGridLine(y0, _gridHeight * scaleY, h, [&](double y) {
        if (_antialised)
            drawLine(&kWhite, target, 0.0f, static_cast<float>(y), static_cast<float>(wm), static_cast<float>(y));
        else
            fillSpan(&kWhite, target, static_cast<int>(y), 0, wm);
    });
}

void ZGraphicGrid::drawVerticalLine(CPImage* target, double x, bool rounded) const {
    const int hm = target->height() - 1;
    if (_antialised) {
        drawLine(&kWhite, target, static_cast<float>(x), 0.0f, static_cast<float>(x), static_cast<float>(hm));
        return;
    }
    const int w = target->width();
    // x 10.7 goes to column 11 when rounded and to column 10 otherwise.
    const double column = std::trunc(rounded ? x + 0.5 : x);
    // Tested as a double, before the conversion to int, so that nan and huge values are dropped.
    if (!(column >= 0.0 && column < w))
        return;
    // Adding w moves the pointer down one row in the same column.
    uint32_t* pixel = target->bitmap()->writablePixels() + static_cast<int>(column);
    for (int y = 0; y <= hm; ++y, pixel += w)
        *pixel = kWhite;
}

void ZGraphicGrid::drawVerticalLines(CPImage* target) const {
    const int w = target->width();
    const double rangeX = static_cast<double>(_right) - _left;
    // A single column leaves wm at 0 and therefore no scale.
    if (!(rangeX > 0.0) || !(_gridWidth > 0.0f) || w <= 1)
        return;
    const int wm = w - 1;
    // The logarithm needs a positive left end; otherwise the axis is drawn as linear even in this
    // mode.
    if ((_axisModes & kHorizontalLog) && _left > 0.0f) {
        const double left = _left;
        // From 20 to 20000 are 3 decades, so 301 columns give 100 pixels per decade.
        const double pixelsPerDecade = wm / std::log10(static_cast<double>(_right) / left);
        // An infinite right end makes the quotient 0 and stops here, as the loop below would have
        // no useful limit.
        if (!std::isfinite(pixelsPerDecade) || !(pixelsPerDecade > 0.0))
            return;
        // Lines at 1 .. 9 times each decade from left up to right: value = multiple x step,
        // counted in whole multiples so that each decade starts exactly at its power of ten.
        double step = std::pow(10.0, std::trunc(std::log10(left)));
        int multiple = 1;
        // Left 20 gives step 10 and stops at multiple 2, so the first line is at 20. Left 95 runs
        // on to 10, which the loop below turns into 1 x 100.
        while (multiple * step < left && multiple < 10)
            ++multiple;
        for (;;) {
            if (multiple >= 10) {
                multiple = 1;
                step *= 10.0;
            }
            const double value = multiple * step;
            // Ends at right; an overflowing step ends too (at most 9 lines a decade).
            if (!(value < _right))
                break;
            // Positions are relative to left: with 100 pixels per decade from 20, the value 30
            // lies at 17.6 and is drawn in column 18.
            drawVerticalLine(target, std::log10(value / left) * pixelsPerDecade, true);
            ++multiple;
        }
        return;
    }
    const double scaleX = wm / rangeX;
    const double x0 = (static_cast<double>(_originX) - _left) * scaleX;
    // With 10 pixels per value, a grid width of 2 and x0 at 50, the step is 20 and the lines start
    // at 10.
    forEachGridLine(x0, _gridWidth * scaleX, w, [&](double x) { drawVerticalLine(target, x, false); });
}
