/*
 * Links single properties of an EQ band to parameters: gain, frequency, Q and the on/off switch.
 * An edit signal of the control reaches the links listening to it, and editedNode lets through the
 * one whose band was touched, which converts the property to 0..1 and forwards it. In the other
 * direction update converts the parameter, compares it with the node and, on a difference, sets
 * the node and redraws under the guard.
 */
#include "OROEQLinks.h"

#include "EQNode.h"
#include "ParamTables.h"
#include "ZCtrlEQ.h"
#include "ZGraphicEQ.h"

#include <algorithm>
#include <cmath>

namespace {

// Half of the 24 dB span; kGainScale is its reciprocal over the full span, so the two must change
// together.
constexpr float kGainRangeDb = 12.0f;
constexpr float kGainScale = 0.041666668f; // 1 / 24 dB
constexpr float kMinFrequency = 20.0f;
constexpr float kMaxFrequency = 20000.0f;
constexpr float kMinQ = 0.5f;
constexpr float kMaxQ = 20.0f;

} // namespace

OROEQLink::OROEQLink(int index, ZCtrlEQ* control, int node)
    : OROParameterLink(index, control), _eq(control), _node(node) {}

// Looks the node up by its index on each call and keeps no pointer, so a graph whose nodes were
// replaced leaves nothing stale here.
EQNode* OROEQLink::linkedNode() const {
    if (!_eq)
        return nullptr;
    ZGraphicEQ* graph = _eq->eqGraphic();
    if (!graph || _node < 0 || static_cast<std::size_t>(_node) >= graph->nodes().size())
        return nullptr;
    return graph->nodes()[static_cast<std::size_t>(_node)];
}

// Bands of one control share its signals, so the edited node's index in the graph is compared with
// the link's own.
EQNode* OROEQLink::editedNode(void* argument) const {
    const auto* event = static_cast<const ZCtrlEQEvent*>(argument);
    if (!event || !event->node || !event->control)
        return nullptr;
    ZGraphicEQ* graph = event->control->eqGraphic();
    if (!graph || graph->nodes().indexOf(event->node) != _node)
        return nullptr;
    return event->node;
}

// Does not check for a null control: callers come here after linkedNode has found a node, which
// requires one.
void OROEQLink::showNodeChange() const {
    _eq->updateNodeGraphics();
}

OROEQGainLink::OROEQGainLink(int index, ZCtrlEQ* control, int node) : OROEQLink(index, control, node) {
    if (control)
        listen(control->gainChanged(), &OROEQGainLink::onNodeEdited);
}

void OROEQGainLink::onNodeEdited(void* context, void* argument) {
    auto* self = static_cast<OROEQGainLink*>(context);
    // Shifts the range to start at zero and scales it: 6 dB gives 18 / 24 = 0.75. Gains beyond 12
    // dB either way end at 0 or 1.
    if (EQNode* node = self->editedNode(argument))
        self->forward(std::clamp((node->gainDb() + kGainRangeDb) * kGainScale, 0.0f, 1.0f));
}

bool OROEQGainLink::update(float value) {
    EQNode* node = linkedNode();
    if (!node)
        return false;
    // The reverse of onNodeEdited: a displayed 0.75 gives 0.75 * 24 - 12 = 6 dB.
    const float dB = displayValue(value) * 2.0f * kGainRangeDb - kGainRangeDb;
    if (dB == node->gainDb())
        return false;
    guarded([&] {
        node->setGainDb(dB);
        showNodeChange();
        return true;
    });
    return true;
}

OROEQFrequencyLink::OROEQFrequencyLink(int index, ZCtrlEQ* control, int node)
    : OROEQLink(index, control, node) {
    if (control)
        listen(control->frequencyChanged(), &OROEQFrequencyLink::onNodeEdited);
}

void OROEQFrequencyLink::onNodeEdited(void* context, void* argument) {
    auto* self = static_cast<OROEQFrequencyLink*>(context);
    if (EQNode* node = self->editedNode(argument))
        self->forward(normalizeLog(node->frequency(), kMinFrequency, kMaxFrequency));
}

bool OROEQFrequencyLink::update(float value) {
    EQNode* node = linkedNode();
    if (!node)
        return false;
    // Equal steps of the value multiply the frequency equally: 0 gives 20 Hz, 0.5 about 632 Hz and
    // 1 gives 20000 Hz.
    const double f = kMinFrequency * std::pow(static_cast<double>(kMaxFrequency / kMinFrequency),
                                              static_cast<double>(displayValue(value)));
    // Compared after narrowing to float, the type that setFrequency is given; the unrounded double
    // would rarely match and would cause needless redraws.
    if (node->frequency() == static_cast<float>(f))
        return false;
    guarded([&] {
        node->setFrequency(static_cast<float>(f));
        showNodeChange();
        return true;
    });
    return true;
}

OROEQQualityLink::OROEQQualityLink(int index, ZCtrlEQ* control, int node) : OROEQLink(index, control, node) {
    if (control)
        listen(control->qChanged(), &OROEQQualityLink::onNodeEdited);
}

void OROEQQualityLink::onNodeEdited(void* context, void* argument) {
    auto* self = static_cast<OROEQQualityLink*>(context);
    if (EQNode* node = self->editedNode(argument))
        self->forward(normalizeLog(node->q(), kMinQ, kMaxQ));
}

bool OROEQQualityLink::update(float value) {
    EQNode* node = linkedNode();
    if (!node)
        return false;
    // Logarithmic like the frequency: 0 gives 0.5, 0.5 about 3.16 and 1 gives 20.
    const float q = kMinQ * std::pow(kMaxQ / kMinQ, displayValue(value));
    if (q == node->q())
        return false;
    guarded([&] {
        node->setQ(q);
        // Brings the coefficients in line with the new Q before the curve is redrawn.
        node->updateCoefficients(1, 0);
        showNodeChange();
        return true;
    });
    return true;
}

OROEQSwitchLink::OROEQSwitchLink(int index, ZCtrlEQ* control, int node) : OROEQLink(index, control, node) {
    if (control)
        listen(control->qChanged(), &OROEQSwitchLink::onNodeEdited);
}

// The signal also arrives for plain Q edits, so the node's switch is compared with _shown, and a
// drag that leaves it alone forwards nothing. Before the first update _shown is -1 and nothing is
// forwarded either.
void OROEQSwitchLink::onNodeEdited(void* context, void* argument) {
    auto* self = static_cast<OROEQSwitchLink*>(context);
    EQNode* node = self->editedNode(argument);
    if (!node)
        return;
    const int state = node->enabled() ? 1 : 0;
    if (self->_shown < 0 || state == self->_shown)
        return; // the band's switch is as the parameter says
    // Stored before forwarding, so a further signal with the same state is no longer seen as a
    // change.
    self->_shown = state;
    self->forward(static_cast<float>(state));
}

bool OROEQSwitchLink::update(float value) {
    EQNode* node = linkedNode();
    if (!node)
        return false;
    const bool enabled = displayValue(value) >= 0.5f;
    // Recorded even when the node already agrees, since onNodeEdited measures later edits against
    // it.
    _shown = enabled ? 1 : 0;
    if (enabled == node->enabled())
        return false;
    guarded([&] {
        node->setEnabled(enabled);
        showNodeChange();
        return true;
    });
    return true;
}
