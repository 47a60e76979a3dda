/*
 * Turns calls into XML text and sends each piece straight to the sink. An element starts with
 * startElement, which closes its tag at once, or with beginStartTag, followed by attributes and
 * then closeStartTag or endEmptyElement. The depth and the stack of open names change together and
 * give an end tag its indentation and name. Attribute overloads convert the value to text and end
 * in writeRawAttribute, unless it equals a given default.
 */
#include "XMLWriter.h"

#include "XMLOutputSink.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace XML {

std::string xmlEscapeQuotes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out;
}

Writer::Writer(OutputSink* sink) : _sink(sink), _depth(0), _startTagOpen(false) {}

void Writer::write(const char* data, size_t length) {
    // The sink takes int lengths; longer texts go in pieces.
    while (length > 0) {
        const int piece = length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
        _sink->write(data, piece);
        data += piece;
        length -= static_cast<size_t>(piece);
    }
}

void Writer::write(const char* text) {
    write(text, std::strlen(text));
}

void Writer::indent() {
    for (int i = 0; i < _depth; ++i)
        write("\t", 1);
}

void Writer::writeDeclaration(const char* version, const char* encoding, bool standalone) {
    write("<?xml version=\"");
    write(version ? version : "");
    write("\" encoding=\"");
    write(encoding ? encoding : "");
    write("\" standalone=\"");
    write(standalone ? "yes" : "no");
    write("\"?>\n");
}

// The tag is closed here, so no attributes can follow. endElement needs the same mode: after a
// mode 1 start, ending with 0 puts the indentation inside the element's content.
void Writer::startElement(const char* name, int mode) {
    indent();
    write("<");
    write(name);
    write(">");
    if (mode != 1)
        write("\n");
    ++_depth;
    _names.push_back(name);
}

void Writer::beginStartTag(const char* name) {
    indent();
    write("<");
    write(name);
    ++_depth;
    _names.push_back(name);
    _startTagOpen = true;
}

void Writer::closeStartTag(int mode) {
    write(">");
    if (mode != 1)
        write("\n");
    _startTagOpen = false;
}

void Writer::endElement(int mode) {
    // More ends than starts is the caller's error; it writes nothing.
    if (_names.empty())
        return;
    // Lowered before indenting, so that the end tag lines up with its start tag.
    --_depth;
    if (mode != 1)
        indent();
    write("</");
    write(_names.back());
    _names.pop_back();
    write(">\n");
}

// Ends a tag that beginStartTag left open. closeStartTag must not have been called for it, as "/>"
// completes the start tag itself.
void Writer::endEmptyElement() {
    if (_names.empty())
        return;
    --_depth;
    _names.pop_back();
    write("/>\n");
    _startTagOpen = false;
}

// The writer buffers nothing, so there is nothing to flush; open elements are not ended.
void Writer::finish() {}

void Writer::writeLine(const char* text) {
    if (text)
        write(text);
    write("\n");
}

// The value goes out as given, so quotes in it must already be doubled. The length is passed
// because to_chars writes no terminating zero.
void Writer::writeRawAttribute(const char* name, const char* value, size_t length) {
    write(" ");
    write(name);
    write("=\"");
    write(value, length);
    write("\"");
}

void Writer::writeNumberAttribute(const char* name, double value) {
    // As "%g" in the C locale: six significant digits.
    char text[64];
    // Six digits hide the noise of a float widened to double: 0.1f prints as 0.1. Long results
    // such as -1.23457e-308 fit the buffer easily.
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    writeRawAttribute(name, text, static_cast<size_t>(r.ptr - text));
}

void Writer::writeAttribute(const char* name, int value) {
    char text[16];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    writeRawAttribute(name, text, static_cast<size_t>(r.ptr - text));
}

void Writer::writeAttribute(const char* name, unsigned value) {
    char text[16];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    writeRawAttribute(name, text, static_cast<size_t>(r.ptr - text));
}

void Writer::writeAttribute(const char* name, float value) {
    writeNumberAttribute(name, static_cast<double>(value));
}

void Writer::writeAttribute(const char* name, double value) {
    writeNumberAttribute(name, value);
}

void Writer::writeAttribute(const char* name, bool value) {
    const char* text = value ? "True" : "False";
    writeRawAttribute(name, text, std::strlen(text));
}

void Writer::writeAttribute(const char* name, const std::string& value) {
    const std::string escaped = xmlEscapeQuotes(value);
    writeRawAttribute(name, escaped.data(), escaped.size());
}

// Without this overload a string literal would select the bool one, since pointer to bool is a
// standard conversion and std::string needs a user-defined one.
void Writer::writeAttribute(const char* name, const char* value) {
    writeAttribute(name, std::string(value ? value : ""));
}

void Writer::writeAttribute(const char* name, int value, int defaultValue) {
    if (value != defaultValue)
        writeAttribute(name, value);
}

void Writer::writeAttribute(const char* name, float value, float defaultValue) {
    if (value != defaultValue)
        writeAttribute(name, value);
}

void Writer::writeAttribute(const char* name, bool value, bool defaultValue) {
    if (value != defaultValue)
        writeAttribute(name, value);
}

void Writer::writeAttribute(const char* name, const char* value, const char* defaultValue) {
    // Null counts as an empty string on both sides, so a null value with an empty default writes
    // nothing.
    const char* v = value ? value : "";
    const char* d = defaultValue ? defaultValue : "";
    if (std::strcmp(v, d) != 0)
        writeAttribute(name, v);
}

} // namespace XML
