// XML::Writer: writes a document element by element.
#pragma once

#include <string>
#include <vector>

namespace XML {

class OutputSink;

// Doubles every double quote, so that the parser reads the value back unchanged.
std::string xmlEscapeQuotes(const std::string& text);

// Writes a document sequentially: one element per line, one TAB of indentation per level,
// attribute values in double quotes, numbers in the C locale.
class Writer {
public:
    // The sink stays the caller's.
    explicit Writer(OutputSink* sink);

    void writeDeclaration(const char* version, const char* encoding, bool standalone);
    // Mode 1 keeps the element's text on the line of its start and end tags.
    void startElement(const char* name, int mode = 0);
    // The name must stay valid until its element is ended.
    void beginStartTag(const char* name);
    void closeStartTag(int mode = 0);
    void endElement(int mode = 0);
    void endEmptyElement();
    void finish();
    void writeLine(const char* text);

    void writeAttribute(const char* name, int value);
    void writeAttribute(const char* name, unsigned value);
    void writeAttribute(const char* name, float value);
    void writeAttribute(const char* name, double value);
    void writeAttribute(const char* name, bool value);
    void writeAttribute(const char* name, const std::string& value);
    void writeAttribute(const char* name, const char* value);
    // Nothing is written when the value equals the default.
    void writeAttribute(const char* name, int value, int defaultValue);
    void writeAttribute(const char* name, float value, float defaultValue);
    void writeAttribute(const char* name, bool value, bool defaultValue);
    void writeAttribute(const char* name, const char* value, const char* defaultValue);

private:
    void write(const char* text);
    void write(const char* data, size_t length);
    void indent();
    void writeRawAttribute(const char* name, const char* value, size_t length);
    void writeNumberAttribute(const char* name, double value);

    OutputSink* _sink;
    int _depth;
    std::vector<const char*> _names; // open elements, not copied
    bool _startTagOpen;
};

} // namespace XML
