#pragma once

#include "CPTimer.h"
#include "ZCtrlBase.h"

#include <string>

class ZWindow;

// Shows the tool-tip text of the control under the mouse after the mouse rested on it for a
// second, follows the mouse to other controls while shown and hides after ten seconds or when
// the mouse is over no control. The window hands it the mouse positions.
class ZCtrlToolTip : public ZCtrlBase {
public:
    static constexpr unsigned kShowDelayMs = 1000;
    static constexpr unsigned kShowTimeMs = 10000;
    static constexpr double kRestartDistance = 5.0;

    explicit ZCtrlToolTip(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    ZCtrlToolTip(const ZCtrlToolTip& other);
    ZCtrlToolTip& operator=(const ZCtrlToolTip&) = delete;
    ~ZCtrlToolTip() override;
    ZGUI_CLASS(ZCtrlToolTip, ZCtrlBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    ZCtrlBase* clone() const override { return new ZCtrlToolTip(*this); }

    void trackMouse(ZWindow* window, const ZMouseEvent& e);
    void showTip();
    // Stops the timer and lets go of both controls (the window's clear).
    void reset();

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    ZCtrlBase* current() const { return _current; }
    ZCtrlBase* candidate() const { return _candidate; }
    CPTimer& timer() { return _timer; }

private:
    static void onTick(void* context, void* argument);
    void restartTimer(unsigned milliseconds);
    void hideAndInvalidate();
    // Gives the "#Text" graphic the text and takes its size plus the margins around it.
    void fitText(const std::string& text);

    CPTimer _timer;
    ZCtrlBase* _current = nullptr;
    ZCtrlBase* _candidate = nullptr;
    int _mouseX = 0;
    int _mouseY = 0;
    bool _enabled = true;
};
