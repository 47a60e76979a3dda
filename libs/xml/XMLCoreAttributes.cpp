// Attribute look-up and conversions of the procedural core.

#include "XMLCore.h"
#include "XMLNumber.h"

#include <cstring>

// Walks the list in order and compares names case-sensitively, so the first of two equal names
// wins. A null element or name counts as not found, which the conversions below turn into their
// default.
XMLAttributeNode* xmlFindAttribute(const XMLElementRec* element, const char* name) {
    if (!element || !name)
        return nullptr;
    for (XMLAttributeNode* node = element->attributes; node; node = node->next) {
        if (std::strcmp(node->name, name) == 0)
            return node;
    }
    return nullptr;
}

// Base 0 lets the prefix choose the base: "0x1F" gives 31 and "010" gives 8. A value that is
// present but holds no number gives 0, not the default.
long xmlAttributeToLong(const XMLAttributeNode* node, long defaultValue) {
    return node ? xmlStrtol(node->value, 0) : defaultValue;
}

unsigned long xmlAttributeToULong(const XMLAttributeNode* node, unsigned long defaultValue) {
    return node ? xmlStrtoul(node->value, 0) : defaultValue;
}

float xmlAttributeToFloat(const XMLAttributeNode* node, float defaultValue) {
    return node ? xmlNarrowToFloat(xmlStrtod(node->value)) : defaultValue;
}

double xmlAttributeToDouble(const XMLAttributeNode* node, double defaultValue) {
    return node ? xmlStrtod(node->value) : defaultValue;
}

// Only four exact spellings are recognised, so "TRUE" or "1" gives the default just as a missing
// attribute does.
bool xmlAttributeToBool(const XMLAttributeNode* node, bool defaultValue) {
    if (!node)
        return defaultValue;
    if (std::strcmp(node->value, "true") == 0 || std::strcmp(node->value, "True") == 0)
        return true;
    if (std::strcmp(node->value, "false") == 0 || std::strcmp(node->value, "False") == 0)
        return false;
    return defaultValue;
}
