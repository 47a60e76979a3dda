/*
 * Carries the recursion that turns XML elements into objects and back. readObject reads
 * attributes, then children, then calls loaded; a child without its own handler is created by name
 * through the class factory and offered to the parent's addChild, which reads it in turn. Writing
 * follows the same tree through the virtual hooks, and a shared counter limits how deep reading
 * may go.
 */
#include "ZGUIObject.h"

#include "CPAssert.h"
#include "CPUtilities.h"
#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZGUIClassFactory.h"

namespace {

// Element nesting of the layout reader, across included documents: every level costs stack, so
// deeper elements are skipped with a trace.
constexpr int kMaxElementNesting = 96;
int gReadNesting = 0;

struct NestingLevel {
    NestingLevel() { ++gReadNesting; }
    ~NestingLevel() { --gReadNesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

} // namespace

ZGUIObject::~ZGUIObject() = default;

void ZGUIObject::release() {
    CP_ASSERT(_ref > 0, "_ref>0", "ZGUIObject");
    // The object may be gone after this, so the caller must not touch it again.
    if (--_ref == 0)
        delete this;
}

void ZGUIObject::release(ZGUIObject* object) {
    if (object)
        object->release();
}

bool ZGUIObject::addChild(XML::Element&, ZGUIObject*) {
    return false;
}

void ZGUIObject::readAttributes(XML::Element&) {}

void ZGUIObject::writeAttributes(XML::Writer&) {}

void ZGUIObject::writeChildren(XML::Writer&) {}

void ZGUIObject::readChildren(XML::Element& element, const XML::Binding* table) {
    // With 96 levels open, the next element's children are skipped, but its attributes have
    // already been read and loaded still runs.
    if (gReadNesting >= kMaxElementNesting) {
        debugTrace("%s: elements nested more than %d levels deep are skipped", element.name(), kMaxElementNesting);
        return;
    }
    NestingLevel level;
    const XML::Binding bindings[3] = {
        XML::Binding(table ? table : &XML::Binding::terminator, this),
        XML::Binding(&ZGUIObject::createChildElement, this),
        XML::Binding(),
    };
    // The bindings and the nesting level are local and must last through this call, which reads
    // all descendants.
    element.parseChildren(bindings, this);
}

void ZGUIObject::readObject(XML::Element& element) {
    readAttributes(element);
    readChildren(element, nullptr);
    loaded();
}

void ZGUIObject::readElementInto(XML::Element& element, void* object) {
    static_cast<ZGUIObject*>(object)->readObject(element);
}

void ZGUIObject::createChildElement(XML::Element& element, void* parent) {
    ZGUIObject* object = sClassFactory.create(element.name());
    if (!object) {
        debugTrace("ZGUIObject::sClassFactory: Failed to create %s", element.name());
        return;
    }
    // A refused object was never shared: it is deleted, not released.
    if (!static_cast<ZGUIObject*>(parent)->addChild(element, object))
        delete object;
}

void ZGUIObject::writeObject(XML::Writer& writer) {
    const bool attributes = shouldWrite();
    const bool children = writesChildren();
    if (!attributes && !children)
        return;
    writer.beginStartTag(className());
    if (attributes)
        writeAttributes(writer);
    // Attributes alone give an empty element. If only children are written, the start tag carries
    // no attributes; if neither is wanted, nothing is written at all.
    if (attributes && !children) {
        writer.endEmptyElement();
        return;
    }
    writer.closeStartTag();
    writeChildren(writer);
    writer.endElement();
}
