#pragma once

#include "CPAssert.h"
#include "CPPtrArray.h"
#include "ZGUIBase.h"

#include <string>
#include <vector>

// A snapshot of a child list that holds a reference to every child while a walk runs, so that
// handlers may add, remove or release children meanwhile.
template <class T> class ZTChildWalk {
public:
    explicit ZTChildWalk(const CPPtrArray<T>& children) : _children(children.elements()) {
        for (T* child : _children)
            child->addRef();
    }
    ~ZTChildWalk() {
        for (T* child : _children)
            child->release();
    }
    ZTChildWalk(const ZTChildWalk&) = delete;
    ZTChildWalk& operator=(const ZTChildWalk&) = delete;

    typename std::vector<T*>::const_iterator begin() const { return _children.begin(); }
    typename std::vector<T*>::const_iterator end() const { return _children.end(); }
    typename std::vector<T*>::const_reverse_iterator rbegin() const { return _children.rbegin(); }
    typename std::vector<T*>::const_reverse_iterator rend() const { return _children.rend(); }

private:
    std::vector<T*> _children;
};

// The element tree over T (controls or graphics): counted children, an uncounted parent, hit
// testing, invalidation travelling up and realignment travelling down.
template <class T> class ZTGUIBase : public ZGUIBase {
public:
    explicit ZTGUIBase(T* parent = nullptr, const char* name = nullptr) : ZGUIBase(name), _parent(parent) {}
    // Clones every child (a null clone is left out); the copy has no parent.
    ZTGUIBase(const ZTGUIBase& other) : ZGUIBase(other), _parent(nullptr) { cloneChildrenOf(other); }
    ZTGUIBase& operator=(const ZTGUIBase& other) {
        if (this == &other)
            return *this;
        ZGUIBase::operator=(other);
        releaseChildren();
        cloneChildrenOf(other);
        return *this;
    }
    // Leaves the parent's children without releasing (the count is already 0), then detaches and
    // releases the children.
    ~ZTGUIBase() override {
        if (_parent) {
            CPPtrArray<T>& siblings = _parent->_children;
            for (std::size_t i = 0; i < siblings.size(); ++i) {
                // Compared as addresses: the dying object is no longer a complete T.
                if (static_cast<const void*>(siblings[i]) == static_cast<const void*>(this)) {
                    siblings.take(i);
                    break;
                }
            }
            _parent = nullptr;
        }
        releaseChildren();
    }

    // Accepts kinds of T: appended, parented, then read from the element.
    bool addChild(XML::Element& element, ZGUIObject* child) override {
        T* node = dynamic_cast<T*>(child);
        if (!node)
            return false;
        appendChild(node);
        node->readObject(element);
        return true;
    }

    // The element's geometry, then every child once.
    void writeChildren(XML::Writer& writer) override {
        ZGUIBase::writeChildren(writer);
        for (T* child : _children)
            child->writeObject(writer);
    }

    // Realigns itself, then its children, then finishes the children, top-down.
    void finishLoad() override {
        if (_parent)
            realign(_parent);
        realignChildren();
        ZTChildWalk<T> walk(_children);
        for (T* child : walk)
            child->finishLoad();
    }

    void sizeChanged() override {
        {
            ZTChildWalk<T> walk(_children);
            for (T* child : walk)
                child->realignToParent(this);
        }
        if (_parent)
            _parent->childChanged(self());
    }
    void positionChanged() override {
        ZTChildWalk<T> walk(_children);
        for (T* child : walk)
            child->parentMoved(this);
    }
    void visibilityChanged(bool visible) override {
        ZTChildWalk<T> walk(_children);
        for (T* child : walk)
            child->parentVisibilityChanged(this, visible);
    }

    const ZGUIBase* parent() const override { return _parent; }
    ZGUIBase* parent() override { return _parent; }

    // Moves r into the parent's coordinates, cuts off what lies left of or above the parent's
    // origin and passes what remains up.
    void invalidateRect(const ZRect& rect) override {
        ZRect r = rect;
        r.offset(_x, _y);
        if (r.right < 0 || r.bottom < 0)
            return;
        if (r.left < 0)
            r.left = 0;
        if (r.top < 0)
            r.top = 0;
        if (r.isEmpty())
            return;
        if (ZGUIBase* p = parent())
            p->invalidateRect(r);
    }
    void redrawRect(const ZRect& r) override {
        invalidateRect(r);
        update();
    }
    bool inEditMode() override { return windowInEditMode(findWindow()); }

    virtual void parentVisibilityChanged(ZGUIBase* changed, bool visible) {
        ZTChildWalk<T> walk(_children);
        for (T* child : walk)
            child->parentVisibilityChanged(changed, visible);
    }
    virtual void parentMoved(ZGUIBase* moved) {
        ZTChildWalk<T> walk(_children);
        for (T* child : walk)
            child->parentMoved(moved);
    }
    virtual void realignToParent(ZGUIBase* parent) { realign(parent); }
    virtual void childChanged(T* /*child*/) {}
    // This element when it can be hit at p (own coordinates), else null.
    virtual T* hitSelf(const ZPoint& p) {
        if (!_selectable && !inEditMode())
            return nullptr;
        if (!_visible)
            return nullptr;
        if (p.x < 0 || p.x > _width - 1 || p.y < 0 || p.y > _height - 1)
            return nullptr;
        return self();
    }
    // The deepest element under p; children outside their parent's area are never found.
    virtual T* hitTest(const ZPoint& p) {
        T* hit = hitSelf(p);
        if (!hit)
            return nullptr;
        T* candidate = _mouseSelectable ? hit : nullptr;
        ZTChildWalk<T> walk(_children);
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            T* child = *it;
            if (T* found = child->hitTest(p - child->position()))
                return found;
        }
        return candidate;
    }
    virtual void setParent(T* parent) { _parent = parent; }
    virtual void update() {
        if (ZWindow* w = findWindow())
            updateWindow(w);
    }
    virtual const ZWindow* window() const { return nullptr; }
    virtual ZWindow* window() { return nullptr; }
    virtual void realignChildren() {
        ZTChildWalk<T> walk(_children);
        for (T* child : walk)
            child->realign(this);
    }
    virtual void realignSubtree() {
        ZTChildWalk<T> walk(_children);
        for (T* child : walk) {
            child->realign(this);
            child->realignSubtree();
        }
    }

    ZWindow* findWindow() {
        if (ZWindow* w = window())
            return w;
        return _parent ? _parent->findWindow() : nullptr;
    }
    void realignWithChildren() {
        if (_parent)
            realign(_parent);
        realignChildren();
    }

    // Appends child (asserting it is not there yet) and becomes its parent; the child array takes
    // over the caller's reference.
    void appendChild(T* child) {
        CP_ASSERT(_children.indexOf(child) < 0, "!_children.exists(child)", "ZGUIBase");
        _children.push_back(child);
        child->setParent(self());
    }
    // Takes child out of the children (detached, not released); false when it is not there.
    bool takeChild(T* child) {
        const int index = _children.indexOf(child);
        if (index < 0)
            return false;
        _children.take(static_cast<std::size_t>(index));
        child->setParent(nullptr);
        return true;
    }
    // Detaches and releases every child.
    void releaseChildren() {
        while (!_children.empty()) {
            T* child = _children.take(_children.size() - 1);
            static_cast<ZTGUIBase*>(child)->_parent = nullptr;
            child->release();
        }
    }

    T* parentElement() const { return _parent ? _parent->self() : nullptr; }
    const CPRefCopyPtrArray<T>& children() const { return _children; }
    std::size_t childCount() const { return _children.size(); }
    T* child(std::size_t index) const { return _children[index]; }

    // Lookups: exact, case-sensitive names; a kind of cls is an element whose isKindOf(cls) holds.
    T* childByName(const std::string& name) const {
        for (T* c : _children)
            if (c->name() == name)
                return c;
        return nullptr;
    }
    T* childOfClass(const char* cls) const {
        for (T* c : _children)
            if (c->isKindOf(cls))
                return c;
        return nullptr;
    }
    T* childByNameAndClass(const std::string& name, const char* cls) const {
        for (T* c : _children)
            if (c->isKindOf(cls) && c->name() == name)
                return c;
        return nullptr;
    }
    // Among the direct children first, then in each child's subtree in child order.
    T* findChild(const std::string& name, const char* cls) const {
        if (T* c = childByNameAndClass(name, cls))
            return c;
        for (T* c : _children)
            if (T* found = c->findChild(name, cls))
                return found;
        return nullptr;
    }
    T* findChildOfClass(const char* cls) const {
        if (T* c = childOfClass(cls))
            return c;
        for (T* c : _children)
            if (T* found = c->findChildOfClass(cls))
                return found;
        return nullptr;
    }
    T* findChildByName(const std::string& name) const {
        if (T* c = childByName(name))
            return c;
        for (T* c : _children)
            if (T* found = c->findChildByName(name))
                return found;
        return nullptr;
    }

protected:
    T* self() { return static_cast<T*>(this); }
    const T* self() const { return static_cast<const T*>(this); }

    CPRefCopyPtrArray<T> _children;
    // The parent element (a T); kept as the tree base so that clones made in a copy constructor
    // can point to it before it is complete.
    ZTGUIBase* _parent;

private:
    void cloneChildrenOf(const ZTGUIBase& other) {
        for (T* c : other._children) {
            T* copy = c->clone();
            if (!copy)
                continue;
            _children.push_back(copy);
            // Through the base: this element may still be under construction.
            static_cast<ZTGUIBase*>(copy)->_parent = this;
        }
    }
};
