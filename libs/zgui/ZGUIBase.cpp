/*
 * Keeps an element's geometry, flags and alignment and moves them to and from layout XML. Reading
 * begins with the attributes: a ResourceName first pulls another document into the same element,
 * then the element's own attributes and child elements are applied over it. The setters for size,
 * position and visibility store the value and then call a change hook, while the XML readers write
 * those fields directly and call no such hook. Parent links are walked upwards to build resource
 * paths and to find ancestors. A timer connected in the constructor steps the attached actions.
 */
#include "ZGUIBase.h"

#include "CPBinaryInputStream.h"
#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"
#include "ZLayoutIncludeGuard.h"
#include "ZWindow.h"
#include "CPResources.h"

ZGUIBase::ZGUIBase(const char* name) : _name(name ? name : "") {
    _actionTimer.signal().connect(this, &ZGUIBase::onActionTimer);
}

ZGUIBase::ZGUIBase(const ZGUIBase& other)
    : ZGUIObject(other), _name(other._name), _width(other._width), _height(other._height), _x(other._x),
      _y(other._y), _visible(other._visible), _selectable(other._selectable),
      _mouseSelectable(other._mouseSelectable), _clipNext(other._clipNext) {
    _alignment = other._alignment;
}

// Writes the fields directly, so no change hook runs and nothing is invalidated. The target keeps
// its own actions and timer.
ZGUIBase& ZGUIBase::operator=(const ZGUIBase& other) {
    if (this == &other)
        return *this;
    _alignment = other._alignment;
    _name = other._name;
    _resourceName = other._resourceName;
    _width = other._width;
    _height = other._height;
    _x = other._x;
    _y = other._y;
    _visible = other._visible;
    _selectable = other._selectable;
    _mouseSelectable = other._mouseSelectable;
    _clipNext = other._clipNext;
    return *this;
}

ZGUIBase::~ZGUIBase() {
    // The timer callback holds a plain pointer to this element, so ticking has to end before the
    // members go.
    _actionTimer.stop();
}

void ZGUIBase::onActionTimer(void* context, void*) {
    static_cast<ZGUIBase*>(context)->stepActions();
}

void ZGUIBase::addAction(ZAction* action) {
    if (action)
        _actions.push_back(action);
}

// Steps every action on each tick, without stopping at the first one still running, and stops the
// timer once none returns true. Results of false, true, false keep it going; an empty list stops
// it. Finished actions stay in the list and are stepped again on the next tick.
void ZGUIBase::stepActions() {
    bool running = false;
    for (ZAction* action : _actions)
        if (action->step(this))
            running = true;
    if (!running)
        _actionTimer.stop();
}

void ZGUIBase::resetGeometry() {
    _width = _height = _x = _y = 0;
    _visible = _selectable = _mouseSelectable = true;
}

void ZGUIBase::setName(const char* name) {
    _name = name ? name : "";
}

void ZGUIBase::setSize(const ZSize& s) {
    _width = s.width;
    _height = s.height;
    // Runs after both fields are stored, so an override sees the complete new size, and runs even
    // if the size did not change.
    sizeChanged();
}

void ZGUIBase::setPosition(const ZPoint& p) {
    _x = p.x;
    _y = p.y;
    positionChanged();
}

void ZGUIBase::setVisible(bool visible) {
    _visible = visible;
    visibilityChanged(visible);
}

void ZGUIBase::show() {
    _visible = true;
    visibilityChanged(true);
}

void ZGUIBase::hide() {
    _visible = false;
    visibilityChanged(false);
}

bool ZGUIBase::realign(ZGUIBase* parent) {
    return _alignment.apply(this, parent, false);
}

void ZGUIBase::setVisibleAndInvalidate(bool visible) {
    // Setting the same value again causes neither a hook call nor a repaint; setVisible alone
    // calls the hook each time.
    if (_visible == visible)
        return;
    setVisible(visible);
    invalidateAll();
}

void ZGUIBase::invalidateAll() {
    invalidateRect(bounds());
}

ZGUIBase* ZGUIBase::findAncestorOfClass(const char* cls) {
    // Starts at the parent, so an element never finds itself. A derived class also matches by its
    // base's name through isKindOf.
    for (ZGUIBase* p = parent(); p; p = p->parent())
        if (p->isKindOf(cls))
            return p;
    return nullptr;
}

void ZGUIBase::resolveResourcePath(std::string& name) const {
    for (const ZGUIBase* e = this; e; e = e->parent()) {
        std::string folder = e->_resourceName;
        for (char& c : folder)
            if (c == '\\')
                c = '/';
        const std::size_t slash = folder.rfind('/');
        // Each outer folder goes in front of the inner ones. With "b/y.xml" here and "a/x.xml" on
        // the parent, "k.png" becomes "b/k.png" and then "a/b/k.png". A ResourceName without a
        // slash adds nothing.
        if (slash != std::string::npos)
            name.insert(0, folder, 0, slash + 1);
    }
}

void ZGUIBase::loadResource() {
    std::string resolved = _resourceName;
    // Resolving starts at the parent because _resourceName already carries this element's folder;
    // starting here would turn "s/a.xml" into "s/s/a.xml".
    if (const ZGUIBase* start = parent())
        start->resolveResourcePath(resolved);
    // The guard lives until this function returns and so spans the nested load below.
    ZLayoutIncludeGuard guard(resolved);
    if (!guard.entered())
        return;
    CPMemBinaryInputStream stream;
    if (!openResource(stream, resolved))
        return;
    const std::string given = _resourceName;
    loadFromStream(stream);
    // The included root may name a document of its own; this element keeps the name it gave.
    _resourceName = given;
}

void ZGUIBase::readAttributes(XML::Element& element) {
    // Must come first: the included root sets this same element's fields, and the attributes read
    // below then override them. Each flag's current value is passed as the fallback, so it may
    // come from the included document.
    if (const char* resource = element.getString("ResourceName", nullptr)) {
        _resourceName = resource;
        loadResource();
    }
    if (const char* name = element.getString("Name", nullptr))
        setName(name);
    _visible = ZLayoutAttributes::readBool(element, "Visible", _visible);
    _selectable = ZLayoutAttributes::readBool(element, "Selectable", _selectable);
    _mouseSelectable = ZLayoutAttributes::readBool(element, "MouseSelectable", _mouseSelectable);
    _clipNext = ZLayoutAttributes::readBool(element, "ClipNext", _clipNext);
}

void ZGUIBase::writeAttributes(XML::Writer& writer) {
    if (!_name.empty())
        writer.writeAttribute("Name", _name);
    if (!_resourceName.empty())
        writer.writeAttribute("ResourceName", _resourceName);
    writer.writeAttribute("Visible", _visible, true);
    writer.writeAttribute("Selectable", _selectable, true);
    writer.writeAttribute("MouseSelectable", _mouseSelectable, defaultMouseSelectable());
    writer.writeAttribute("ClipNext", _clipNext, false);
}

void ZGUIBase::readPosition(XML::Element& element, void* self) {
    auto* e = static_cast<ZGUIBase*>(self);
    ZPoint p = e->position();
    ZLayoutAttributes::readIntPoint(element, p);
    e->_x = p.x;
    e->_y = p.y;
}

void ZGUIBase::readSize(XML::Element& element, void* self) {
    auto* e = static_cast<ZGUIBase*>(self);
    ZSize s = e->size();
    ZLayoutAttributes::readIntSize(element, s);
    e->_width = s.width;
    e->_height = s.height;
}

void ZGUIBase::readAlignment(XML::Element& element, void* self) {
    static_cast<ZGUIBase*>(self)->_alignment.readObject(element);
}

void ZGUIBase::readChildren(XML::Element& element, const XML::Binding* table) {
    // Chains the caller's table, or an empty one, with the geometry handlers. The array is on the
    // stack, which is enough because parsing finishes inside the call below.
    const XML::Binding own[5] = {
        XML::Binding(table ? table : &XML::Binding::terminator, nullptr),
        XML::Binding("Position", &ZGUIBase::readPosition, this),
        XML::Binding("Size", &ZGUIBase::readSize, this),
        XML::Binding("ZAlignment", &ZGUIBase::readAlignment, this),
        XML::Binding(),
    };
    ZGUIObject::readChildren(element, own);
}

void ZGUIBase::writeChildren(XML::Writer& writer) {
    const int h = _alignment.horizontal();
    const int v = _alignment.vertical();
    // Position is written as soon as one axis has alignment 0. Size is left out only when both
    // axes are justified, so a single justified axis still writes width and height.
    if (h == 0 || v == 0)
        ZLayoutAttributes::writeIntPoint(writer, "Position", position());
    if (h != ZAlignment::kAlignHJustify || v != ZAlignment::kAlignVJustify)
        ZLayoutAttributes::writeIntSize(writer, "Size", size());
    _alignment.writeObject(writer);
}

bool ZGUIBase::windowInEditMode(const ZWindow* window) {
    return window && window->editMode();
}

void ZGUIBase::updateWindow(ZWindow* window) {
    if (window)
        window->update();
}
