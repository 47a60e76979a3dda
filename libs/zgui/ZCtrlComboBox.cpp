/*
 * Runs a drop-down that changes parents: it is a child of the combo box while closed and of the
 * window while open, and that parent is the open state, with no separate flag. The combo box holds
 * its own counted references to the drop-down and its list, apart from those of the child arrays.
 * mouseDown moves the drop-down out; closeDropDown brings it back after a second press, a lost
 * focus or a chosen row. Without a list the entry methods do nothing or report an empty result.
 */
#include "ZCtrlComboBox.h"

#include "CPAssert.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZCtrlComboBoxListView.h"
#include "ZCtrlList.h"
#include "ZCtrlTextEdit.h"
#include "ZGraphicText.h"
#include "ZLayoutAttributes.h"
#include "ZWindow.h"

ZCtrlComboBox::ZCtrlComboBox(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

// The base constructor has cloned the children, so the lookup finds the copy's own drop-down and
// not the source's.
ZCtrlComboBox::ZCtrlComboBox(const ZCtrlComboBox& other) : ZCtrlBase(other), _editable(other._editable) {
    if (other._listView)
        attachDropDown();
}

ZCtrlComboBox::~ZCtrlComboBox() {
    // An open drop-down does not stay behind in the window.
    if (_listView && _listView->parentElement() && _listView->parentElement() != this) {
        ZCtrlBase* holder = _listView->parentElement();
        // takeChild hands over the reference of the child array, which is released here;
        // detachDropDown then gives up the combo box's own.
        if (holder->takeChild(_listView))
            _listView->release();
    }
    detachDropDown();
}

void ZCtrlComboBox::attachDropDown() {
    // Letting go of the earlier pair first allows repeated calls without leaking references or
    // leaving a connection on an old list.
    detachDropDown();
    ZCtrlBase* view = childOfClass("ZCtrlComboBoxListView");
    if (!view)
        return;
    _listView = dynamic_cast<ZCtrlComboBoxListView*>(view);
    if (!_listView)
        return;
    _listView->addRef();
    if (auto* list = dynamic_cast<ZCtrlList*>(ZCtrlGroup::firstInSubtree(_listView, "ZCtrlList"))) {
        _list = list;
        _list->addRef();
        _list->rowSelectedSignal().connect(this, &ZCtrlComboBox::onRowSelected);
    }
}

// The members are cleared before anything is released, so code that runs during a release finds
// null and not a dying object.
void ZCtrlComboBox::detachDropDown() {
    ZCtrlList* list = _list;
    _list = nullptr;
    if (list) {
        list->rowSelectedSignal().disconnect(this);
        CP_ASSERT(list->refCount() > 0, "_ref>0", "ZCtrlComboBox");
        list->release();
    }
    ZCtrlComboBoxListView* view = _listView;
    _listView = nullptr;
    if (view) {
        CP_ASSERT(view->refCount() > 0, "_ref>0", "ZCtrlComboBox");
        view->release();
    }
}

void ZCtrlComboBox::finishLoad() {
    attachDropDown();
    ZCtrlBase::finishLoad();
}

void ZCtrlComboBox::readAttributes(XML::Element& element) {
    ZCtrlBase::readAttributes(element);
    _editable = ZLayoutAttributes::readBool(element, "Editable", _editable);
}

void ZCtrlComboBox::writeAttributes(XML::Writer& writer) {
    ZCtrlBase::writeAttributes(writer);
    writer.writeAttribute("Editable", _editable, true);
}

void ZCtrlComboBox::setSize(const ZSize& s) {
    ZCtrlBase::setSize(s);
    if (!_list)
        return;
    if (_list->model().columns.empty())
        _list->addColumn();
    _list->model().columns[0]->width = width();
}

ZCtrlTextEdit* ZCtrlComboBox::editText() const {
    return dynamic_cast<ZCtrlTextEdit*>(findChild("EditText", "ZCtrlTextEdit"));
}

void ZCtrlComboBox::showGraphic(const char* name, bool visible) {
    ZGraphicBase* g = _graphics.findChildByName(name);
    if (!g)
        return;
    g->setVisible(visible);
    g->refresh();
}

// A null root gives false, because the loop ends before a null control is compared. A missing
// drop-down therefore never counts as holding the focus.
bool ZCtrlComboBox::isWithin(const ZCtrlBase* control, const ZCtrlBase* root) {
    for (const ZCtrlBase* c = control; c; c = c->parentElement())
        if (c == root)
            return true;
    return false;
}

// Entries.

void ZCtrlComboBox::addItem(const std::string& text) {
    if (!_list)
        return;
    if (_list->model().columns.empty())
        _list->addColumn();
    _list->addRow()->addText(text, _list->itemTemplate());
}

void ZCtrlComboBox::setSelectedIndex(int i) {
    if (!_list)
        return;
    ZCtrlTextEdit* field = editText();
    // Emptied first, so an index without a row leaves the field blank.
    if (field)
        field->setText(std::string());
    _list->clearSelection();
    if (ZListRow* r = _list->row(i)) {
        r->selected = true;
        if (field)
            field->setText(r->firstText());
    }
}

void ZCtrlComboBox::setSelectedText(const std::string& s) {
    if (!_list)
        return;
    _list->clearSelection();
    ZCtrlTextEdit* field = editText();
    if (field)
        field->setText(std::string());
    for (ZListRow* r : _list->model().rows)
        if (r->firstText() == s)
            r->selected = true;
    // The field shows s even when no row matches it.
    if (field)
        field->setText(s);
}

int ZCtrlComboBox::selectedIndex() const {
    return _list ? _list->selectedIndex() : -1;
}

void ZCtrlComboBox::getSelectedText(std::string& out) const {
    out.clear();
    if (_list && _list->selectedRow())
        out = _list->selectedRow()->firstText();
}

std::string ZCtrlComboBox::selectedText() const {
    std::string out;
    getSelectedText(out);
    return out;
}

int ZCtrlComboBox::itemCount() const {
    return _list ? _list->rowCount() : 0;
}

// The drop-down.

bool ZCtrlComboBox::isDropDownOpen() const {
    return _listView && _listView->parentElement() != this;
}

// Also works on a drop-down that is already closed: it is then taken from this control and
// appended again.
void ZCtrlComboBox::closeDropDown() {
    if (!_listView)
        return;
    ZCtrlComboBoxListView* view = _listView;
    const ZRect before = view->windowRect();
    view->hide();
    view->invalidateAll();
    // The reference of the child array it leaves goes with it into this one.
    ZCtrlBase* holder = view->parentElement();
    // appendChild takes over a reference without adding one. When no array gave one up, it is made
    // here, or the child array would share the combo box's own.
    if (!holder || !holder->takeChild(view))
        view->addRef();
    appendChild(view);
    // Placed at 0,0, the drop-down's window rectangle reveals the offset of its new parent. If it
    // was open at 100,74 and measures 100,50 here, its local position becomes 0,24, which is the
    // same place in the window.
    view->setPosition(ZPoint(0, 0));
    const ZRect after = view->windowRect();
    view->setPosition(ZPoint(before.left - after.left, before.top - after.top));
}

void ZCtrlComboBox::mouseDown(ZMouseEvent& e) {
    if (!_graphics.hitSelf(ZPoint(e.localX, e.localY)))
        return;
    // Shown before the checks below, so a combo box without a drop-down still reacts to the press.
    showGraphic("LDown", true);
    ZWindow* w = findWindow();
    if (!_list || !_listView)
        return;
    if (_listView->parentElement() != this) {
        closeDropDown();
        return;
    }
    if (!w)
        return;
    addRef();
    ZCtrlComboBoxListView* view = _listView;
    // Read while the drop-down is still a child here; once it belongs to the window, these window
    // coordinates serve as its position.
    const ZRect r = view->windowRect();
    // Moved between the child arrays with the array's reference.
    takeChild(view);
    view->setPosition(ZPoint(r.left, r.top));
    w->appendChild(view);
    _list->updateContentSize();
    // Emitted before the drop-down is shown, so a receiver can still adjust the list. The
    // reference taken above keeps this object alive if a receiver lets go of it.
    emitWithSelf(dropDownOpened);
    // A receiver may have closed or replaced the drop-down, and then it is neither shown nor
    // focused. Comparing with _listView first ensures that view is still referenced before it is
    // used.
    if (_listView == view && view->parentElement() == w) {
        view->show();
        view->redrawRect(view->bounds());
        // With the focus inside the drop-down, a later move elsewhere reaches focusChanged, which
        // closes it.
        w->setFocus(view);
    }
    release();
}

void ZCtrlComboBox::mouseUp(ZMouseEvent& e) {
    hitSelf(ZPoint(e.localX, e.localY));
    if (ZGraphicBase* down = _graphics.findChildByName("LDown")) {
        down->hide();
        down->invalidateAll();
    }
    redrawRect(bounds());
}

void ZCtrlComboBox::mouseEnter(ZMouseEvent&) {
    showGraphic("Hover", true);
}

void ZCtrlComboBox::mouseLeave(ZMouseEvent&) {
    showGraphic("Hover", false);
}

void ZCtrlComboBox::focusChanged(ZCtrlBase* oldFocus, ZCtrlBase* newFocus) {
    // Both roots are tested because an open drop-down hangs under the window, where its ancestors
    // do not include the combo box. A move from the edit field into the list thus stays inside and
    // closes nothing.
    const bool oldOurs = isWithin(oldFocus, this) || isWithin(oldFocus, _listView);
    const bool newOurs = isWithin(newFocus, this) || isWithin(newFocus, _listView);
    if (_listView && oldFocus && oldOurs && !newOurs) {
        addRef();
        closeDropDown();
        showGraphic("LDown", false);
        ZCtrlBase::focusChanged(oldFocus, newFocus);
        release();
        return;
    }
    ZCtrlBase::focusChanged(oldFocus, newFocus);
}

void ZCtrlComboBox::onRowSelected(void* context, void* argument) {
    auto* self = static_cast<ZCtrlComboBox*>(context);
    const auto* event = static_cast<const ZListRowEvent*>(argument);
    // Taken first: nothing of the row is read once the drop-down moves or a receiver runs.
    const std::string text = event->row ? event->row->firstText() : std::string();
    self->addRef();
    // Closing and filling the field come before the signal, so a receiver of itemChosen finds the
    // drop-down back in place and the new text showing. An event without a row empties the field.
    self->closeDropDown();
    if (ZCtrlTextEdit* field = self->editText())
        field->setText(text);
    self->emitWithSelf(self->itemChosen);
    self->release();
}
