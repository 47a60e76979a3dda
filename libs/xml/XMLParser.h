// XML::Parser: reads one document through binding tables.
#pragma once

#include "XMLBinding.h"

struct XMLParserImpl;

namespace XML {

class InputSource;

// Reads one document from a source (which stays the caller's and must outlive the parser),
// calling the handlers of a binding table for the elements it meets.
class Parser {
public:
    explicit Parser(InputSource* source);
    virtual ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Parses the whole document; throws ParseException when it fails.
    void parse(const Binding* table, void* base);

    int line() const;   // from 1
    int column() const; // from 1
    int offset() const; // characters consumed
    int error() const;

    void setUserData(void* data);
    void* userData() const;

private:
    XMLParserImpl* _impl;
};

} // namespace XML
