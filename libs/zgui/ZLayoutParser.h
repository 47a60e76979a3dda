#pragma once

#include "XMLParser.h"

#include <memory>
#include <string>
#include <vector>

class CPStream;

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

// The bytes of the document a stream's file holds: a memory file's own bytes, else the file read
// whole into buffer (at most kMaxResourceFileBytes). False for no file, an empty one or a failed
// read.
bool zguiStreamDocument(CPStream& stream, std::vector<char>& buffer, const char*& data, int& size);

// Makes the input source of a document from the caller's context (may throw XML::FileException).
typedef std::unique_ptr<XML::InputSource> (*ZLayoutSourceMaker)(const void* context);

// Parses the whole document with table. A failure answers false and is shown in a message box
// titled with the exception's name (showErrors) or written to the debug trace.
bool zguiParseLayout(ZLayoutSourceMaker makeSource, const void* context, const std::string& documentPath,
                     const XML::Binding* table, void* base, bool showErrors);
