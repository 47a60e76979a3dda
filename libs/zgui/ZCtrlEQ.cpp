/*
 * Keeps markers for EQ nodes on the drawn response curve and turns mouse input on them into
 * changes of frequency, gain and Q. A press finds the node through the marker under the point and
 * makes it the selection; later moves act on that selection. A drag step writes to the node first,
 * then puts the markers back on the curve, and emits last, so receivers meet a finished state. The
 * node list lives in the graph, reached through eqGraphic, which may create the graph or return
 * null while a layout is being read.
 */
#include "ZCtrlEQ.h"

#include "CPWidget.h"
#include "EQNode.h"
#include "ZFSColor.h"
#include "ZGraphicCircle.h"
#include "ZGraphicEQ.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Marker places stay far inside the int range whatever the curve does (an unbounded gain gives
// an infinite response).
constexpr double kMaxPlace = 1 << 20;

// The tests are negated comparisons so that NaN, which fails every comparison, leaves at the first
// one with -1048576 instead of reaching the cast, where its conversion to int would be undefined.
// Ordinary places go to the nearest pixel: 7.4 gives 7 and 7.5 gives 8.
int roundPlace(float v) {
    if (!(v > -kMaxPlace))
        return static_cast<int>(-kMaxPlace);
    if (!(v < kMaxPlace))
        return static_cast<int>(kMaxPlace);
    return static_cast<int>(std::trunc(static_cast<double>(v) + 0.5));
}

ZFSColor opaqueColour(uint32_t argb) {
    ZFSColor c(argb);
    c.setSourceIntensity(1.0f);
    c.setDestIntensity(1.0f);
    return c;
}

// The child indices leading from root down to g; empty when g is not below root.
std::vector<std::size_t> pathBelow(const ZGraphicBase* root, const ZGraphicBase* g) {
    std::vector<std::size_t> path;
    for (const ZGraphicBase* at = g; at && at != root; at = at->parentElement()) {
        const ZGraphicBase* parent = at->parentElement();
        if (!parent)
            return {};
        const int index = parent->children().indexOf(at);
        if (index < 0)
            return {};
        path.push_back(static_cast<std::size_t>(index));
    }
    // The walk climbs from g to root, so the indices come deepest first: child 2 of root's child 0
    // is collected as {2, 0} and returned as {0, 2}.
    std::reverse(path.begin(), path.end());
    return path;
}

// Leads to the matching graphic of a clone as long as both trees have their children in the same
// order; an index past the end gives null. An empty path gives null rather than root, because
// pathBelow uses it for "not below root" and a node would otherwise take the whole container as
// its marker.
ZGraphicBase* followPath(ZGraphicBase* root, const std::vector<std::size_t>& path) {
    ZGraphicBase* at = root;
    for (std::size_t index : path) {
        if (index >= at->childCount())
            return nullptr;
        at = at->child(index);
    }
    return path.empty() ? nullptr : at;
}

} // namespace

ZCtrlEQ::ZCtrlEQ(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

// The cloned graphics hold copies of the markers and the cloned graph copies of the nodes: each
// copied node takes the copy of its source's markers, so no marker is left without a node.
ZCtrlEQ::ZCtrlEQ(const ZCtrlEQ& other)
    : ZCtrlBase(other), _lastX(other._lastX), _lastY(other._lastY), _loaded(other._loaded) {
    // The base copy constructor has cloned the graphics by now, so both graphs are looked up and
    // none is created. _selectedNode is not copied and starts as null, so showMarkers below treats
    // every copied node as unselected, whatever the source had selected.
    const ZGraphicBase* source = other._graphics.childByNameAndClass("EQ", "ZGraphicEQ");
    ZGraphicBase* copy = _graphics.childByNameAndClass("EQ", "ZGraphicEQ");
    if (!source || !copy)
        return;
    const auto& from = static_cast<const ZGraphicEQ*>(source)->nodes();
    auto& to = static_cast<ZGraphicEQ*>(copy)->nodes();
    auto copyOf = [&](const ZGraphicBase* g) -> ZGraphicBase* {
        ZGraphicBase* c = g ? followPath(&_graphics, pathBelow(&other._graphics, g)) : nullptr;
        // A marker gets one more reference before it goes to a node, as in updateNodeGraphics.
        if (c)
            c->addRef();
        return c;
    };
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
        to[i]->setNormalGraphic(copyOf(from[i]->normalGraphic()));
        to[i]->setSelectedGraphic(copyOf(from[i]->selectedGraphic()));
    }
    for (EQNode* node : to)
        showMarkers(node);
}

ZCtrlEQ::~ZCtrlEQ() = default;

void ZCtrlEQ::loaded() {
    ZCtrlBase::loaded();
    // Must be set before eqGraphic runs: with the load depth still above 0, eqGraphic would
    // otherwise return null and no default graph would appear.
    _loaded = true;
    eqGraphic();
    updateNodeGraphics();
}

void ZCtrlEQ::setSize(const ZSize& s) {
    ZCtrlBase::setSize(s);
    updateNodeGraphics();
}

ZGraphicEQ* ZCtrlEQ::eqGraphic() {
    // Name and class are both matched, which is what permits the static_cast; a graphic of another
    // class named "EQ" does not count.
    if (ZGraphicBase* g = _graphics.childByNameAndClass("EQ", "ZGraphicEQ"))
        return static_cast<ZGraphicEQ*>(g);
    // While a layout is read into the control its own graph may still follow.
    if (!_loaded && ZGUIObject::loadDepth() > 0)
        return nullptr;
    auto* g = new ZGraphicEQ(nullptr, "EQ");
    const auto margin = static_cast<float>(kGraphMargin);
    g->alignment().setOffsets(margin, margin, margin, margin);
    g->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    g->setFillStyle(opaqueColour(0xFF000000u));
    _graphics.appendChild(g);
    // Aligned at once because callers read the graph's width and height straight after this call.
    _graphics.realignSubtree();
    return g;
}

EQNode* ZCtrlEQ::nodeForGraphic(ZGraphicBase* g) {
    // The test for null g matters: a node without a selected marker holds null there and would
    // otherwise match.
    ZGraphicEQ* graph = g ? eqGraphic() : nullptr;
    if (!graph)
        return nullptr;
    for (EQNode* node : graph->nodes())
        if (node->normalGraphic() == g || node->selectedGraphic() == g)
            return node;
    return nullptr;
}

bool ZCtrlEQ::hasPlace(const EQNode* node) {
    // A node at frequency 0 (or on a graph too narrow for an axis) has no place on the curve.
    const ZGraphicEQ* graph = eqGraphic();
    return graph && graph->width() > 1 && node->frequency() > 0.0f && std::isfinite(node->frequency());
}

void ZCtrlEQ::showMarkers(EQNode* node) {
    const bool placed = node->enabled() && hasPlace(node);
    if (ZGraphicBase* g = node->normalGraphic())
        g->setVisible(placed && node != _selectedNode);
    if (ZGraphicBase* g = node->selectedGraphic())
        g->setVisible(placed && node == _selectedNode);
}

void ZCtrlEQ::selectNode(EQNode* node) {
    // Stored before the loop, because showMarkers compares each node with _selectedNode.
    _selectedNode = node;
    ZGraphicEQ* graph = eqGraphic();
    if (!graph)
        return;
    // Markers are invalidated on both sides of showMarkers, so the area is repainted for a marker
    // that disappears as well as for one that appears.
    for (EQNode* n : graph->nodes()) {
        for (ZGraphicBase* g : {n->normalGraphic(), n->selectedGraphic()})
            if (g)
                g->invalidateAll();
        showMarkers(n);
        for (ZGraphicBase* g : {n->normalGraphic(), n->selectedGraphic()})
            if (g)
                g->invalidateAll();
    }
}

void ZCtrlEQ::clampNodeQ(EQNode* node) {
    if (node->q() < node->minQ()) {
        node->setQ(node->minQ());
        node->updateCoefficients(1, -1);
    }
    if (node->q() > node->maxQ()) {
        node->setQ(node->maxQ());
        node->updateCoefficients(1, -1);
    }
}

// The copy is appended to the template's own parent, so it shares the template's coordinate system
// and place in the tree.
ZGraphicBase* ZCtrlEQ::cloneTemplate(const char* name) {
    ZGraphicBase* t = _graphics.findChildByName(name);
    if (!t)
        return nullptr;
    ZGraphicBase* parent = t->parentElement();
    ZGraphicBase* g = t->clone();
    if (!g)
        return nullptr;
    (parent ? parent : &_graphics)->appendChild(g);
    return g;
}

// The circle carries the template's name, so once it is appended, cloneTemplate("TNode") can find
// it and later nodes get clones of it.
ZGraphicBase* ZCtrlEQ::makeDefaultMarker() {
    auto* circle = new ZGraphicCircle(nullptr, "TNode");
    circle->setSize(ZSize(kMarkerSize, kMarkerSize));
    circle->setFillStyle(opaqueColour(0xFFFFFF00u));
    _graphics.appendChild(circle);
    return circle;
}

// Can be called at any time and repeatedly: markers are created just for nodes that lack them, and
// positions are worked out anew from the node's frequency and the graph's response there.
void ZCtrlEQ::updateNodeGraphics() {
    ZGraphicEQ* graph = eqGraphic();
    if (!graph)
        return;
    for (EQNode* node : graph->nodes()) {
        if (!node->normalGraphic()) {
            ZGraphicBase* g = cloneTemplate("TNode");
            if (!g)
                g = makeDefaultMarker();
            g->addRef();
            node->setNormalGraphic(g);
        }
        if (!node->selectedGraphic()) {
            if (ZGraphicBase* g = cloneTemplate("TNodeSelected")) {
                // Hidden until showMarkers below decides from the selection.
                g->hide();
                g->addRef();
                node->setSelectedGraphic(g);
            }
        }
        showMarkers(node);
        // Markers of a node without a place keep their old position; showMarkers has just hidden
        // them.
        if (!hasPlace(node))
            continue;
        const float f = node->frequency();
        // The place goes through three coordinate systems: the graph's own, the control's, and
        // then that of each marker's parent, which need not be the graph's parent.
        ZPoint at(roundPlace(graph->xOfFreq(f)), roundPlace(graph->yOfResponse(f)));
        graph->toOwnerCoordinates(at);
        for (ZGraphicBase* g : {node->normalGraphic(), node->selectedGraphic()}) {
            if (!g)
                continue;
            // toParentCoordinates changes its argument, so each marker converts a fresh copy.
            ZPoint p = at;
            g->toParentCoordinates(p);
            // Centres the marker on the place. A default marker is 5 wide and 5 / 2 is 2, so a
            // place at x 100 puts its left edge at 98 and it covers 98 to 102.
            g->setPosition(ZPoint(p.x - g->width() / 2, p.y - g->height() / 2));
        }
    }
    graph->releaseRenderedImage();
    invalidateRect(bounds());
}

EQNode* ZCtrlEQ::nodeAt(const ZPoint& p) {
    return nodeForGraphic(graphicAt(p));
}

// The selection is read at each emission. If a receiver of gainChanged selects another node, the
// frequencyChanged that follows carries that one.
void ZCtrlEQ::emitForSelected(CPSignal& signal) {
    ZCtrlEQEvent event{_selectedNode, this};
    signal.emit(&event);
}

void ZCtrlEQ::pick(EQNode* node) {
    selectNode(node);
    emitForSelected(_nodeSelected);
}

void ZCtrlEQ::mouseDown(ZMouseEvent& e) {
    // A receiver may drop the last reference to the control.
    addRef();
    ZCtrlBase::mouseDown(e);
    _lastX = e.localX;
    _lastY = e.localY;
    // A press beside the markers leaves the selection as it was.
    if (EQNode* node = nodeAt(ZPoint(e.localX, e.localY)))
        pick(node);
    release();
}

void ZCtrlEQ::rightMouseDown(ZMouseEvent& e) {
    addRef();
    _lastX = e.localX;
    _lastY = e.localY;
    // The base class gets a right press just when it hits no marker, whereas a left press is
    // passed on in either case.
    if (EQNode* node = nodeAt(ZPoint(e.localX, e.localY)))
        pick(node);
    else
        ZCtrlBase::rightMouseDown(e);
    release();
}

void ZCtrlEQ::mouseMove(ZMouseEvent& e) {
    if (!_selectedNode)
        return;
    ZGraphicEQ* graph = eqGraphic();
    // Without two columns and one row there is no axis to map a point to.
    if (!graph || graph->width() < 2 || graph->height() < 1)
        return;
    addRef();
    if (e.buttons & kButtonLeft) {
        ZPoint p(e.localX, e.localY);
        graph->toGraphicCoordinates(p);
        // std::clamp needs its lower bound not above its upper one, which the size test above
        // ensures. With a width of 200, x is held to 0..199, so a drag past the edge stays at the
        // last column.
        p.x = std::clamp(p.x, 0, graph->width() - 1);
        p.y = std::clamp(p.y, 0, graph->height() - 1);
        dragNode(p);
    } else if (e.buttons & kButtonRight) {
        dragQ(e);
    }
    release();
}

void ZCtrlEQ::dragNode(const ZPoint& p) {
    ZGraphicEQ* graph = eqGraphic();
    EQNode* node = _selectedNode;
    // The frequency comes first because the gain below depends on the other nodes' response at the
    // new frequency, which is read back from the node.
    node->setFrequency(graph->freqAtX(static_cast<float>(p.x)));
    // The curve of the other nodes at that frequency. The node's own switch is restored after,
    // so a drag never switches on a band that was switched off.
    const bool wasEnabled = node->enabled();
    node->setEnabled(false);
    const float others = graph->response(node->frequency());
    // The node supplies what the others leave open. With the pointer at 9 dB and the others at 4
    // dB the gain becomes 5; with the others at -6 dB it would be 15 and is held to 12.
    const float dB = std::clamp(graph->dbAtY(static_cast<float>(p.y)) - others, -kMaxDragDb, kMaxDragDb);
    node->setEnabled(wasEnabled);
    node->setGainDb(dB);
    updateNodeGraphics();
    emitForSelected(_gainChanged);
    emitForSelected(_frequencyChanged);
}

void ZCtrlEQ::dragQ(const ZMouseEvent& e) {
    EQNode* node = _selectedNode;
    const float q0 = node->q();
    // Measured from the previous step, not from the press: 5 pixels down add 0.5, or 0.05 with
    // Shift. Pressing Shift in mid-drag therefore changes the rate without a jump.
    float delta = static_cast<float>(e.localY - _lastY) * kQPerPixel;
    if (getModifierState() & kShift)
        delta *= kFineFactor;
    node->setQ(q0 + delta);
    node->updateCoefficients(1, -1);
    clampNodeQ(node);
    // Moved on even when Q is stuck at a limit, so turning the mouse back takes effect at once
    // instead of first undoing the overshoot.
    _lastX = e.localX;
    _lastY = e.localY;
    // Compared after clamping, so pulling further against a limit emits nothing.
    if (node->q() != q0) {
        updateNodeGraphics();
        emitForSelected(_qChanged);
    }
}
