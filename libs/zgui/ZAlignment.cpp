/*
 * Places an element against the edges of a reference rectangle, and reads and writes the settings
 * as attributes. apply takes the rectangle from the parent or a higher ancestor, applyToRect from
 * its caller; both turn the four offsets into edge positions with nearEdge and farEdge and pass
 * them to placeRect. That works out each axis with placeAxis and changes the element only if its
 * position or size differs. The edge modes and the manual flag are bits of one mode word.
 */
#include "ZAlignment.h"

#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZGUIBase.h"
#include "ZLayoutAttributes.h"

#include <strings.h>

namespace {

struct AlignFlag {
    const char* name;
    int value;
    bool horizontal;
};

// Read in this order, so the last true flag of an axis wins.
const AlignFlag kReadOrder[] = {
    {"AlignLeft", ZAlignment::kAlignLeft, true},        {"AlignRight", ZAlignment::kAlignRight, true},
    {"AlignTop", ZAlignment::kAlignTop, false},         {"AlignBottom", ZAlignment::kAlignBottom, false},
    {"AlignHCenter", ZAlignment::kAlignHCenter, true},  {"AlignHJustify", ZAlignment::kAlignHJustify, true},
    {"AlignVCenter", ZAlignment::kAlignVCenter, false}, {"AlignVJustify", ZAlignment::kAlignVJustify, false},
};

const AlignFlag kWriteOrder[] = {
    {"AlignLeft", ZAlignment::kAlignLeft, true},          {"AlignRight", ZAlignment::kAlignRight, true},
    {"AlignTop", ZAlignment::kAlignTop, false},           {"AlignBottom", ZAlignment::kAlignBottom, false},
    {"AlignHJustify", ZAlignment::kAlignHJustify, true},  {"AlignHCenter", ZAlignment::kAlignHCenter, true},
    {"AlignVJustify", ZAlignment::kAlignVJustify, false}, {"AlignVCenter", ZAlignment::kAlignVCenter, false},
};

struct EdgeName {
    const char* name;
    int shift;
};

const EdgeName kEdgeReadOrder[] = {{"LeftMode", ZAlignment::kLeftModeShift},
                                   {"TopMode", ZAlignment::kTopModeShift},
                                   {"RightMode", ZAlignment::kRightModeShift},
                                   {"BottomMode", ZAlignment::kBottomModeShift}};

const EdgeName kEdgeWriteOrder[] = {{"LeftMode", ZAlignment::kLeftModeShift},
                                    {"RightMode", ZAlignment::kRightModeShift},
                                    {"TopMode", ZAlignment::kTopModeShift},
                                    {"BottomMode", ZAlignment::kBottomModeShift}};

} // namespace

void ZAlignment::setOffsets(float left, float top, float right, float bottom) {
    _leftOffset = left;
    _topOffset = top;
    _rightOffset = right;
    _bottomOffset = bottom;
}

void ZAlignment::setEdgeMode(int shift, int edgeMode) {
    // The field is cleared first, since OR alone would mix the old mode with the new. Masking
    // edgeMode keeps its extra bits out of the neighbouring fields.
    _mode = (_mode & ~(kEdgeModeMask << shift)) | ((edgeMode & kEdgeModeMask) << shift);
}

// While this is set, apply leaves the element alone and returns false; applyToRect does not look
// at it.
void ZAlignment::setManualPlacement(bool manual) {
    _mode = manual ? (_mode | kManualPlacement) : (_mode & ~kManualPlacement);
}

void ZAlignment::readAttributes(XML::Element& element) {
    // An absent offset is reset: an alignment element replaces the offsets of an included one.
    _leftOffset = ZLayoutAttributes::readFloat(element, "LeftOffset", 0.0f);
    _rightOffset = ZLayoutAttributes::readFloat(element, "RightOffset", 0.0f);
    _topOffset = ZLayoutAttributes::readFloat(element, "TopOffset", 0.0f);
    _bottomOffset = ZLayoutAttributes::readFloat(element, "BottomOffset", 0.0f);
    for (const AlignFlag& flag : kReadOrder) {
        // A missing or false flag is skipped and clears nothing, so an axis without a true flag
        // keeps its alignment. With AlignLeft and AlignHCenter both true, the centre wins.
        if (!ZLayoutAttributes::readBool(element, flag.name, false))
            continue;
        if (flag.horizontal)
            setHorizontal(flag.value);
        else
            setVertical(flag.value);
    }
    // Unlike an offset, a missing level keeps its current value.
    _parentLevel = ZLayoutAttributes::readInt(element, "ParentLevel", _parentLevel);
    for (const EdgeName& edge : kEdgeReadOrder) {
        const char* text = element.getString(edge.name, nullptr);
        // Case is ignored, and anything but "relative", a missing attribute included, makes the
        // edge absolute.
        setEdgeMode(edge.shift, text && strcasecmp(text, "relative") == 0 ? kRelative : kAbsolute);
    }
}

bool ZAlignment::shouldWrite() {
    return _mode != 0 || _leftOffset != 0.0f || _topOffset != 0.0f || _rightOffset != 0.0f ||
           _bottomOffset != 0.0f;
}

void ZAlignment::writeAttributes(XML::Writer& writer) {
    writer.writeAttribute("LeftOffset", _leftOffset, 0.0f);
    writer.writeAttribute("TopOffset", _topOffset, 0.0f);
    writer.writeAttribute("RightOffset", _rightOffset, 0.0f);
    writer.writeAttribute("BottomOffset", _bottomOffset, 0.0f);
    for (const AlignFlag& flag : kWriteOrder)
        if ((flag.horizontal ? horizontal() : vertical()) == flag.value)
            writer.writeAttribute(flag.name, true);
    writer.writeAttribute("ParentLevel", _parentLevel, 0);
    // Absolute edges are left out, because reading turns a missing edge mode into absolute.
    for (const EdgeName& edge : kEdgeWriteOrder)
        if (edgeMode(edge.shift) == kRelative)
            writer.writeAttribute(edge.name, "Relative");
}

// The offset counts from the start of the extent. In an extent of 200, 10 absolute gives 10, while
// 25 relative means 25 percent and gives 50.
int ZAlignment::nearEdge(int shift, float offset, int extent) const {
    switch (edgeMode(shift)) {
    case kAbsolute:
        return ZLayoutAttributes::truncate(offset);
    case kRelative:
        return ZLayoutAttributes::truncate(static_cast<double>(offset) * extent * 0.01);
    default:
        return 0;
    }
}

// The offset counts inwards from the far end: in an extent of 200, 10 absolute gives 190 and 25
// relative gives 150.
int ZAlignment::farEdge(int shift, float offset, int extent) const {
    switch (edgeMode(shift)) {
    case kAbsolute:
        return ZLayoutAttributes::truncate(extent - static_cast<double>(offset));
    case kRelative:
        // The percentage is made whole by the same call as in nearEdge before it is subtracted, so
        // equal percentages leave equal margins on both sides.
        return ZLayoutAttributes::truncate(extent -
                                           ZLayoutAttributes::truncate(static_cast<double>(offset) * extent * 0.01));
    default:
        return 0;
    }
}

bool ZAlignment::apply(ZGUIBase* element, ZGUIBase* parent, bool invalidate) const {
    if ((_mode & kManualPlacement) || !element || !parent)
        return false;
    // The reference lies ParentLevel levels above the parent; the positions passed over convert
    // its coordinates into the parent's.
    ZGUIBase* reference = parent;
    long long sx = 0;
    long long sy = 0;
    for (int level = 0; level < _parentLevel; ++level) {
        sx += reference->x();
        sy += reference->y();
        reference = reference->parent();
        // There are fewer ancestors than ParentLevel asks for, so the element stays as it is.
        if (!reference)
            return false;
    }
    const int w = reference->width();
    const int h = reference->height();
    // With ParentLevel 1 and a parent at x = 30 in a reference 200 wide, an absolute left offset
    // of 10 becomes 10 - 30 = -20 and a right one of 10 becomes 190 - 30 = 160.
    const int left = ZLayoutAttributes::truncate(nearEdge(kLeftModeShift, _leftOffset, w) - static_cast<double>(sx));
    const int top = ZLayoutAttributes::truncate(nearEdge(kTopModeShift, _topOffset, h) - static_cast<double>(sy));
    const int right = ZLayoutAttributes::truncate(farEdge(kRightModeShift, _rightOffset, w) - static_cast<double>(sx));
    const int bottom =
        ZLayoutAttributes::truncate(farEdge(kBottomModeShift, _bottomOffset, h) - static_cast<double>(sy));
    return placeRect(element, left, top, right, bottom, invalidate);
}

// Edges are worked out within the rectangle and its origin is added back: for left 100 and right
// 300, absolute offsets of 10 give 110 and 290. ParentLevel plays no part.
bool ZAlignment::applyToRect(ZGUIBase* element, const ZRect& r, bool invalidate) const {
    if (!element)
        return false;
    const int w = ZLayoutAttributes::truncate(static_cast<double>(r.right) - r.left);
    const int h = ZLayoutAttributes::truncate(static_cast<double>(r.bottom) - r.top);
    const int left = ZLayoutAttributes::truncate(static_cast<double>(r.left) + nearEdge(kLeftModeShift, _leftOffset, w));
    const int top = ZLayoutAttributes::truncate(static_cast<double>(r.top) + nearEdge(kTopModeShift, _topOffset, h));
    const int right = ZLayoutAttributes::truncate(static_cast<double>(r.left) + farEdge(kRightModeShift, _rightOffset, w));
    const int bottom =
        ZLayoutAttributes::truncate(static_cast<double>(r.top) + farEdge(kBottomModeShift, _bottomOffset, h));
    return placeRect(element, left, top, right, bottom, invalidate);
}

namespace {

// One axis: the new position and extent from the mode and the two edges (64-bit arithmetic,
// results limited like every layout number).
void placeAxis(int axisMode, int nearMode, int centreMode, int farMode, int justifyMode, long long lo,
               long long hi, int& position, int& extent) {
    // With edges 10 and 190 and an extent of 50, the near mode gives position 10, far 140, centre
    // 75, and justify position 10 with extent 180. A mode that matches none keeps the position.
    long long p = position;
    long long e = extent;
    if (axisMode == nearMode) {
        p = lo;
    } else if (axisMode == farMode) {
        p = hi - e;
    } else if (axisMode == centreMode) {
        // Centred between the two edges and not in the whole reference, so unequal offsets shift
        // the element.
        p = (lo + hi - e) / 2;
    } else if (axisMode == justifyMode) {
        p = lo;
        e = hi - lo;
    }
    // Under justify, offsets that make the edges cross give a negative extent; it becomes 0, with
    // the position at the near edge.
    if (e < 0)
        e = 0;
    position = ZLayoutAttributes::truncate(static_cast<double>(p));
    extent = ZLayoutAttributes::truncate(static_cast<double>(e));
}

} // namespace

bool ZAlignment::placeRect(ZGUIBase* element, int left, int top, int right, int bottom, bool invalidate) const {
    int x = element->x();
    int y = element->y();
    int w = element->width();
    int h = element->height();
    placeAxis(horizontal(), kAlignLeft, kAlignHCenter, kAlignRight, kAlignHJustify, left, right, x, w);
    placeAxis(vertical(), kAlignTop, kAlignVCenter, kAlignBottom, kAlignVJustify, top, bottom, y, h);
    // Both are decided before the setters run, because those change what the element reports.
    const bool moved = x != element->x() || y != element->y();
    const bool resized = w != element->width() || h != element->height();
    // A false result can therefore mean that the element was already in place.
    if (!moved && !resized)
        return false;
    // Called with the old geometry here and with the new one below, so that both the place left
    // and the place taken are covered.
    if (invalidate)
        element->invalidateAll();
    if (moved)
        element->setPosition(ZPoint(x, y));
    if (resized)
        element->setSize(ZSize(w, h));
    if (invalidate)
        element->invalidateAll();
    return true;
}
