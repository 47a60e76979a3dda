/*
 * Makes sibling buttons exclusive by rewriting all their states after each click. loaded
 * subscribes to the buttons, a click arrives in onButtonClicked, and that turns the sender into an
 * index and hands it to setValue. Indexes count button children alone, here and in setValue, so
 * both must skip other children alike.
 */
#include "ZCtrlButtonGroup.h"

#include "ZCtrlButton.h"

ZCtrlButtonGroup::ZCtrlButtonGroup(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

ZCtrlButtonGroup::ZCtrlButtonGroup(const ZCtrlButtonGroup& other) : ZCtrlBase(other) {
    setValue(other._value);
}

ZCtrlButtonGroup::~ZCtrlButtonGroup() {
    for (ZCtrlBase* child : _children)
        if (ZCtrlButton* button = buttonChild(child))
            button->clicked().disconnect(this);
}

ZCtrlButton* ZCtrlButtonGroup::buttonChild(ZCtrlBase* child) const {
    return child->isKindOf("ZCtrlButton") ? dynamic_cast<ZCtrlButton*>(child) : nullptr;
}

void ZCtrlButtonGroup::loaded() {
    for (ZCtrlBase* child : _children)
        if (ZCtrlButton* button = buttonChild(child))
            button->clicked().connect(this, &ZCtrlButtonGroup::onButtonClicked);
}

void ZCtrlButtonGroup::setValue(int index) {
    _value = index;
    // For the children label, button, button, index 1 selects the third child.
    int count = 0;
    ZTChildWalk<ZCtrlBase> walk(_children);
    for (ZCtrlBase* child : walk) {
        ZCtrlButton* button = buttonChild(child);
        if (!button)
            continue;
        button->setValue(count == index ? 1 : 0);
        ++count;
    }
}

// The button has already advanced itself when this runs. Clicking the selected two-state button
// takes it from 1 to 0, and setValue puts it back to 1.
void ZCtrlButtonGroup::onButtonClicked(void* context, void* argument) {
    auto* self = static_cast<ZCtrlButtonGroup*>(context);
    const ZCtrlBase* clicked = *static_cast<ZCtrlBase**>(argument);
    int index = 0;
    // Counts the buttons ahead of the sender; a sender not among the children would give the
    // number of buttons, which selects none.
    for (ZCtrlBase* child : self->_children) {
        if (child == clicked)
            break;
        if (self->buttonChild(child))
            ++index;
    }
    self->addRef(); // a receiver may let go of the group
    self->setValue(index);
    self->emitWithSelf(self->_selectionChanged);
    self->release();
}
