/*
 * Shows the value as the handle's width instead of its position, so 0.25 on a track 200 wide gives
 * a handle 50 wide.
 */
#include "ZCtrlHorizontalResizeFader.h"

void ZCtrlHorizontalResizeFader::mouseMove(ZMouseEvent& e) {
    if (_dragging == 1 || _dragging == 2)
        dragStep(ZPoint(e.localX, e.localY));
}

bool ZCtrlHorizontalResizeFader::repositionHandle() {
    ZGraphicBase* t = track();
    ZGraphicBase* h = handle();
    if (!t || !h || t->width() == 0)
        return false;
    const int w = static_cast<int>(static_cast<float>(t->width()) * _value);
    bool changed = false;
    if (w != h->width())
        changed = moveGraphic(h, h->position(), ZSize(w, h->height()));
    ZCtrlBase* owner = parentElement();
    // Sized from the parent control even when w is unchanged, so the background does not shrink
    // with the handle.
    ZGraphicBase* background = owner ? h->findChildByName("Background") : nullptr;
    if (background)
        changed |= moveGraphic(background, ZPoint(0, 0), ZSize(owner->width(), background->height()));
    return changed;
}

float ZCtrlHorizontalResizeFader::valueFromPoint(const ZPoint& p) {
    ZGraphicBase* t = track();
    if (!t || t->width() == 0)
        return 0.0f;
    // No grab offset is subtracted here: the value follows the pointer itself.
    const ZPoint q = toGraphic(t, p);
    return static_cast<float>(q.x) / static_cast<float>(t->width());
}
