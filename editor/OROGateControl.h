#pragma once

#include "ZCtrlBase.h"

class ZGraphicPolyLine;

// A gate's threshold curve with one handle, "GateNode", dragged left and right along the poly
// line "Line". It keeps and draws its own value and emits nothing.
class OROGateControl : public ZCtrlBase {
public:
    explicit OROGateControl(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The control and the threshold; not dragging.
    OROGateControl(const OROGateControl& other);
    OROGateControl& operator=(const OROGateControl&) = delete;
    ~OROGateControl() override;
    ZGUI_CLASS(OROGateControl, ZCtrlBase)

    static ZGUIObject* create();

    // Makes the handle and line the layout did not supply, then lays them out.
    void finishLoad() override;
    void setSize(const ZSize& s) override;
    ZCtrlBase* clone() const override { return new OROGateControl(*this); }
    void mouseMove(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void mouseUp(ZMouseEvent& e) override;

    float threshold() const { return _threshold; }
    bool dragging() const { return _dragging; }
    ZGraphicBase* gateNode() { return _graphics.findChildByName("GateNode"); }
    ZGraphicPolyLine* line();

    // The line's points and the handle's place for the threshold.
    void layoutGate();

private:
    bool _dragging = false;
    float _threshold = 0.5f;
};
