// What the effect calls on its editor's window: the values, texts, program name, busy indicator
// and view state that it pushes into it. The editor's window implements it; while there is no
// window the effect pushes nothing.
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
};
