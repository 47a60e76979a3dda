/*
 * Wraps the window's mouse handlers so that each event first records its button state and then
 * goes on to ZWindow, whose result is returned. Releases also end the effect's open edits.
 */
#include "EditorWindow.h"

#include "ReverbEffect.h"

bool EditorWindow::applyKnobMode(int /*hostKnobMode*/) {
    const int id = toIndex(ParamId::KnobMode);
    // Writes back the value just read: the setting stays the same, and the call matters only for
    // what setParameter does with it.
    effect()->setParameter(id, effect()->getParameter(id));
    return true;
}

int EditorWindow::onLButtonDown(const CPMouseEvent& e) {
    setHeldButtons(e.buttons);
    return ZWindow::onLButtonDown(e);
}

int EditorWindow::onLButtonDblClk(const CPMouseEvent& e) {
    setHeldButtons(e.buttons);
    return ZWindow::onLButtonDblClk(e);
}

int EditorWindow::onLButtonUp(const CPMouseEvent& e) {
    setHeldButtons(e.buttons);
    const int result = ZWindow::onLButtonUp(e);
    // Runs after the base handler, so that edits made while it handles the release are ended too.
    effect()->endOpenEdits();
    return result;
}

int EditorWindow::onRButtonDown(const CPMouseEvent& e) {
    setHeldButtons(e.buttons);
    return ZWindow::onRButtonDown(e);
}

int EditorWindow::onRButtonDblClk(const CPMouseEvent& e) {
    setHeldButtons(e.buttons);
    return ZWindow::onRButtonDblClk(e);
}

int EditorWindow::onRButtonUp(const CPMouseEvent& e) {
    setHeldButtons(e.buttons);
    const int result = ZWindow::onRButtonUp(e);
    effect()->endOpenEdits();
    return result;
}

int EditorWindow::onMouseMove(const CPMouseEvent& e) {
    setHeldButtons(e.buttons);
    return ZWindow::onMouseMove(e);
}

void EditorWindow::hide() {
    // A closed window holds no button: a release it never sees must not keep edits open.
    setHeldButtons(0);
    ZWindow::hide();
}
