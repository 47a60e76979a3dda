/*
 * Converts between a value and a vertical handle position, with 1 at the top of the track, so both
 * directions subtract from 1. resizeHandle instead expresses the value as the handle's height, for
 * derived classes.
 */
#include "ZCtrlVerticalFader.h"

void ZCtrlVerticalFader::mouseMove(ZMouseEvent& e) {
    if (_dragging == 1)
        dragStep(ZPoint(e.localX, e.localY));
}

bool ZCtrlVerticalFader::repositionHandle() {
    ZGraphicBase* t = track();
    ZGraphicBase* h = handle();
    if (!t || !h || t->height() == 0)
        return false;
    // Track 120, handle 20 and value 0.25 give 100 * 0.75, so y is 75.
    const int y = static_cast<int>(static_cast<float>(t->height() - h->height()) * (1.0f - _value));
    if (y == h->y())
        return false;
    return moveGraphic(h, ZPoint(h->x(), y), h->size());
}

float ZCtrlVerticalFader::valueFromPoint(const ZPoint& p) {
    ZGraphicBase* t = track();
    ZGraphicBase* h = handle();
    if (!t || !h)
        return 0.0f;
    // A handle as tall as the track (or taller) leaves no travel: every point means 0, as on
    // the horizontal fader.
    const int travel = t->height() - h->height();
    if (t->height() == 0 || travel <= 0)
        return 0.0f;
    // Taking off the grab offset measures the handle's top edge instead of the mouse position.
    // With a travel of 100, y 75 gives 0.25; the result is not limited to 0..1 here.
    const ZPoint q = toGraphic(t, ZPoint(p.x - _grabX, p.y - _grabY));
    return 1.0f - static_cast<float>(q.y) / static_cast<float>(travel);
}

bool ZCtrlVerticalFader::resizeHandle(bool fromBottom) {
    ZGraphicBase* t = track();
    ZGraphicBase* h = handle();
    if (!t || !h || t->height() == 0)
        return false;
    const int height = static_cast<int>(static_cast<float>(t->height()) * _value);
    if (height == h->height())
        return false;
    const ZPoint at(h->x(), fromBottom ? t->height() - height : 0);
    if (!h->isKindOf("ZGraphicGroup"))
        return moveGraphic(h, at, ZSize(h->width(), height));
    // Read before the handle changes, since the strip lies between the old and the new edge. Held
    // at the bottom of a track 100 high, going from 0.3 to 0.5 moves the top from 70 to 50, and
    // only that band is repainted.
    const ZRect old = h->frame();
    h->setPosition(at);
    h->setSize(ZSize(h->width(), height));
    const ZRect now = h->frame();
    ZRect strip;
    if (!fromBottom)
        strip = now.bottom < old.bottom ? ZRect(now.left, now.bottom, now.right, old.bottom)
                                        : ZRect(now.left, old.top, now.right, now.bottom);
    else if (old.isEmpty())
        strip = now;
    else if (now.top < old.top)
        strip = ZRect(now.left, now.top, now.right, old.top);
    else
        strip = ZRect(now.left, old.top, now.right, now.top >= old.bottom ? now.bottom : now.top);
    // Makes the strip relative to the handle's new top left corner.
    strip.offset(-now.left, -now.top);
    h->invalidateRect(strip);
    return true;
}
