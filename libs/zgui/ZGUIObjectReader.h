#pragma once

#include "ZGUIObject.h"

#include <string>

// Reads a document whose top-level objects are created through the class factory and keeps
// the first of them as its root.
class ZGUIObjectReader : public ZGUIObject {
public:
    ZGUIObjectReader() = default;
    // A copy holds its own reference to the same root.
    ZGUIObjectReader(const ZGUIObjectReader& other);
    ZGUIObjectReader& operator=(const ZGUIObjectReader&) = delete;
    ~ZGUIObjectReader() override;
    ZGUI_CLASS(ZGUIObjectReader, ZGUIObject)

    virtual ZGUIObjectReader* clone() const { return new ZGUIObjectReader(*this); }
    // The first object offered becomes the root and is read; later ones are refused.
    bool addChild(XML::Element& element, ZGUIObject* child) override;
    // The root read from the file (null for an empty path or when no object was created).
    ZGUIObject* loadFile(const std::string& path);
    ZGUIObject* root() const { return _root; }

private:
    ZGUIObject* _root = nullptr;
};
