// XML::Attribute, a handle on one attribute of the element being read.
#pragma once

struct XMLAttributeNode;

namespace XML {

// A handle on one attribute of the element being handled; null past the last one.
class Attribute {
public:
    Attribute() : _node(nullptr) {}
    explicit Attribute(XMLAttributeNode* node) : _node(node) {}

    // Sets out to the following attribute (null at the end) and returns it.
    Attribute& next(Attribute& out) const;
    const char* name() const;
    const char* value() const; // null for a null handle
    bool isValid() const { return _node != nullptr; }

private:
    XMLAttributeNode* _node;
};

} // namespace XML
