/*
 * Keeps a four-segment envelope and its picture in step: a poly-line with a handle at the end of
 * each segment. layoutEnvelope derives the picture from the segments and runs after construction,
 * loading, resizing and dragging. A drag goes the other way: mouseDown holds the graphic it hit,
 * mouseMove turns the pointer position into a new segment, lays out again and emits signals, and
 * mouseUp lets go. While a layout is being read, missing graphics are not created, so the drawing
 * code must cope with a null line or node.
 */
#include "ZCtrlADSR.h"

#include "CPAssert.h"
#include "ZFSColor.h"
#include "ZGraphicPolyLine.h"
#include "ZGraphicResizeBump.h"

namespace {

constexpr float kLineInset = 5.0f;
constexpr uint32_t kLineColour = 0xFF000000u;
constexpr int kNodeSide = 5;

struct NodeLook {
    const char* name;
    uint32_t colour;
};

// In child order: where nodes overlap, the later one is hit.
const NodeLook kNodes[] = {
    {"AttackNode", 0xFFFFFF00u},
    {"DecayNode", 0xFF00FF00u},
    {"SustainNode", 0xFF00FF00u},
    {"ReleaseNode", 0xFF0000FFu},
};

ZFSColor opaqueFill(uint32_t colour) {
    ZFSColor fill(colour);
    fill.setSourceIntensity(1.0f);
    fill.setDestIntensity(1.0f);
    return fill;
}

// The graphic's rectangle in its owner control's coordinates.
ZRect ownerRect(const ZGraphicBase* g) {
    ZPoint origin;
    g->toOwnerCoordinates(origin);
    return ZRect(origin.x, origin.y, origin.x + g->width() - 1, origin.y + g->height() - 1);
}

int clampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

// Inside a layout load this does nothing yet, as the line may not be created; loaded() repeats it.
ZCtrlADSR::ZCtrlADSR(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {
    layoutEnvelope();
}

ZCtrlADSR::ZCtrlADSR(const ZCtrlADSR& other)
    : ZCtrlBase(other), _attack(other._attack), _decay(other._decay), _sustain(other._sustain),
      _release(other._release), _loaded(other._loaded) {
    // The copy constructor of ZCtrlBase does not copy the tool tip, so its text is taken over
    // here. The graphics are already copied, and layoutEnvelope finds them by name.
    _toolTip.setText(other._toolTip.text());
    layoutEnvelope();
}

ZCtrlADSR::~ZCtrlADSR() {
    dropDragNode();
}

bool ZCtrlADSR::mayCreateGraphics() const {
    return _loaded || ZGUIObject::loadDepth() == 0;
}

void ZCtrlADSR::loaded() {
    ZCtrlBase::loaded();
    // Must be set before the layout: mayCreateGraphics tests it, and an enclosing load may still
    // be running.
    _loaded = true;
    layoutEnvelope();
}

void ZCtrlADSR::finishLoad() {
    ZCtrlBase::finishLoad();
    layoutEnvelope();
}

void ZCtrlADSR::setSize(const ZSize& s) {
    ZCtrlBase::setSize(s);
    layoutEnvelope();
}

// Gives back the reference taken in mouseDown. The member is cleared before the release, so
// nothing run by the release can reach the node through it.
void ZCtrlADSR::dropDragNode() {
    ZGraphicBase* node = _dragNode;
    _dragNode = nullptr;
    if (node) {
        CP_ASSERT(node->refCount() > 0, "_ref>0", "ZGraphicBase");
        node->release();
    }
}

ZGraphicPolyLine* ZCtrlADSR::lineGraphic() {
    // The class name in the search is what makes the cast valid; a "Line" of another class is not
    // accepted.
    if (ZGraphicBase* g = _graphics.findChild("Line", "ZGraphicPolyLine"))
        return static_cast<ZGraphicPolyLine*>(g);
    if (!mayCreateGraphics())
        return nullptr;
    auto* line = new ZGraphicPolyLine(&_graphics, "Line");
    line->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    // The inset leaves room for the handles, which reach 2 pixels beyond the point they mark.
    line->alignment().setOffsets(kLineInset, kLineInset, kLineInset, kLineInset);
    line->setFillStyle(opaqueFill(kLineColour));
    // Gives the new line its extent at once, since layoutEnvelope reads its width and height next.
    _graphics.realignSubtree();
    return line;
}

// Handles that a layout supplied are kept with their own look; only absent names are filled in.
// Running after lineGraphic puts new handles behind the line in child order, and therefore over
// it.
void ZCtrlADSR::createMissingNodes() {
    for (const NodeLook& look : kNodes) {
        if (_graphics.findChildByName(look.name))
            continue;
        auto* node = new ZGraphicResizeBump(&_graphics, look.name);
        node->setImage("#SolidRect");
        node->setSize(ZSize(kNodeSide, kNodeSide));
        node->setFillStyle(opaqueFill(look.colour));
    }
}

void ZCtrlADSR::layoutEnvelope() {
    ZGraphicPolyLine* line = lineGraphic();
    if (!line)
        return;
    const ZRect area = ownerRect(line);
    if (mayCreateGraphics())
        createMissingNodes();

    // Segments store durations, so the points are running sums: the defaults 0.3, 0.2, 0.3 and 0.2
    // stand at 0.3, 0.5, 0.8 and 1.0.
    const double ax = _attack.x;
    const double dx = ax + static_cast<double>(_decay.x);
    const double sx = dx + static_cast<double>(_sustain.x);
    const double rx = sx + static_cast<double>(_release.x);
    line->clearPoints();
    line->addPoint(0.0f, 0.0f);
    line->addPoint(static_cast<float>(ax), _attack.y);
    line->addPoint(static_cast<float>(dx), _decay.y);
    line->addPoint(static_cast<float>(sx), _sustain.y);
    line->addPoint(static_cast<float>(rx), _release.y);

    // The nodes stand on the sums in double, not on the points rounded to float.
    const double xs[] = {ax, dx, sx, rx};
    const float ys[] = {_attack.y, _decay.y, _sustain.y, _release.y};
    const double w = line->width();
    const double h = line->height();
    ZGraphicBase* const nodes[] = {attackNode(), decayNode(), sustainNode(), releaseNode()};
    for (std::size_t i = 0; i < 4; ++i) {
        ZGraphicBase* node = nodes[i];
        if (!node)
            continue;
        // Truncated toward zero, as the integer conversion does.
        const int cx = static_cast<int>(area.left + w * xs[i]);
        // Levels count upwards but pixels downwards, hence the subtraction. In a 200 by 100 line
        // at (5, 5) the attack point (0.3, 1.0) falls on (65, 5), and a handle of side 5 is placed
        // at (63, 3).
        const int cy = static_cast<int>(area.top + h - h * static_cast<double>(ys[i]));
        node->setPosition(ZPoint(cx - node->width() / 2, cy - node->height() / 2));
        // Image graphics are hit where their rendered image is opaque: kept rendered, a node
        // can be grabbed before the control was first painted.
        node->getImage();
    }
    // Discards the image drawn from the previous points.
    line->releaseRenderedImage();
}

void ZCtrlADSR::mouseDown(ZMouseEvent& e) {
    ZCtrlBase::mouseDown(e);
    if (ZGraphicBase* hit = _graphics.hitSelf(ZPoint(e.localX, e.localY))) {
        // The new reference is taken before the old one is dropped, because both may be the same
        // graphic. A hit on something other than a handle is held too, but mouseMove ignores it.
        hit->addRef();
        dropDragNode();
        _dragNode = hit;
    }
}

void ZCtrlADSR::mouseUp(ZMouseEvent&) {
    dropDragNode();
}

void ZCtrlADSR::mouseMove(ZMouseEvent& e) {
    if (!_dragNode)
        return;
    ZGraphicPolyLine* line = lineGraphic();
    if (!line)
        return;
    const ZRect area = ownerRect(line);
    const int w = line->width();
    const int h = line->height();
    // A line without extent (a control no larger than its insets) has no fractions to give.
    if (w <= 0 || h <= 0)
        return;
    // The upper limit is w itself, not w - 1, so that the fraction can reach exactly 1.0.
    const int px = clampInt(e.localX - area.left, 0, w);
    const int py = clampInt(e.localY - area.top, 0, h);
    const float fx = static_cast<float>(px) / static_cast<float>(w);
    const float fy = static_cast<float>(h - py) / static_cast<float>(h);

    CPSignal* nodeSignal = nullptr;
    if (_dragNode == attackNode()) {
        _attack = Segment{fx, fy};
        nodeSignal = &_attackChanged;
    } else if (_dragNode == decayNode()) {
        // The earlier durations are subtracted to get this segment's own: a pointer at 0.5 with an
        // attack of 0.3 stores 0.2. Later segments keep their durations, so their handles move
        // along.
        _decay = Segment{fx - _attack.x, fy};
        nodeSignal = &_decayChanged;
    } else if (_dragNode == sustainNode()) {
        _sustain = Segment{fx - _attack.x - _decay.x, fy};
        nodeSignal = &_sustainChanged;
    } else if (_dragNode == releaseNode()) {
        _release = Segment{fx - _attack.x - _decay.x - _sustain.x, fy};
        nodeSignal = &_releaseChanged;
    } else {
        return;
    }
    // Stored values, picture and redraw request are complete before the signals go out, so
    // receivers see the new state.
    layoutEnvelope();
    redrawRect(ZRect(0, 0, width() - 1, height() - 1));
    // A receiver may drop the last reference to the control.
    addRef();
    emitWithSelf(*nodeSignal);
    emitWithSelf(_changed);
    release();
}
