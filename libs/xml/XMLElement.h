// XML::Element, a handle on the element that the parser has just read.
#pragma once

#include "XMLAttribute.h"
#include "XMLBinding.h"

#include <string>

struct XMLElementRec;

namespace XML {

class Parser;

// A handle on the element that the parser has just read, valid while its handler runs.
class Element {
public:
    explicit Element(XMLElementRec* record) : _record(record) {}

    const char* name() const;
    int attributeCount() const;
    Attribute& firstAttribute(Attribute& out) const;

    // The named attribute's value, else the default; valid while the handler runs.
    const char* getString(const char* name, const char* defaultValue) const;
    const std::string& getString(const char* name, std::string& out, const char* defaultValue) const;
    // Numbers read in the C locale; the default only when the attribute is absent.
    int getInt(const char* name, int& out, int defaultValue) const;
    unsigned getUInt(const char* name, unsigned& out, unsigned defaultValue) const;
    double getDouble(const char* name, double& out, double defaultValue) const;
    float getFloat(const char* name, float& out, float defaultValue) const;
    // "true"/"True" and "false"/"False"; any other value gives the default.
    int getBool(const char* name, bool& out, bool defaultValue) const;

    Parser* parser() const;
    bool isEmpty() const;

    // The text from the read position up to the next '<' or capacity bytes (not terminated), line
    // ends as LF; throws ParseException at the end of the input.
    int readText(char* buffer, int capacity);
    // Parses the element's content with the table up to its end tag; throws ParseException.
    void parseChildren(const Binding* table, void* base);

private:
    XMLElementRec* _record;
};

} // namespace XML
