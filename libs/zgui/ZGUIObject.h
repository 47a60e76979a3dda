#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace XML {
class Element;
class Writer;
struct Binding;
} // namespace XML

class CPStream;
class ZGUIClassFactory;

// Declares className() and the isKindOf chain of a class: its own name, then its base's chain.
#define ZGUI_CLASS(cls, base)                                                                                \
    const char* className() const override { return #cls; }                                                  \
    bool isKindOf(const char* kindName) const override {                                                     \
        return (kindName && std::strcmp(kindName, #cls) == 0) || base::isKindOf(kindName);                  \
    }

// Root of every object that can stand in a layout document: a reference count, a class identity
// by name and the hooks through which layouts are read and written.
class ZGUIObject {
public:
    ZGUIObject() : _ref(1) {}
    // A copy never inherits the count of its source.
    ZGUIObject(const ZGUIObject&) : _ref(1) {}
    // Assignment copies content, never the count.
    ZGUIObject& operator=(const ZGUIObject&) { return *this; }

    virtual const char* className() const { return "ZGUIObject"; }
    virtual bool isKindOf(const char* name) const { return name && std::strcmp(name, "ZGUIObject") == 0; }
    virtual ~ZGUIObject();
    // Called once on the root after the outermost layout load.
    virtual void finishLoad() {}
    // Takes the object created for element and reads it (true), or refuses it (false).
    virtual bool addChild(XML::Element& element, ZGUIObject* child);
    virtual void readAttributes(XML::Element& element);
    virtual void writeAttributes(XML::Writer& writer);
    // Parses the element's children with table first, then creates every other child element
    // through the class factory and offers it to addChild.
    virtual void readChildren(XML::Element& element, const XML::Binding* table);
    virtual void writeChildren(XML::Writer& writer);
    virtual bool shouldWrite() { return false; }
    virtual bool writesChildren() { return false; }
    // Called right after the object's element was read.
    virtual void loaded() {}

    void addRef() { ++_ref; }
    // Drops one reference and deletes the object at 0; asserts "_ref>0".
    void release();
    // The same, doing nothing for null.
    static void release(ZGUIObject* object);
    int32_t refCount() const { return _ref; }

    // Layout reading (one document into this object).
    bool loadFromStream(CPStream& stream);
    bool loadFromFile(const std::string& path);
    // The bytes of a document (what loadFromStream reads from the stream's file).
    bool loadFromMemory(const char* data, int size, const std::string& documentPath = std::string());
    void readObject(XML::Element& element);
    // Element handler: reads element into the ZGUIObject given as context.
    static void readElementInto(XML::Element& element, void* object);
    // Element handler: creates an object named like the element and offers it to the context.
    static void createChildElement(XML::Element& element, void* parent);

    // Layout writing.
    void writeObject(XML::Writer& writer);
    void saveToFile(const std::string& path);

    // Layout loads running now (nested includes counted); 0 when none runs.
    static int loadDepth();

    static ZGUIClassFactory sClassFactory;

private:
    int32_t _ref;
};
