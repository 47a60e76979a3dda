/*
 * Gives a handler access to the element record that the parser filled from a start tag. Attribute
 * look-ups go through xmlFindAttribute and the shared conversions, and leave the input alone.
 * readText and parseChildren advance the context's read position, so their order matters. Both
 * report failure by throwing a ParseException built from the parser that owns the context.
 */
#include "XMLElement.h"

#include "XMLCore.h"
#include "XMLExceptions.h"
#include "XMLParser.h"

namespace XML {

const char* Element::name() const {
    return _record->name;
}

int Element::attributeCount() const {
    int count = 0;
    for (const XMLAttributeNode* node = _record->attributes; node; node = node->next)
        ++count;
    return count;
}

// For an element without attributes, out wraps a null node.
Attribute& Element::firstAttribute(Attribute& out) const {
    out = Attribute(_record->attributes);
    return out;
}

const char* Element::getString(const char* name, const char* defaultValue) const {
    const XMLAttributeNode* node = xmlFindAttribute(_record, name);
    return node ? node->value : defaultValue;
}

const std::string& Element::getString(const char* name, std::string& out, const char* defaultValue) const {
    const char* value = getString(name, defaultValue);
    // A null default becomes an empty string, because std::string must not be assigned from a null
    // pointer.
    out.assign(value ? value : "");
    return out;
}

int Element::getInt(const char* name, int& out, int defaultValue) const {
    out = static_cast<int>(xmlAttributeToLong(xmlFindAttribute(_record, name), defaultValue));
    return out;
}

unsigned Element::getUInt(const char* name, unsigned& out, unsigned defaultValue) const {
    out = static_cast<unsigned>(xmlAttributeToULong(xmlFindAttribute(_record, name), defaultValue));
    return out;
}

double Element::getDouble(const char* name, double& out, double defaultValue) const {
    out = xmlAttributeToDouble(xmlFindAttribute(_record, name), defaultValue);
    return out;
}

float Element::getFloat(const char* name, float& out, float defaultValue) const {
    out = xmlAttributeToFloat(xmlFindAttribute(_record, name), defaultValue);
    return out;
}

int Element::getBool(const char* name, bool& out, bool defaultValue) const {
    out = xmlAttributeToBool(xmlFindAttribute(_record, name), defaultValue);
    return out ? 1 : 0;
}

Parser* Element::parser() const {
    return _record->context->owner;
}

bool Element::isEmpty() const {
    return _record->isEmpty != 0;
}

int Element::readText(char* buffer, int capacity) {
    // An empty element has no text: what follows its "/>" belongs to its parent.
    if (_record->isEmpty || capacity <= 0 || !buffer)
        return 0;
    const int n = xmlReadElementText(_record->context, buffer, capacity);
    // xmlReadElementText has already stored the code in the context when it returns a negative
    // count.
    if (n < 0)
        throw ParseException(*parser());
    return n;
}

void Element::parseChildren(const Binding* table, void* base) {
    if (_record->isEmpty)
        return;
    XMLContext* context = _record->context;
    // Runs a nested parse loop that returns once this element's end tag is read. The code is
    // stored before the throw because the exception takes it from the parser, not from this
    // result.
    context->error = xmlParseElements(context, table, base);
    if (context->error != 0)
        throw ParseException(*parser());
}

} // namespace XML
