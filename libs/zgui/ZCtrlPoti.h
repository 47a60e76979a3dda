#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

class ZGraphicAnimation;

// The rotary knob: a value from 0 to 1 turned by dragging, by a Ctrl-click (0.5) and by the
// wheel, shown by the frames of its film-strip graphics. setValue only stores and shows the
// value; the input handlers emit valueChanged after each change they cause, so a value pushed
// in from a parameter never comes back as a change.
class ZCtrlPoti : public ZCtrlBase {
public:
    // How dragging turns a knob: 0 circular absolute (with Shift circular relative and fine),
    // 1 circular relative, 2 linear; any other value disables dragging. A window that sets its
    // own mode (ZWindow::setKnobMouseMode) drags its knobs in that one; the others use this.
    static int sMouseMode;

    explicit ZCtrlPoti(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // Graphics and child controls copied, no connections, the value taken through setValue.
    ZCtrlPoti(const ZCtrlPoti& other);
    ZCtrlPoti& operator=(const ZCtrlPoti&) = delete;
    ~ZCtrlPoti() override;
    ZGUI_CLASS(ZCtrlPoti, ZCtrlBase)

    ZCtrlBase* clone() const override { return new ZCtrlPoti(*this); }
    void mouseMove(ZMouseEvent& e) override;
    void mouseEnter(ZMouseEvent& e) override;
    void mouseLeave(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void mouseWheel(ZWheelEvent& e) override;

    // Clamps v to 0..1 (NaN reads as 0) and picks the frames; true when the value changed.
    // Never emits.
    bool setValue(float v);
    float value() const { return _value; }
    // The direct child animation named "Animation", created empty when there is none.
    ZGraphicAnimation* animation();
    // Emitted with the address of a variable holding this control.
    CPSignal& valueChanged() { return _valueChanged; }

    // The angle of a local point around the centre of a w x h knob: clockwise on the screen,
    // from 0 straight below through pi/2 (left), pi (above), 3pi/2 (right) to 2pi (below again).
    static double angleOf(int x, int y, int w, int h);

private:
    // The drag mode of the knob's window, else sMouseMode.
    int mouseMode();
    void anchorAt(const ZMouseEvent& e);
    // setValue, and valueChanged when the value changed.
    void changeValue(float v);
    void showHover(bool shown);

    float _value = 0.0f;
    int _anchorX = 0;
    int _anchorY = 0;
    float _anchorValue = 0.0f;
    CPSignal _valueChanged;
};
