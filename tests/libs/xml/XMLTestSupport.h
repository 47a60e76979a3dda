// Helpers shared by the XML tests.
#pragma once

// Helpers shared by the XML tests: a source that delivers its bytes in small pieces, a sink into a
// string, a generic tree built through the parser's handlers, its canonical dump (the same form that
// etree_dump.py prints), and running an outside program with an argument vector.

#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLInputSource.h"
#include "XMLOutputSink.h"
#include "XMLParser.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xmltest {

// Delivers at most chunk bytes per read, so that tokens straddle the parser's buffer refills.
class ChunkSource : public XML::InputSource {
public:
    ChunkSource(std::string data, int chunk) : _data(std::move(data)), _chunk(chunk) {}
    int read(char* buffer, int size) override {
        const size_t left = _data.size() - _pos;
        size_t n = static_cast<size_t>(size < _chunk ? size : _chunk);
        if (n > left)
            n = left;
        _data.copy(buffer, n, _pos);
        _pos += n;
        return static_cast<int>(n);
    }

private:
    std::string _data;
    int _chunk;
    size_t _pos = 0;
};

class StringSink : public XML::OutputSink {
public:
    void write(const char* data, int length) override { text.append(data, static_cast<size_t>(length)); }
    std::string text;
};

struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text; // before the first child
    std::string tail; // after this element, inside its parent
    std::vector<std::unique_ptr<Node>> children;
};

inline void appendText(const char* text, int length, void* context) {
    Node* node = static_cast<Node*>(context);
    std::string& target = node->children.empty() ? node->text : node->children.back()->tail;
    target.append(text, static_cast<size_t>(length));
}

inline void buildElement(XML::Element& element, void* context);

// The children table of the generic tree: every element, text and CDATA.
inline const XML::Binding* childTable() {
    static const XML::Binding table[] = {
        XML::Binding(buildElement, nullptr),
        XML::Binding(XML::BindText, appendText, nullptr),
        XML::Binding(XML::BindCData, appendText, nullptr),
        XML::Binding::terminator,
    };
    return table;
}

inline void buildElement(XML::Element& element, void* context) {
    Node* parent = static_cast<Node*>(context);
    parent->children.emplace_back(new Node());
    Node* node = parent->children.back().get();
    node->name = element.name();
    XML::Attribute a;
    for (element.firstAttribute(a); a.isValid(); a.next(a))
        node->attributes.emplace_back(a.name(), a.value());
    element.parseChildren(childTable(), node);
}

// Escapes every byte outside '!'..'~' and the dump's own delimiters as \xHH.
inline std::string escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x21 || c > 0x7E || c == '(' || c == ')' || c == ',' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string dump(const Node& node) {
    std::string out = "E(" + escape(node.name);
    for (const auto& a : node.attributes)
        out += " A(" + escape(a.first) + "," + escape(a.second) + ")";
    out += " T(" + escape(node.text) + ")";
    for (const auto& child : node.children)
        out += " " + dump(*child);
    out += " L(" + escape(node.tail) + "))";
    return out;
}

// The document's top-level elements (text outside them is not kept).
inline std::unique_ptr<Node> parseTree(XML::InputSource& source) {
    std::unique_ptr<Node> document(new Node());
    const XML::Binding table[] = {XML::Binding(buildElement, nullptr), XML::Binding::terminator};
    XML::Parser parser(&source);
    parser.parse(table, document.get());
    return document;
}

inline std::unique_ptr<Node> parseTree(const std::string& text, int chunk) {
    ChunkSource source(text, chunk);
    return parseTree(source);
}

// The dump of the first top-level element, "" when there is none.
inline std::string parseDump(const std::string& text, int chunk = 1 << 20) {
    std::unique_ptr<Node> document = parseTree(text, chunk);
    return document->children.empty() ? std::string() : dump(*document->children.front());
}

// Runs a program found on PATH with the given arguments; stdout and stderr go to *output.
// Returns the exit status, or -1 when the program could not be started.
int runProgram(const std::vector<std::string>& argv, std::string* output);

// A fresh temporary folder, removed with its files by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

void writeFile(const std::string& path, const std::string& data);

} // namespace xmltest
