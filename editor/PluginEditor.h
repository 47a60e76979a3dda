// The editor the host knows: it builds its window from the layout on the first open, embeds it
// in the host's window, hides it on close, forwards keys, wheel and knob mode to it, and uses
// the host's editor idle calls for the effect's idle work (when the host does not call it) and
// the level meters.
#pragma once

#include "AEffGUIEditor.h"
#include "CPWidget.h"
#include "EditorWindow.h"
#include "OROTimerListener.h"

#include <cstdint>

class ReverbEffect;

class PluginEditor : public AEffGUIEditor, public OROTimerListener {
public:
    explicit PluginEditor(ReverbEffect* effect);
    // The window goes before the placeholder of the host's window it was made in.
    ~PluginEditor() override;

    // False when the layout does not load (then every later open fails too) or when no window
    // can be made in the host's window (no display, a window that is gone).
    bool open(void* hostWindow) override;
    void close() override;
    void idle() override;
    bool onKeyDown(vst::VstKeyCode& key) override;
    bool onKeyUp(vst::VstKeyCode& key) override;
    bool setKnobMode(vst::VstInt32 mode) override;
    // Always false, even when a control took the wheel.
    bool onWheel(float distance) override;
    void setParameter(int index, float value);
    void draw(vst::ERect* rect);
    void onTimer() override { idle(); }

    // The CPKeyEvent key of a host key: a CPKeyCode in the high 16 bits or a character in the
    // low 16 bits (0 for none).
    static int translateVstKeyCode(const vst::VstKeyCode& key);

    EditorWindow& editorWindow() { return window; }
    CPWidget& hostPlaceholder() { return hostWidget; }

    // Milliseconds between two meter refreshes; the effect's idle runs from here when the host's
    // idle calls have stopped for longer than kHostIdleTimeout.
    static constexpr std::uint32_t kMeterInterval = 33;
    static constexpr std::uint32_t kHostIdleTimeout = 500;

protected:
    ReverbEffect* reverb;
    // Declared before the window, so that the window is destroyed first.
    CPWidget hostWidget;
    EditorWindow window;
    bool firstOpen = true;
    bool buildFailed = false;
    bool meterClockStarted = false;
    std::uint32_t nextMeterTick = 0;
};
