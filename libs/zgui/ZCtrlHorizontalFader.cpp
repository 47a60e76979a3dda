/*
 * Links the handle's x and the value in both directions: repositionHandle() places the handle from
 * the value, and valueFromPoint() reads a value from the pointer.
 */
#include "ZCtrlHorizontalFader.h"

void ZCtrlHorizontalFader::mouseMove(ZMouseEvent& e) {
    if (_dragging == 1)
        dragStep(ZPoint(e.localX, e.localY));
}

bool ZCtrlHorizontalFader::repositionHandle() {
    ZGraphicBase* t = track();
    ZGraphicBase* h = handle();
    if (!t || !h || t->width() == 0)
        return false;
    // The handle's own width is not travel: track 200, handle 20 and value 0.5 give x 90.
    const int x = static_cast<int>(static_cast<float>(t->width() - h->width()) * _value);
    if (x == h->x())
        return false;
    return moveGraphic(h, ZPoint(x, h->y()), h->size());
}

float ZCtrlHorizontalFader::valueFromPoint(const ZPoint& p) {
    ZGraphicBase* t = track();
    ZGraphicBase* h = handle();
    if (!t || !h)
        return 0.0f;
    const int travel = t->width() - h->width();
    if (travel <= 0)
        return 0.0f;
    const ZPoint q = toGraphic(t, ZPoint(p.x - _grabX, p.y - _grabY));
    return static_cast<float>(q.x) / static_cast<float>(travel);
}
