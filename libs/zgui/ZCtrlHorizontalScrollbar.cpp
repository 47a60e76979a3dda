/*
 * Sets the scroll position along x, with setPosition() converting to a thumb offset and passing
 * through setThumbOffset().
 */
#include "ZCtrlHorizontalScrollbar.h"

void ZCtrlHorizontalScrollbar::setPosition(int position) {
    setThumbOffset(ZPoint(offsetForPosition(position, false), 0), false);
}

void ZCtrlHorizontalScrollbar::setThumbOffset(ZPoint offset, bool extendPastThumb) {
    storeAndLayout(positionForOffset(offset, extendPastThumb, false));
}
