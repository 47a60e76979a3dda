/*
 * Keeps three things in step: the current index, the one page child that is visible, and the value
 * of the button group. Once loaded() has connected the switch, its signal reaches
 * onSelectionChanged, which applies the index through setPage before listeners of pageChanged run.
 */
#include "ZCtrlPageGroup.h"

#include "ZCtrlButtonGroup.h"

ZCtrlPageGroup::ZCtrlPageGroup(ZCtrlBase* parent, const char* name) : ZCtrlGroup(parent, name) {}

ZCtrlPageGroup::ZCtrlPageGroup(const ZCtrlPageGroup& other) : ZCtrlGroup(other) {
    setPage(other._page);
}

ZCtrlPageGroup::~ZCtrlPageGroup() {
    follow<ZCtrlButtonGroup>(_followed, nullptr, &ZCtrlButtonGroup::selectionChanged, nullptr);
}

ZCtrlButtonGroup* ZCtrlPageGroup::pageSwitch() const {
    return dynamic_cast<ZCtrlButtonGroup*>(findChild(kSwitchName, "ZCtrlButtonGroup"));
}

int ZCtrlPageGroup::indexOfPage(const ZCtrlBase* control) const {
    int index = 0;
    for (const ZCtrlBase* c : _children) {
        if (!c->isKindOf("ZCtrlPage"))
            continue;
        if (c == control)
            return index;
        ++index;
    }
    return -1;
}

void ZCtrlPageGroup::showPages() {
    int index = 0;
    ZTChildWalk<ZCtrlBase> walk(_children);
    for (ZCtrlBase* c : walk) {
        if (!c->isKindOf("ZCtrlPage"))
            continue;
        // The index advances on each page child, shown or not: with _page 1, three pages end up
        // hidden, visible, hidden.
        const bool shown = index++ == _page;
        if (shown && !c->isVisible()) {
            c->show();
            c->invalidateAll();
        } else if (!shown && c->isVisible()) {
            c->hide();
            c->invalidateAll();
        }
    }
}

void ZCtrlPageGroup::setPage(int index) {
    _page = index;
    if (ZCtrlButtonGroup* b = pageSwitch())
        b->setValue(index);
    showPages();
}

void ZCtrlPageGroup::loaded() {
    ZCtrlGroup::loaded();
    ZCtrlButtonGroup* b = pageSwitch();
    follow(_followed, b, &ZCtrlButtonGroup::selectionChanged, &ZCtrlPageGroup::onSelectionChanged);
    if (!b) {
        showPages();
        return;
    }
    // Every listener of the switch, this group among them, takes its index at once.
    b->addRef();
    // The receiver casts the argument back to ZCtrlBase**, so the variable must have exactly that
    // pointer type, not ZCtrlButtonGroup*.
    ZCtrlBase* argument = b;
    b->selectionChanged().emit(&argument);
    b->release();
}

void ZCtrlPageGroup::onSelectionChanged(void* context, void* argument) {
    auto* self = static_cast<ZCtrlPageGroup*>(context);
    auto* b = dynamic_cast<ZCtrlButtonGroup*>(*static_cast<ZCtrlBase**>(argument));
    if (!b)
        return;
    // A receiver may let go of the page group.
    self->addRef();
    self->setPage(b->value());
    self->emitWithSelf(self->_pageChanged);
    // Receivers of pageChanged may have altered pages or the index, so visibility is matched to
    // _page once more.
    self->showPages();
    self->release();
}
