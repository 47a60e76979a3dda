// The procedural core of the XML reader.
#pragma once

// The procedural core of the XML reader: the parse context, character input, the tokenizer,
// the parse loop over binding tables and the attribute functions that element access and the
// GUI classes use.

#include <cstdint>
#include <memory>
#include <vector>

namespace XML {
class Parser;
class InputSource;
struct Binding;
} // namespace XML

struct XMLContext;
struct XMLParserImpl;

enum {
    kXMLBufferSize = 2048,   // input buffer and token buffer
    kXMLPoolBlockNodes = 50, // attribute nodes per pool block
    kXMLAttributeNameSize = 24,
    kXMLAttributeValueSize = 2048,
    kXMLElementNameSize = 80,
    // Elements nest at most this deep; a deeper document is not well-formed. Handlers read
    // children by recursion, one level of the call stack per element level.
    kXMLMaxDepth = 256,
};

// One attribute of an open start tag.
struct XMLAttributeNode {
    XMLAttributeNode* next;
    char name[kXMLAttributeNameSize];
    char value[kXMLAttributeValueSize];
};

// The element being handled; lives while its handler runs.
struct XMLElementRec {
    XMLContext* context;
    char name[kXMLElementNameSize];
    XMLAttributeNode* attributes; // document order
    int depth;                    // after entering the element
    int isEmpty;                  // the tag ended with "/>"
};

typedef int (*XMLReadFunction)(XMLParserImpl* impl, char* buffer, int size);
// Called for element handlers; returns a ParseError code.
typedef int (*XMLElementCallback)(XMLContext* context, const XML::Binding* entry, void* base,
                                  XMLElementRec* element);
// Called for text, CDATA and comment handlers; returns a ParseError code.
typedef int (*XMLTextCallback)(XMLContext* context, const XML::Binding* entry, void* base, const char* text,
                               int length);

struct XMLParserImpl {
    XMLReadFunction read;
    XML::InputSource* source;
    XMLContext* context;
    void* userData;
};

struct XMLContext {
    XMLParserImpl* reader;
    int depth;  // element nesting, 0 outside the root
    int column; // from 0
    int line;   // from 0
    int offset; // characters consumed (saturates at INT_MAX)
    XML::Parser* owner;
    char* buffer;
    int capacity;
    int filled;
    char* readPos;
    int error;
    XMLAttributeNode* pool; // the first block of nodes
    XMLAttributeNode* freeList;
    int nodesInUse;
    XMLElementCallback elementCallback;
    XMLTextCallback textCallback;

    // Further blocks of nodes, added when deep layouts hold more attributes open at once.
    std::vector<std::unique_ptr<XMLAttributeNode[]>> extraBlocks;
    // The token buffer that the parse loops share (tokens are consumed before any recursion).
    char* token;
    // Bytes taken so far, never wrapping; tells whether a handler read anything.
    int64_t consumed;
    // The end of input (or a 0xFF byte) has been reached; stays set.
    bool atEnd;
};

enum XMLToken {
    XMLTokenEnd = 0,
    XMLTokenMalformed = 1,
    XMLTokenStartTagOpen = 2,
    XMLTokenEndTag = 3,
    XMLTokenEmptyTagClose = 4,
    XMLTokenAttribute = 5,
    XMLTokenTagClose = 6,
    XMLTokenText = 7,
    XMLTokenLineBreak = 8,
    XMLTokenBlanks = 9,
    XMLTokenPIOpen = 10,
    XMLTokenPIClose = 11,
    XMLTokenCommentOpen = 12,
    XMLTokenCDataOpen = 14,
    XMLTokenDeclarationOpen = 16,
};

// Context life cycle.
XMLContext* xmlCreateContext(XMLParserImpl* reader);
void xmlDestroyContext(XMLContext* context);

// Character input. xmlGetChar returns the next byte (0..254) or -1 at the end of the input; a byte
// 0xFF reads as the end.
int xmlGetChar(XMLContext* context);
int xmlPeekChar(XMLContext* context);
void xmlUngetChar(XMLContext* context);
bool xmlIsSpace(int c);
// Counts the line break that c makes inside text, comments or skipped content (CR LF once).
void xmlCountTextLineBreak(XMLContext* context, int c, int previous);

// Attribute nodes: taken zero-filled from the free list (which grows by a block when empty) and
// given back as a whole list.
XMLAttributeNode* xmlTakeAttributeNode(XMLContext* context);
void xmlReturnAttributeNodes(XMLContext* context, XMLAttributeNode* list);

// Reads one token into token (capacity in *length on entry, the token's length on return).
// Every token is NUL-terminated except Text and Blanks, which may fill the whole buffer.
XMLToken xmlNextToken(XMLContext* context, char* token, int* length, bool tagMode);

// Parses a sequence of elements with the table until the end tag that closes the depth it started
// at, or the end of the input. Returns a ParseError code.
int xmlParseElements(XMLContext* context, const XML::Binding* table, void* base);
int xmlParseStartTag(XMLContext* context, const char* name, int nameLength, const XML::Binding* table,
                     void* base);
int xmlApplyBinding(XMLContext* context, const XML::Binding* entry, void* base, XMLElementRec* element);
int xmlSkipElement(XMLContext* context, bool inContent, int targetDepth);
int xmlSkipProcessingInstruction(XMLContext* context);
int xmlSkipComment(XMLContext* context);
int xmlSkipCData(XMLContext* context);
int xmlSkipDeclaration(XMLContext* context);

// Table look-ups, nested tables included; *entryBase receives the base the entry applies to.
const XML::Binding* xmlFindBinding(const XML::Binding* table, void* base, const char* name, void** entryBase);
const XML::Binding* xmlFindAnyElementBinding(const XML::Binding* table, void* base, void** entryBase);
const XML::Binding* xmlFindBindingByType(const XML::Binding* table, void* base, int type, void** entryBase);

// The element's text from the read position up to the next '<' or capacity bytes, CR and CR LF
// stored as LF. Returns the bytes stored (not terminated), or -1 with the error "premature eof".
int xmlReadElementText(XMLContext* context, char* buffer, int capacity);

// Attribute functions.
XMLAttributeNode* xmlFindAttribute(const XMLElementRec* element, const char* name);
long xmlAttributeToLong(const XMLAttributeNode* node, long defaultValue);
unsigned long xmlAttributeToULong(const XMLAttributeNode* node, unsigned long defaultValue);
float xmlAttributeToFloat(const XMLAttributeNode* node, float defaultValue);
double xmlAttributeToDouble(const XMLAttributeNode* node, double defaultValue);
bool xmlAttributeToBool(const XMLAttributeNode* node, bool defaultValue);

// The text of a ParseError code, null for other codes.
const char* xmlErrorText(int code);
