// The window the editor shell holds: it closes the host's automation edits when a mouse button
// is released, re-applies the knob mode when the host's changes, and records which buttons are
// held in it.
#pragma once

#include "OROWindow.h"

class EditorWindow : public OROWindow {
public:
    explicit EditorWindow(ReverbEffect* effect) : OROWindow(effect) {}

    // Sets the knob-mode setting again, so that "from host" follows the host's new mode. True.
    virtual bool applyKnobMode(int hostKnobMode);

    int onLButtonDown(const CPMouseEvent& e) override;
    int onLButtonDblClk(const CPMouseEvent& e) override;
    int onLButtonUp(const CPMouseEvent& e) override;
    int onRButtonDown(const CPMouseEvent& e) override;
    int onRButtonDblClk(const CPMouseEvent& e) override;
    int onRButtonUp(const CPMouseEvent& e) override;
    int onMouseMove(const CPMouseEvent& e) override;
    void hide() override;
};
