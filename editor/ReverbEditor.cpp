/*
 * Supplies the effect with its editor: installing registers a creator function, which later
 * returns a new editor together with a pointer to the window inside it.
 */
#include "ReverbEditor.h"

#include "ReverbEffect.h"

#include <new>

ReverbEditor::ReverbEditor(ReverbEffect* effect) : PluginEditor(effect) {
    rect = vst::ERect{0, 0, 410, 750};
}

ReverbEditor::~ReverbEditor() = default;

AEffEditor* ReverbEditor::create(ReverbEffect& effect, EditorWindowInterface*& window) {
    // A failed allocation yields a null editor and a null window.
    ReverbEditor* editor = new (std::nothrow) ReverbEditor(&effect);
    window = editor != nullptr ? &editor->editorWindow() : nullptr;
    return editor;
}

void installReverbEditor() {
    ReverbEffect::setEditorCreator(&ReverbEditor::create);
}
