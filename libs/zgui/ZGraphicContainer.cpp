/*
 * Passes invalidation, redraws and window lookup up to the owning control; without an owner the
 * first two do nothing and the window is null.
 */
#include "ZGraphicContainer.h"

#include "ZCtrlBase.h"

ZGraphicContainer::ZGraphicContainer(ZCtrlBase* owner) : _owner(owner) {
    _alignment.setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
}

const ZGUIBase* ZGraphicContainer::parent() const {
    return _owner;
}

ZGUIBase* ZGraphicContainer::parent() {
    return _owner;
}

void ZGraphicContainer::invalidateRect(const ZRect& r) {
    if (_owner)
        _owner->invalidateRect(r);
}

void ZGraphicContainer::redrawRect(const ZRect& r) {
    if (_owner)
        _owner->redrawRect(r);
}

const ZWindow* ZGraphicContainer::window() const {
    // The const is cast away only to call findWindow; the result goes back as pointer to const.
    return _owner ? const_cast<ZCtrlBase*>(_owner)->findWindow() : nullptr;
}

ZWindow* ZGraphicContainer::window() {
    return _owner ? _owner->findWindow() : nullptr;
}
