#pragma once

#include "XMLParser.h"

#include <string>

// The parser of layout documents: an XML parser that knows the path of the document it reads
// (empty for a document from a stream), against which image declarations resolve.
class ZLayoutParser : public XML::Parser {
public:
    ZLayoutParser(XML::InputSource* source, const std::string& documentPath)
        : XML::Parser(source), _documentPath(documentPath) {}

    const std::string& documentPath() const { return _documentPath; }

private:
    std::string _documentPath;
};
