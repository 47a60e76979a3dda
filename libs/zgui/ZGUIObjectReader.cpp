#include "ZGUIObjectReader.h"

ZGUIObjectReader::ZGUIObjectReader(const ZGUIObjectReader& other) : ZGUIObject(other), _root(other._root) {
    if (_root)
        _root->addRef();
}

ZGUIObjectReader::~ZGUIObjectReader() {
    ZGUIObject::release(_root);
}

bool ZGUIObjectReader::addChild(XML::Element& element, ZGUIObject* child) {
    if (_root)
        return false;
    // Kept before it is read, so that a read that fails half-way still releases it.
    _root = child;
    child->readObject(element);
    return true;
}
