/*
 * Joins a context-based XML parser to C++ handlers. The constructor installs a function that reads
 * the source and two callbacks, which turn a binding entry's target back into a handler and call
 * it. parse runs the document and turns a nonzero result into an exception; the position getters
 * read the same context.
 */
#include "XMLParser.h"

#include "XMLCore.h"
#include "XMLElement.h"
#include "XMLExceptions.h"
#include "XMLInputSource.h"

namespace XML {

namespace {

int readSource(XMLParserImpl* impl, char* buffer, int size) {
    return impl->source ? impl->source->read(buffer, size) : 0;
}

// An entry's own arg, when nonzero, takes the place of the base pointer passed to the callback.
void* handlerContext(const Binding* entry, void* base) {
    return entry->arg ? reinterpret_cast<void*>(entry->arg) : base;
}

// A handler's ParseException becomes the parse result; other exceptions pass through.
int elementCallback(XMLContext*, const Binding* entry, void* base, XMLElementRec* record) {
    ElementHandler handler = reinterpret_cast<ElementHandler>(entry->target);
    if (!handler)
        return 0;
    try {
        Element element(record);
        handler(element, handlerContext(entry, base));
    } catch (const ParseException& e) {
        return e.code();
    }
    return 0;
}

int textCallback(XMLContext*, const Binding* entry, void* base, const char* text, int length) {
    TextHandler handler = reinterpret_cast<TextHandler>(entry->target);
    if (handler)
        handler(text, length, handlerContext(entry, base));
    return 0;
}

} // namespace

Parser::Parser(InputSource* source) : _impl(new XMLParserImpl()) {
    _impl->read = readSource;
    _impl->source = source;
    // The context is handed the impl, so read and source are filled in first.
    _impl->context = xmlCreateContext(_impl);
    _impl->context->elementCallback = elementCallback;
    _impl->context->textCallback = textCallback;
    _impl->context->owner = this;
}

Parser::~Parser() {
    // The context was created with a pointer to the impl, so it goes first.
    xmlDestroyContext(_impl->context);
    delete _impl;
}

void Parser::parse(const Binding* table, void* base) {
    XMLContext* context = _impl->context;
    // The result is stored before the throw because the exception is built from this parser, whose
    // error() reads that field.
    context->error = xmlParseElements(context, table, base);
    if (context->error != 0)
        throw ParseException(*this);
}

int Parser::line() const {
    return _impl->context->line + 1;
}

int Parser::column() const {
    return _impl->context->column + 1;
}

int Parser::offset() const {
    return _impl->context->offset;
}

int Parser::error() const {
    return _impl->context->error;
}

void Parser::setUserData(void* data) {
    _impl->userData = data;
}

void* Parser::userData() const {
    return _impl->userData;
}

} // namespace XML
