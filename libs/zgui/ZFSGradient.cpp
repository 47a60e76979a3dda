/*
 * Colours an image along a straight gradient through a list of nodes. The list stays sorted by
 * position, with its first node at 0 and its last at 1, and both addNode and colourAt rely on
 * that. fill projects each pixel onto the rotation direction, asks colourAt for the colour there
 * and scales it by the pixel's brightness. Layout reading passes each Node element through
 * addNode, so the order holds whatever order the document uses.
 */
#include "ZFSGradient.h"

#include "CPAssert.h"
#include "CPImage.h"
#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

#include <cmath>

// Opaque green to opaque red. These two end nodes are never removed; addNode only recolours them.
ZFSGradient::ZFSGradient() : _nodes{{0.0f, 0xFF00FF00u}, {1.0f, 0xFFFF0000u}} {}

void ZFSGradient::appendKey(ZImageKeyBuffer& key) const {
    ZFillStyle::appendKey(key);
    key.appendChar(':');
    key.appendDouble(_rotation);
    // Every node takes part, so moving or recolouring one changes the key.
    for (const ZGradientNode& node : _nodes) {
        key.append(" (");
        key.appendDouble(node.position);
        key.appendChar(',');
        key.appendUnsigned(node.colour);
        key.appendChar(')');
    }
}

void ZFSGradient::addNode(float position, uint32_t colour) {
    // Written as a negated range test so that NaN is dropped as well.
    if (!(position >= 0.0f && position <= 1.0f))
        return;
    if (position == 0.0f) {
        _nodes.front().colour = colour;
        return;
    }
    if (position == 1.0f) {
        _nodes.back().colour = colour;
        return;
    }
    for (std::size_t i = 1; i < _nodes.size(); ++i) {
        // The last node is at 1 and position is below 1 here, so a place is always found. With
        // nodes at 0, 0.5 and 1, a node at 0.25 goes in at index 1. Of two inner nodes at one
        // position the first stays, whereas at the ends the later colour wins.
        if (_nodes[i].position > position) {
            if (_nodes[i - 1].position == position)
                return;
            _nodes.insert(_nodes.begin() + static_cast<std::ptrdiff_t>(i), ZGradientNode{position, colour});
            return;
        }
    }
}

uint32_t ZFSGradient::colourAt(double t) const {
    if (t <= 0.0)
        return _nodes.front().colour;
    if (t >= 1.0)
        return _nodes.back().colour;
    // Finds the last node strictly before t, never the final one, so i + 1 exists. Then p0 < t <=
    // p1, and the division below cannot be by zero.
    std::size_t i = 0;
    for (std::size_t k = 0; k + 1 < _nodes.size(); ++k)
        if (_nodes[k].position < t)
            i = k;
    const double p0 = _nodes[i].position;
    const double p1 = _nodes[i + 1].position;
    CP_ASSERT(p0 >= 0.0 && p0 <= 1.0 && p1 >= 0.0 && p1 <= 1.0, "position>=0.0 && position<=1.0", "ZFillStyle");
    // 16.16 weights that add up to 65536. For t = 0.25 between green and red, f is 16384 and g is
    // 49152, which gives red 64 and green 191.
    const long long f = ZLayoutAttributes::truncateInt32((t - p0) * 65536.0 / (p1 - p0) + 0.5);
    const long long g = 65536 - f;
    const uint32_t c0 = _nodes[i].colour;
    const uint32_t c1 = _nodes[i + 1].colour;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const long long a = (c0 >> shift) & 0xFF;
        const long long b = (c1 >> shift) & 0xFF;
        out |= static_cast<uint32_t>(clampChannel((a * g + b * f + 32768) >> 16)) << shift;
    }
    return out;
}

void ZFSGradient::fill(CPImage* target) {
    if (!target || target->bitmap()->isEmpty() || _nodes.size() < 2)
        return;
    const int w = target->width();
    const int h = target->height();
    const long long s = ZLayoutAttributes::truncateInt32(static_cast<double>(_sourceIntensity) * 256);
    // Scales of 256 rather than 255: at full brightness and SourceIntensity 1, m becomes 65536,
    // and the shift by 16 returns the gradient colour exactly.
    const long long off = ZLayoutAttributes::truncateInt32(256 - static_cast<double>(_destIntensity) * 256);
    const double c = std::cos(static_cast<double>(_rotation));
    const double sn = std::sin(static_cast<double>(_rotation));
    // The length of the image's projection onto the direction, measured between the outermost
    // pixel centres. Dividing by it makes the parameter run from 0 at one corner to 1 at the
    // opposite one.
    const double span = (h - 1) * std::fabs(sn) + (w - 1) * std::fabs(c);
    // Over a span of no pixels (one pixel along the direction) every pixel takes the start.
    auto parameter = [&](int x, int y) {
        if (!(span > 0.0))
            return 0.0;
        // A negative cosine measures from the right edge, so the start colour moves there. With w
        // = 101, x = 25 gives 0.25 at 0 degrees and 0.75 at 180.
        const double ux = c >= 0 ? x * c : (x - (w - 1)) * c;
        const double uy = sn >= 0 ? y * sn : (y - (h - 1)) * sn;
        return (ux + uy) / span;
    };
    // For a vertical or horizontal direction the colour depends on one coordinate only, so it is
    // computed once per row or once per column instead of for every pixel.
    const bool byRow = std::fabs(c) < 0.0001;
    const bool byColumn = !byRow && std::fabs(sn) < 0.0001;
    std::vector<uint32_t> columns;
    if (byColumn) {
        columns.resize(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x)
            columns[static_cast<std::size_t>(x)] = colourAt(parameter(x, 0));
    }
    uint32_t* p = target->bitmap()->writablePixels();
    for (int y = 0; y < h; ++y) {
        const uint32_t rowColour = byRow ? colourAt(parameter(0, y)) : 0;
        for (int x = 0; x < w; ++x, ++p) {
            const uint32_t k = byRow ? rowColour : (byColumn ? columns[static_cast<std::size_t>(x)] : colourAt(parameter(x, y)));
            const uint32_t src = *p;
            long long m = luminance(src) + off;
            if (m > 256)
                m = 256;
            m *= s;
            // Alpha is the product of both alphas and ignores the intensities.
            const uint32_t a = static_cast<uint32_t>(clampChannel(static_cast<long long>(k >> 24) * (src >> 24) / 255));
            const uint32_t r = static_cast<uint32_t>(clampChannel((static_cast<long long>((k >> 16) & 0xFF) * m) >> 16));
            const uint32_t g = static_cast<uint32_t>(clampChannel((static_cast<long long>((k >> 8) & 0xFF) * m) >> 16));
            const uint32_t b = static_cast<uint32_t>(clampChannel((static_cast<long long>(k & 0xFF) * m) >> 16));
            *p = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

void ZFSGradient::readAttributes(XML::Element& element) {
    ZFillStyle::readAttributes(element);
    // The layout holds degrees, the field radians: 90 becomes about 1.5708. An absent attribute
    // resets the rotation to 0.
    _rotation = static_cast<float>(ZLayoutAttributes::readFloat(element, "Rotation", 0.0f) * 0.017453292519943295);
}

void ZFSGradient::readNode(XML::Element& element, void* self) {
    // Without a Position the node counts as 0 and recolours the start.
    const float position = ZLayoutAttributes::readFloat(element, "Position", 0.0f);
    const uint32_t r = static_cast<uint32_t>(ZLayoutAttributes::readChannel(element, "R", 0));
    const uint32_t g = static_cast<uint32_t>(ZLayoutAttributes::readChannel(element, "G", 0));
    const uint32_t b = static_cast<uint32_t>(ZLayoutAttributes::readChannel(element, "B", 0));
    const uint32_t a = static_cast<uint32_t>(ZLayoutAttributes::readChannel(element, "A", 255));
    static_cast<ZFSGradient*>(self)->addNode(position, (a << 24) | (r << 16) | (g << 8) | b);
}

void ZFSGradient::readChildren(XML::Element& element, const XML::Binding* table) {
    // Links the table passed in ahead of this class's own entry, so a derived class's elements are
    // still recognised; the empty binding ends the list. The table lives on the stack and is valid
    // only during the call below. Existing nodes are not cleared first.
    const XML::Binding own[3] = {
        XML::Binding(table ? table : &XML::Binding::terminator, nullptr),
        XML::Binding("Node", &ZFSGradient::readNode, this),
        XML::Binding(),
    };
    ZFillStyle::readChildren(element, own);
}

void ZFSGradient::writeAttributes(XML::Writer& writer) {
    ZFillStyle::writeAttributes(writer);
    writer.writeAttribute("Rotation", static_cast<float>(_rotation * 180 * 0.3183098861837907), 0.0f);
}

void ZFSGradient::writeChildren(XML::Writer& writer) {
    // The end nodes are written too; read into a new gradient, they recolour its default ends.
    for (const ZGradientNode& node : _nodes) {
        writer.beginStartTag("Node");
        writer.writeAttribute("Position", node.position);
        writer.writeAttribute("R", static_cast<int>((node.colour >> 16) & 0xFF));
        writer.writeAttribute("G", static_cast<int>((node.colour >> 8) & 0xFF));
        writer.writeAttribute("B", static_cast<int>(node.colour & 0xFF));
        writer.writeAttribute("A", static_cast<int>(node.colour >> 24));
        writer.endEmptyElement();
    }
}
