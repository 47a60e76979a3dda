// The editor interface the effect hands to the host: its rectangle, open/close on the host's
// window, idle, keys, knob mode and the mouse wheel. Every operation defaults to "not handled".
#pragma once

#include "VstAbi.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }

    // The editor's rectangle; false when the editor has none.
    virtual bool getRect(vst::ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // ptr is the host's parent window (an X11 window id on Linux).
    virtual bool open(void* ptr) {
        systemWindow = ptr;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}

    virtual bool onKeyDown(vst::VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onKeyUp(vst::VstKeyCode& /*keyCode*/) { return false; }
    // The host's mouse-wheel message; true when the editor used it.
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(vst::VstInt32 /*mode*/) { return false; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
