/*
 * Hands a new position, given directly or derived from a thumb offset, to storeAndLayout unless it
 * is already the current one.
 */
#include "ZCtrlVerticalScrollbar.h"

void ZCtrlVerticalScrollbar::setPosition(int position) {
    if (position == _position)
        return;
    storeAndLayout(position);
}

void ZCtrlVerticalScrollbar::setThumbOffset(ZPoint offset, bool extendPastThumb) {
    const int p = positionForOffset(offset, extendPastThumb, true);
    if (p == _position)
        return;
    storeAndLayout(p);
}
