// What the effect calls on its editor's window: the values, texts, program name, busy indicator
// and view state that it pushes into it. The editor's window implements it; while there is no
// window the effect pushes nothing.
//
// The window is updated only on the thread that opened the editor: the effect asks
// onWindowThread first and otherwise flags the value for its next idle call there.
// getViewState and mouseButtonHeld may be called from any thread.
#pragma once

#include "EditorViewState.h"

class EditorWindowInterface {
public:
    virtual ~EditorWindowInterface() = default;
    virtual void updateParameter(int id, float value) = 0;
    virtual void updateParameterText(int id, const char* text) = 0;
    virtual void setPresetName(const char* name) = 0;
    virtual void showProcessing(bool busy) = 0;
    virtual void setViewState(const EditorViewState& state) = 0;
    virtual EditorViewState getViewState() const = 0;
    // Whether the calling thread is the one that opened the editor (false before the first open).
    virtual bool onWindowThread() const = 0;
    // Whether the left or right mouse button went down in the window and is not released yet.
    virtual bool mouseButtonHeld() const = 0;
};
