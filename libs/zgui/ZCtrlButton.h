#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

class ZGraphicBase;

// A push button with an integer state that a click advances. The direct children of its "Values"
// graphic are the state graphics, named by their state number; their count is the number of
// states, so one state graphic (or none) makes a click button, two a switch, more a selector.
// "Hover" shows while the mouse is over it and "LDown" while it is held down.
class ZCtrlButton : public ZCtrlBase {
public:
    explicit ZCtrlButton(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The control part and the state (shown at once); no connections.
    ZCtrlButton(const ZCtrlButton& other);
    ZCtrlButton& operator=(const ZCtrlButton&) = delete;
    ~ZCtrlButton() override;
    ZGUI_CLASS(ZCtrlButton, ZCtrlBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }
    void loaded() override;
    ZCtrlBase* clone() const override { return new ZCtrlButton(*this); }
    void mouseEnter(ZMouseEvent& e) override;
    void mouseLeave(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void mouseUp(ZMouseEvent& e) override;

    // Stores and shows the state; true when it changed. Never emits.
    bool setValue(int state);
    int value() const { return _value; }
    int stateCount();
    // Shows the state graphic named by the state's number and hides every other one.
    void updateStateGraphics();
    // Advances the state as a user click does and emits clicked.
    void click();

    // Argument: the address of a variable holding the button.
    CPSignal& clicked() { return _clicked; }

private:
    void advance();
    void showGraphic(const char* name, bool visible);

    int _value = 0;
    CPSignal _clicked;
};
