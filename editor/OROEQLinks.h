#pragma once

#include "OROParameterLink.h"

class EQNode;
class ZCtrlEQ;

// The links of one band of an EQ control: each takes (index, control, node), the node being the
// band's place in the control's EQ graph, and answers only for edits of that node.
class OROEQLink : public OROParameterLink {
public:
    OROEQLink(int index, ZCtrlEQ* control, int node);
    int node() const { return _node; }

protected:
    // The link's node in the control's graph, or null (no control, no graph, out of range).
    EQNode* linkedNode() const;
    // The node of an EQ signal's record when it is the link's own node, else null.
    EQNode* editedNode(void* argument) const;
    // Redraws the control's markers and curve after a node changed.
    void showNodeChange() const;
    ZCtrlEQ* eq() const { return _eq; }

private:
    ZCtrlEQ* _eq;
    int _node;
};

// The band's gain: -12..12 dB as 0..1 (gainChanged).
class OROEQGainLink : public OROEQLink {
public:
    OROEQGainLink(int index, ZCtrlEQ* control, int node);
    bool update(float value) override;

private:
    static void onNodeEdited(void* context, void* argument);
};

// The band's frequency: 20..20000 Hz on a logarithmic scale (frequencyChanged).
class OROEQFrequencyLink : public OROEQLink {
public:
    OROEQFrequencyLink(int index, ZCtrlEQ* control, int node);
    bool update(float value) override;

private:
    static void onNodeEdited(void* context, void* argument);
};

// The band's Q: 0.5..20 on a logarithmic scale (qChanged).
class OROEQQualityLink : public OROEQLink {
public:
    OROEQQualityLink(int index, ZCtrlEQ* control, int node);
    bool update(float value) override;

private:
    static void onNodeEdited(void* context, void* argument);
};

// The band's switch: on for values >= 0.5. It listens to qChanged as the quality link does, and
// writes only when the band's switch differs from the value last shown, so dragging a band
// never changes the switch parameter.
class OROEQSwitchLink : public OROEQLink {
public:
    OROEQSwitchLink(int index, ZCtrlEQ* control, int node);
    bool update(float value) override;

private:
    static void onNodeEdited(void* context, void* argument);

    // The switch state last shown: -1 none yet, else 0 or 1.
    int _shown = -1;
};
