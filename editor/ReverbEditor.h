#pragma once

#include "PluginEditor.h"

class EditorWindowInterface;

// The effect's editor: 750 x 410 until the layout gives the window its size.
class ReverbEditor : public PluginEditor {
public:
    explicit ReverbEditor(ReverbEffect* effect);
    ~ReverbEditor() override;

    // What the effect's init calls through ReverbEffect::setEditorCreator.
    static AEffEditor* create(ReverbEffect& effect, EditorWindowInterface*& window);
};

// Makes every effect created from now on get a ReverbEditor.
void installReverbEditor();
