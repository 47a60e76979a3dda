/*
 * Gives an equaliser four start bands and keeps a button group and the selected node in agreement.
 * Selecting a node reaches showBand, which sets the group; pressing a group button reaches
 * selectBand, which selects the node and announces it through nodeSelected. The control holds a
 * reference to the group it connected to, taken in finishLoad and given back by dropSelector.
 */
#include "OROEQControl.h"

#include "CPWidget.h"
#include "EQNode.h"
#include "ZCtrlButtonGroup.h"
#include "ZGraphicEQ.h"

namespace {

// The start values of the effect's bands; the EQ links set the effect's own values right after
// the window is built.
struct BandStart {
    float hz;
    float dB;
    int type;
    // Starts the band at the highest Q its node allows, in place of the node's initial Q.
    bool maxQ;
};
// The row order is the band number that the selector and the node lookups use as an index.
constexpr BandStart kBands[] = {
    {200.0f, 12.0f, EQNode::kHighShelf, false},
    {500.0f, 12.0f, EQNode::kBell, true},
    {2000.0f, 12.0f, EQNode::kBell, true},
    {5000.0f, -12.0f, EQNode::kLowShelf, false},
};

bool isShelf(const EQNode* node) {
    return node->type() == EQNode::kLowShelf || node->type() == EQNode::kHighShelf;
}

} // namespace

OROEQControl::OROEQControl(const OROEQControl& other) : ZCtrlEQ(other), _band(other._band) {}

OROEQControl::~OROEQControl() {
    dropSelector();
}

// Disconnects before the release, which may destroy the group.
void OROEQControl::dropSelector() {
    if (!_selector)
        return;
    _selector->selectionChanged().disconnect(this);
    _selector->release();
    _selector = nullptr;
}

void OROEQControl::createBands() {
    ZGraphicEQ* graph = eqGraphic();
    // A second load (or a clone, which copies its nodes) keeps the bands it has.
    if (!graph || !graph->nodes().empty())
        return;
    for (const BandStart& b : kBands) {
        // A new node has no extra sections; its own order (2) gets none.
        auto* node = new EQNode(graph);
        node->setFrequency(b.hz);
        node->setGainDb(b.dB);
        node->setType(b.type);
        node->updateCoefficients(1, -1);
        if (b.maxQ) {
            // maxQ is asked for after the type, frequency and gain are in place, and the changed Q
            // needs another updateCoefficients.
            node->setQ(node->maxQ());
            node->updateCoefficients(1, -1);
        }
    }
}

void OROEQControl::finishLoad() {
    // Comes before the base's finishLoad so that the base already finds the nodes.
    createBands();
    ZCtrlEQ::finishLoad();
    nodeSelected().connect(this, &OROEQControl::updateBandSelector);
    if (ZCtrlButtonGroup* selector = findSelector()) {
        // A repeated load that finds the same group keeps the reference it has; taking another
        // would leave one that dropSelector never gives back.
        if (selector != _selector) {
            dropSelector();
            selector->addRef();
            _selector = selector;
        }
        selector->selectionChanged().connect(this, &OROEQControl::selectBandFromSelector);
    }
    updateNodeGraphics();
}

// Climbs to the topmost ancestor first, since the group need not lie below this control. The class
// name passed to findChild is what the static_cast relies on; the result is null without such a
// group.
ZCtrlButtonGroup* OROEQControl::findSelector() const {
    const ZCtrlBase* top = this;
    while (const ZCtrlBase* up = top->parentElement())
        top = up;
    return static_cast<ZCtrlButtonGroup*>(top->findChild("BTEQSelector", "ZCtrlButtonGroup"));
}

void OROEQControl::updateBandSelector(void* context, void* argument) {
    if (context && argument)
        static_cast<OROEQControl*>(context)->showBand(*static_cast<const ZCtrlEQEvent*>(argument));
}

void OROEQControl::showBand(const ZCtrlEQEvent& event) {
    ZCtrlButtonGroup* selector = findSelector();
    ZGraphicEQ* graph = eqGraphic();
    if (!selector || !graph)
        return;
    _band = graph->nodes().indexOf(event.node);
    selector->setValue(_band);
}

void OROEQControl::selectBandFromSelector(void* context, void* argument) {
    if (!context || !argument)
        return;
    // The signal passes the address of a pointer to its sender, whose class is checked before the
    // downcast.
    const ZCtrlBase* group = *static_cast<ZCtrlBase* const*>(argument);
    if (group && group->isKindOf("ZCtrlButtonGroup"))
        static_cast<OROEQControl*>(context)->selectBand(static_cast<const ZCtrlButtonGroup*>(group)->value());
}

// A band without a node is still stored and clears the selection, but emits nothing. Negative
// bands are ruled out before the cast to size_t, which would turn -1 into a huge index.
void OROEQControl::selectBand(int band) {
    _band = band;
    ZGraphicEQ* graph = eqGraphic();
    EQNode* node = nullptr;
    if (graph && band >= 0 && static_cast<std::size_t>(band) < graph->nodes().size())
        node = graph->nodes()[static_cast<std::size_t>(band)];
    selectNode(node);
    if (!node)
        return;
    // A receiver may drop the last reference to the control.
    addRef();
    // The event lives on the stack and is valid for the length of the emit; updateBandSelector is
    // among its receivers.
    ZCtrlEQEvent event{node, this};
    nodeSelected().emit(&event);
    release();
}

void OROEQControl::mouseMove(ZMouseEvent& e) {
    EQNode* node = selectedNode();
    // Stops a right drag on a shelf before the base sees it; other moves, and right drags on a
    // bell, pass through.
    if (node && (e.buttons & kButtonRight) && isShelf(node))
        return;
    ZCtrlEQ::mouseMove(e);
}
