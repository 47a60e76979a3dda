// The editor base of a GUI editor: it keeps the rectangle answered to the host's size query,
// the host's parent window while open, the host's knob mode and an update flag. It draws
// nothing itself: the editor above it brings its own window.
#pragma once

#include "AEffEditor.h"

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

    bool getRect(vst::ERect** r) override {
        *r = &rect;
        return true;
    }
    bool open(void* ptr) override {
        AEffEditor::open(ptr);
        return true;
    }
    // The host's knob mode: 0 circular, 1 relative circular, 2 linear.
    bool setKnobMode(vst::VstInt32 mode) override {
        knobMode = mode;
        return true;
    }
    vst::VstInt32 getKnobMode() const { return knobMode; }

    // The host's parent window while the editor is open, null otherwise.
    void* hostWindow() const { return systemWindow; }
    const vst::ERect& editorRect() const { return rect; }

    // Set when a parameter shown by the editor changed; the editor clears it.
    bool updateFlag = false;

protected:
    vst::ERect rect = {0, 0, 0, 0};
    vst::VstInt32 knobMode = 0;
};
