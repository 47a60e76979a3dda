/*
 * Makes the handle's height stand for the value, so points are measured over the whole track
 * without a grab offset.
 */
#include "ZCtrlVerticalResizeFader.h"

void ZCtrlVerticalResizeFader::mouseMove(ZMouseEvent& e) {
    if (_dragging == 1 || _dragging == 2)
        dragStep(ZPoint(e.localX, e.localY));
}

bool ZCtrlVerticalResizeFader::repositionHandle() {
    return resizeHandle(true);
}

float ZCtrlVerticalResizeFader::valueFromPoint(const ZPoint& p) {
    ZGraphicBase* t = track();
    if (!t || t->height() == 0)
        return 0.0f;
    const ZPoint q = toGraphic(t, p);
    // In a track 200 high, y 50 gives 0.75.
    return 1.0f - static_cast<float>(q.y) / static_cast<float>(t->height());
}
