#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

class EQNode;
class ZCtrlEQ;
class ZGraphicEQ;

// What every signal of an EQ control passes: the selected node and the control, valid only
// during the emission.
struct ZCtrlEQEvent {
    EQNode* node;
    ZCtrlEQ* control;
};

// The interactive EQ display: an EQ graph named "EQ" among its graphics with a marker on the
// curve for every node. A left press on a marker selects its node and a left drag moves its
// frequency and gain; a right press selects, a right drag changes Q (1 per 10 pixels down,
// 1 per 100 with Shift). The setters never emit; user input does.
class ZCtrlEQ : public ZCtrlBase {
public:
    static constexpr float kMaxDragDb = 12.0f;
    static constexpr float kQPerPixel = 0.1f;
    static constexpr float kFineFactor = 0.1f;
    static constexpr int kMarkerSize = 5;
    static constexpr int kGraphMargin = 5;

    explicit ZCtrlEQ(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The control part (with the graph's nodes, without markers), no selected node, no connections.
    ZCtrlEQ(const ZCtrlEQ& other);
    ZCtrlEQ& operator=(const ZCtrlEQ&) = delete;
    ~ZCtrlEQ() override;
    ZGUI_CLASS(ZCtrlEQ, ZCtrlBase)

    // Creates the default graph when the layout did not supply one.
    void loaded() override;
    void setSize(const ZSize& s) override;
    ZCtrlBase* clone() const override { return new ZCtrlEQ(*this); }
    void mouseMove(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void rightMouseDown(ZMouseEvent& e) override;

    // The child graphic "EQ" that is an EQ graph; created (5 pixels inside the control, black)
    // when missing, except while a layout is read into the control.
    ZGraphicEQ* eqGraphic();
    // The first node whose normal or selected marker is g.
    EQNode* nodeForGraphic(ZGraphicBase* g);
    // Selects node (null: none) and shows each node's marker for its state.
    void selectNode(EQNode* node);
    // Creates missing markers, puts every marker on the curve and redraws the control.
    void updateNodeGraphics();
    // Limits node's Q to its type's range, recomputing the coefficients on a change.
    void clampNodeQ(EQNode* node);

    EQNode* selectedNode() const { return _selectedNode; }
    ZPoint lastPoint() const { return ZPoint(_lastX, _lastY); }
    CPSignal& nodeSelected() { return _nodeSelected; }
    CPSignal& gainChanged() { return _gainChanged; }
    CPSignal& frequencyChanged() { return _frequencyChanged; }
    CPSignal& qChanged() { return _qChanged; }

private:
    // The node whose marker is under the local point p.
    EQNode* nodeAt(const ZPoint& p);
    void pick(EQNode* node);
    void emitForSelected(CPSignal& signal);
    bool hasPlace(const EQNode* node);
    // Shows the markers of node for its state.
    void showMarkers(EQNode* node);
    // The marker a node gets from template name, or null without one.
    ZGraphicBase* cloneTemplate(const char* name);
    ZGraphicBase* makeDefaultMarker();
    void dragNode(const ZPoint& p);
    void dragQ(const ZMouseEvent& e);

    EQNode* _selectedNode = nullptr;
    int _lastX = 0;
    int _lastY = 0;
    CPSignal _nodeSelected;
    CPSignal _gainChanged;
    CPSignal _frequencyChanged;
    CPSignal _qChanged;
    bool _loaded = false;
};
