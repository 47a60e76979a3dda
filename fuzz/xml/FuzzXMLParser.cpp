// Fuzzes the XML reader: tokenizer, parse loop, skipping, element access, typed entries and text
// handlers, over sources that deliver the bytes in pieces of a size the input chooses. Every
// element's attributes are also written back with the writer and must read back unchanged.

#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLExceptions.h"
#include "XMLInputSource.h"
#include "XMLOutputSink.h"
#include "XMLParser.h"
#include "XMLWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the XML reader with arbitrary bytes and traps when a result breaks a rule checked here.
// The entry point parses with the generic table, whose element handler compares the attribute walk
// with the attribute count, sends the attributes through a writer and a second parser, then picks
// a way to read the content from the first letter of the element's name. Child elements can come
// back to the same handler, so nesting in the input becomes recursion here. A parse exception is a
// normal outcome if its code and position are in range.
class PieceSource : public XML::InputSource {
public:
    PieceSource(const char* data, size_t size, int piece) : _data(data), _size(size), _piece(piece) {}
    int read(char* buffer, int size) override {
        size_t n = static_cast<size_t>(size < _piece ? size : _piece);
        // Compares with what is left instead of adding to _pos; _pos never passes _size, so the
        // subtraction cannot wrap. At the end n becomes 0, and that is what read returns.
        if (n > _size - _pos)
            n = _size - _pos;
        std::memcpy(buffer, _data + _pos, n);
        _pos += n;
        return static_cast<int>(n);
    }

private:
    const char* _data;
    size_t _size;
    size_t _pos = 0;
    int _piece;
};

class StringSink : public XML::OutputSink {
public:
    void write(const char* data, int length) override { text.append(data, static_cast<size_t>(length)); }
    std::string text;
};

struct Counters {
    size_t textBytes = 0;
};

void onText(const char* text, int length, void* context) {
    // A null text is accepted only together with length 0.
    if (length < 0 || length > 2048 || (length > 0 && !text))
        __builtin_trap();
    static_cast<Counters*>(context)->textBytes += static_cast<size_t>(length);
}

void collect(XML::Element& element, void* context) {
    auto* out = static_cast<std::vector<std::pair<std::string, std::string>>*>(context);
    XML::Attribute a;
    for (element.firstAttribute(a); a.isValid(); a.next(a))
        out->emplace_back(a.name(), a.value());
}

// The attributes written with the writer read back as they were, or fail cleanly when the doubled
// quotes make a token longer than the reader takes.
void checkRoundTrip(const std::vector<std::pair<std::string, std::string>>& attributes) {
    StringSink sink;
    XML::Writer writer(&sink);
    writer.beginStartTag("e");
    bool fits = true;
    for (const auto& a : attributes) {
        writer.writeAttribute(a.first.c_str(), a.second);
        // The 3 covers the equals sign and the two quotes around the value. A one-letter name with
        // a value of 1022 quotes gives 1 + 3 + 2044 = 2048, one too many; with 1021 quotes it is
        // 2046 and must read back.
        if (a.first.size() + 3 + XML::xmlEscapeQuotes(a.second).size() > 2047)
            fits = false;
    }
    writer.endEmptyElement();
    std::vector<std::pair<std::string, std::string>> back;
    const XML::Binding table[] = {XML::Binding(collect, &back), XML::Binding::terminator};
    XML::MemoryInputSource source(sink.text.data(), static_cast<int>(sink.text.size()));
    XML::Parser parser(&source);
    try {
        parser.parse(table, nullptr);
        // Parsing without an exception is itself a failure when an attribute was too long. The
        // comparison also covers the order of the attributes and repeated names.
        if (!fits || back != attributes)
            __builtin_trap();
    } catch (const XML::ParseException& e) {
        if (fits || e.code() != XML::NotWellFormed)
            __builtin_trap();
    }
}

// Declared ahead because the table names onElement while onElement in turn parses with the table.
void onElement(XML::Element& element, void* context);

const XML::Binding* genericTable() {
    // Static, so the returned pointer stays valid after the call. The entries hold a null context,
    // yet onText dereferences its own, so the handlers depend on receiving the context given to
    // parse or parseChildren.
    static const XML::Binding table[] = {
        XML::Binding(onElement, nullptr),
        XML::Binding(XML::BindText, onText, nullptr),
        XML::Binding(XML::BindCData, onText, nullptr),
        XML::Binding(XML::BindComment, onText, nullptr),
        XML::Binding::terminator,
    };
    return table;
}

void onElement(XML::Element& element, void* context) {
    std::vector<std::pair<std::string, std::string>> attributes;
    XML::Attribute a;
    for (element.firstAttribute(a); a.isValid(); a.next(a)) {
        attributes.emplace_back(a.name(), a.value());
        int i = 0;
        unsigned u = 0;
        float f = 0;
        double d = 0;
        bool b = false;
        std::string s;
        // The same text goes through every conversion whatever it holds; the results are dropped,
        // since only a crash or a bad exception matters.
        element.getInt(a.name(), i, 0);
        element.getUInt(a.name(), u, 0);
        element.getFloat(a.name(), f, 0);
        element.getDouble(a.name(), d, 0);
        element.getBool(a.name(), b, false);
        element.getString(a.name(), s, nullptr);
    }
    if (static_cast<int>(attributes.size()) != element.attributeCount())
        __builtin_trap();
    checkRoundTrip(attributes);

    switch (element.name()[0]) {
    case 't': {
        char buffer[64];
        // A result of exactly 64, the whole buffer, is accepted.
        const int n = element.readText(buffer, sizeof buffer);
        if (n < 0 || n > static_cast<int>(sizeof buffer))
            __builtin_trap();
        break;
    }
    case 'v': {
        static const char* const names[] = {"a", "b", "c"};
        int i = 0, e = 0;
        unsigned u = 0;
        float f = 0;
        double d = 0;
        bool b = false;
        char buffer[8];
        std::string s;
        // The entries point at the locals above, which therefore have to live until parseChildren
        // returns. The 8 and the 3 must stay equal to the sizes of buffer and names.
        const XML::Binding typed[] = {
            XML::Binding("i", &i, -5, 5),
            XML::Binding("u", &u),
            XML::Binding("f", &f, -1, 1),
            XML::Binding("d", &d),
            XML::Binding("b", &b),
            XML::Binding("c", buffer, 8),
            XML::Binding("s", &s),
            XML::Binding("e", &e, names, 3),
            XML::Binding(genericTable(), nullptr),
            XML::Binding::terminator,
        };
        element.parseChildren(typed, context);
        break;
    }
    case 's':
        break; // content skipped by the parser
    default:
        element.parseChildren(genericTable(), context);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The selector byte must exist before data[0] is read, and the upper limit keeps sizes well
    // within int.
    if (size < 1 || size > (1u << 20))
        return 0;
    // The first byte picks how many bytes the source delivers per read.
    const int piece = data[0] == 0 ? 1 << 20 : data[0];
    PieceSource source(reinterpret_cast<const char*>(data) + 1, size - 1, piece);
    Counters counters;
    XML::Parser parser(&source);
    try {
        parser.parse(genericTable(), &counters);
    } catch (const XML::ParseException& e) {
        // Only ParseException is caught, so any other exception type leaves the function and
        // counts as a failure.
        if (e.code() < 1 || e.code() > 3 || e.line() < 1 || e.column() < 1)
            __builtin_trap();
    }
    return 0;
}
