// The parse loop over binding tables: sequences of elements, start tags, skipping, look-ups,
// the typed binders and the element text.

#include "XMLBinding.h"
#include "XMLCore.h"
#include "XMLExceptions.h"
#include "XMLNumber.h"

#include <climits>
#include <cstring>
#include <string>

using XML::Binding;

namespace {

// Adds on integers rather than on a char pointer, so a null base plus an offset simply yields that
// offset as an address. Negative offsets work through unsigned wrap-around.
void* offsetPointer(void* pointer, int offset) {
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pointer) + static_cast<intptr_t>(offset));
}

// A non-zero arg is an absolute address that replaces the inherited base; the offset is added in
// both cases. With base 0x1000, arg 0 and offset 16, the nested table works on 0x1010.
void* nestedBase(const Binding* entry, void* base) {
    return offsetPointer(entry->arg ? reinterpret_cast<void*>(entry->arg) : base, entry->offset);
}

// Reads content up to a three- or two-byte terminator ("-->", "]]>", "]>"), handing it to the
// handler in chunks of at most a buffer when one is bound, else dropping it.
int readDelimited(XMLContext* context, const char* terminator, const Binding* entry, void* base) {
    const int termLength = static_cast<int>(std::strlen(terminator));
    // The chunk shares the context's token buffer, so the text of the last token is gone once
    // bytes are emitted.
    char* chunk = context->token;
    int length = 0;
    int matched = 0;
    int previous = -1;
    int result = 0;
    // Without an entry the byte is dropped. After a failed callback the remaining bytes are
    // dropped too, so the handler is not called again before its code is returned.
    auto emit = [&](char c) {
        if (!entry || result != 0)
            return;
        chunk[length++] = c;
        if (length == kXMLBufferSize) {
            result = context->textCallback(context, entry, base, chunk, length);
            length = 0;
        }
    };
    for (;;) {
        const int c = xmlGetChar(context);
        if (c < 0)
            return XML::PrematureEof;
        xmlCountTextLineBreak(context, c, previous);
        previous = c;
        // Matching bytes are held back and only counted in matched, because they are content if
        // the terminator does not complete. In "a-b" the '-' is held, then emitted when 'b'
        // arrives.
        if (c == terminator[matched]) {
            if (++matched == termLength)
                break;
            continue;
        }
        // This works because every terminator byte but the last is the same. For "--->" the third
        // '-' arrives with matched at 2: one '-' is emitted, matched stays 2, and '>' completes
        // the match.
        if (matched == termLength - 1 && c == terminator[0]) {
            // "---": the first '-' is content, the last two may still start the terminator.
            emit(terminator[0]);
        } else {
            for (int i = 0; i < matched; ++i)
                emit(terminator[i]);
            matched = 0;
            if (c == terminator[0])
                matched = 1;
            else
                emit(static_cast<char>(c));
        }
        if (result != 0)
            return result;
    }
    // Hands over the last partial chunk. An empty body, or one that ended exactly on a full chunk,
    // causes no further call, unlike readText.
    if (entry && result == 0 && length > 0)
        result = context->textCallback(context, entry, base, chunk, length);
    return result;
}

// Text after a Text token: the token is the first chunk, the rest up to '<' follows in full chunks
// and a last (possibly empty) one.
int readText(XMLContext* context, int tokenLength, const Binding* entry, void* base) {
    char* chunk = context->token;
    // The token text has to be delivered first, since the loop below refills the same buffer from
    // its start.
    if (entry) {
        const int result = context->textCallback(context, entry, base, chunk, tokenLength);
        if (result != 0)
            return result;
    }
    int length = 0;
    // The token's last byte is carried over so that a CR LF split between the token and the rest
    // is still seen as a pair. The unsigned cast keeps byte 0xFF from turning into -1, the mark
    // for no previous byte.
    int previous = tokenLength > 0 ? static_cast<unsigned char>(chunk[tokenLength - 1]) : -1;
    for (;;) {
        const int c = xmlGetChar(context);
        if (c < 0)
            return XML::PrematureEof;
        if (c == '<') {
            // The '<' is put back because the next token has to start with it.
            xmlUngetChar(context);
            break;
        }
        xmlCountTextLineBreak(context, c, previous);
        previous = c;
        // Unbound text is still read to its end, with its line breaks counted.
        if (!entry)
            continue;
        chunk[length++] = static_cast<char>(c);
        if (length == kXMLBufferSize) {
            const int result = context->textCallback(context, entry, base, chunk, length);
            if (result != 0)
                return result;
            length = 0;
        }
    }
    // The closing call is made even with length 0. If the token already held all of "abc", the
    // handler is called with 3 and then with 0.
    return entry ? context->textCallback(context, entry, base, chunk, length) : 0;
}

// The element's text for a typed binder, terminated; an empty element has none.
int readBoundText(XMLContext* context, const XMLElementRec* element, char* buffer, int capacity) {
    // The buffer must hold capacity + 1 bytes, as the terminator goes after up to capacity
    // characters. Longer text stays in the input for the enclosing parse loop, which also takes
    // the end tag.
    int n = 0;
    if (!element->isEmpty) {
        n = xmlReadElementText(context, buffer, capacity);
        if (n < 0)
            return -1;
    }
    buffer[n] = '\0';
    return n;
}

// Keeps the low bytes of the value, so 300 stored with size 1 becomes 44, and unsigned values keep
// their bit pattern. memcpy avoids any demand on the destination's alignment. A size other than 1,
// 2, 4 or 8 leaves the destination untouched.
void storeInteger(void* destination, int size, long long value) {
    switch (size) {
    case 1: {
        const int8_t v = static_cast<int8_t>(value);
        std::memcpy(destination, &v, 1);
        break;
    }
    case 2: {
        const int16_t v = static_cast<int16_t>(value);
        std::memcpy(destination, &v, 2);
        break;
    }
    case 4: {
        const int32_t v = static_cast<int32_t>(value);
        std::memcpy(destination, &v, 4);
        break;
    }
    case 8: {
        const int64_t v = static_cast<int64_t>(value);
        std::memcpy(destination, &v, 8);
        break;
    }
    default:
        break;
    }
}

// Reads the element's text into a local buffer, converts it by the entry's type and writes the
// result to the destination. Returns 0, or the error that the text reader left in the context.
int bindTyped(XMLContext* context, const Binding* entry, void* base, const XMLElementRec* element) {
    // A fixed target address takes precedence over the offset into the base.
    void* destination = entry->target ? entry->target : offsetPointer(base, entry->offset);
    // Both limits at 0 mean no clamping; if either is set, both apply. With arg 0 and arg2 100,
    // "150" gives 100 and "-5" gives 0.
    const bool clamp = entry->arg != 0 || entry->arg2 != 0;
    char text[1024];
    switch (entry->type) {
    case XML::BindInt: {
        if (readBoundText(context, element, text, 40) < 0)
            return context->error;
        // Element text is always decimal, unlike attributes: "010" gives 10 here, and "0x10" gives
        // 0 because conversion stops at the 'x'.
        long value = xmlStrtol(text, 10);
        if (clamp)
            value = value < entry->arg ? static_cast<long>(entry->arg)
                                       : (value > entry->arg2 ? static_cast<long>(entry->arg2) : value);
        storeInteger(destination, entry->size, value);
        return 0;
    }
    case XML::BindUnsigned: {
        if (readBoundText(context, element, text, 40) < 0)
            return context->error;
        unsigned long value = xmlStrtoul(text, 10);
        const unsigned long lo = static_cast<unsigned long>(entry->arg);
        // Limits are compared as unsigned, so an arg2 of -1 becomes the largest value and leaves
        // the upper end open.
        const unsigned long hi = static_cast<unsigned long>(entry->arg2);
        if (clamp)
            value = value < lo ? lo : (value > hi ? hi : value);
        storeInteger(destination, entry->size, static_cast<long long>(value));
        return 0;
    }
    case XML::BindFloat: {
        if (readBoundText(context, element, text, 40) < 0)
            return context->error;
        float value = xmlNarrowToFloat(xmlStrtod(text));
        // The limits come from integer fields, so a float range can only have whole-number ends.
        // NaN fails both comparisons and passes through unclamped.
        const float lo = static_cast<float>(entry->arg);
        const float hi = static_cast<float>(entry->arg2);
        if (clamp)
            value = value < lo ? lo : (value > hi ? hi : value);
        std::memcpy(destination, &value, sizeof value);
        return 0;
    }
    case XML::BindDouble: {
        if (readBoundText(context, element, text, 80) < 0)
            return context->error;
        double value = xmlStrtod(text);
        // For doubles, arg and arg2 are addresses of the limits, and a null one leaves that end
        // open. With arg pointing to 0.0 and arg2 null, "-1.5" gives 0.0 and "1e9" stays.
        if (entry->arg && value < *reinterpret_cast<const double*>(entry->arg))
            value = *reinterpret_cast<const double*>(entry->arg);
        if (entry->arg2 && value > *reinterpret_cast<const double*>(entry->arg2))
            value = *reinterpret_cast<const double*>(entry->arg2);
        std::memcpy(destination, &value, sizeof value);
        return 0;
    }
    case XML::BindBool: {
        if (readBoundText(context, element, text, 40) < 0)
            return context->error;
        // Any other text, including none, stores 0; there is no default as with attributes.
        const bool value = std::strcmp(text, "True") == 0 || std::strcmp(text, "true") == 0;
        storeInteger(destination, entry->size, value ? 1 : 0);
        return 0;
    }
    case XML::BindCharBuffer: {
        // arg is the buffer's capacity: at most capacity - 1 characters and the terminator.
        if (entry->arg <= 0)
            return 0;
        const int capacity = entry->arg > INT_MAX ? INT_MAX : static_cast<int>(entry->arg);
        if (readBoundText(context, element, static_cast<char*>(destination), capacity - 1) < 0)
            return context->error;
        return 0;
    }
    case XML::BindString: {
        const int n = readBoundText(context, element, text, 1023);
        if (n < 0)
            return context->error;
        // The explicit length keeps any zero bytes in the text.
        static_cast<std::string*>(destination)->assign(text, static_cast<size_t>(n));
        return 0;
    }
    case XML::BindEnum: {
        if (readBoundText(context, element, text, 80) < 0)
            return context->error;
        const char* const* names = reinterpret_cast<const char* const*>(entry->arg);
        // Stores the index of the first equal name: with "left" and "right", the text "right"
        // stores 1. Null names are passed over, and unknown text leaves the destination as it was.
        for (intptr_t i = 0; names && i < entry->arg2; ++i) {
            if (names[i] && std::strcmp(names[i], text) == 0) {
                storeInteger(destination, entry->size, static_cast<long long>(i));
                break;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace

// Searches depth first in table order, entering a nested table at its place in the list, so an
// earlier entry hides a later one of the same name. The entry's type is not checked. entryBase is
// written only on a match, with the base of the table that holds the entry. Each table must finish
// with a BindEnd entry.
const Binding* xmlFindBinding(const Binding* table, void* base, const char* name, void** entryBase) {
    for (const Binding* entry = table; entry && entry->type != XML::BindEnd; ++entry) {
        if (entry->type == XML::BindTable) {
            const Binding* found = xmlFindBinding(static_cast<const Binding*>(entry->target),
                                                  nestedBase(entry, base), name, entryBase);
            if (found)
                return found;
        } else if (entry->name && std::strcmp(entry->name, name) == 0) {
            *entryBase = base;
            return entry;
        }
    }
    return nullptr;
}

// Looks for an element entry without a name, which serves as a catch-all. xmlParseStartTag asks
// for it only after the search by name has failed everywhere, so its place in the table cannot
// hide a named entry.
const Binding* xmlFindAnyElementBinding(const Binding* table, void* base, void** entryBase) {
    for (const Binding* entry = table; entry && entry->type != XML::BindEnd; ++entry) {
        if (entry->type == XML::BindTable) {
            const Binding* found = xmlFindAnyElementBinding(static_cast<const Binding*>(entry->target),
                                                            nestedBase(entry, base), entryBase);
            if (found)
                return found;
        } else if (entry->type == XML::BindElement && !entry->name) {
            *entryBase = base;
            return entry;
        }
    }
    return nullptr;
}

// Returns the first entry of the type whatever its name. Later ones of the same type in this table
// or its nested tables are not used.
const Binding* xmlFindBindingByType(const Binding* table, void* base, int type, void** entryBase) {
    for (const Binding* entry = table; entry && entry->type != XML::BindEnd; ++entry) {
        if (entry->type == XML::BindTable) {
            const Binding* found = xmlFindBindingByType(static_cast<const Binding*>(entry->target),
                                                        nestedBase(entry, base), type, entryBase);
            if (found)
                return found;
        } else if (entry->type == type) {
            *entryBase = base;
            return entry;
        }
    }
    return nullptr;
}

int xmlReadElementText(XMLContext* context, char* buffer, int capacity) {
    int n = 0;
    // Stops at '<' or at capacity, whichever comes first; a capacity of 0 reads nothing and
    // returns 0.
    while (n < capacity) {
        const int c = xmlGetChar(context);
        if (c < 0) {
            // The code goes into the context because the return value only says that reading
            // failed.
            context->error = XML::PrematureEof;
            return -1;
        }
        if (c == '<') {
            xmlUngetChar(context);
            break;
        }
        if (c == '\r') {
            // CR LF is taken as one unit and a lone CR also becomes LF, so "a\r\nb" fills three
            // bytes and a pair is not split at capacity.
            if (xmlPeekChar(context) == '\n')
                xmlGetChar(context);
            xmlCountTextLineBreak(context, '\r', -1);
            buffer[n++] = '\n';
        } else {
            xmlCountTextLineBreak(context, c, -1);
            buffer[n++] = static_cast<char>(c);
        }
    }
    return n;
}

// Without an entry the body is read and dropped, while its line breaks still count towards the
// position.
int xmlSkipComment(XMLContext* context) {
    return readDelimited(context, "-->", nullptr, nullptr);
}

int xmlSkipCData(XMLContext* context) {
    return readDelimited(context, "]]>", nullptr, nullptr);
}

// A plain '>' does not end the declaration, so declarations nested between the brackets are passed
// over.
int xmlSkipDeclaration(XMLContext* context) {
    return readDelimited(context, "]>", nullptr, nullptr);
}

int xmlSkipProcessingInstruction(XMLContext* context) {
    for (;;) {
        // length is the buffer's capacity going in and the token's length coming out, so it is
        // reset before every call.
        int length = kXMLBufferSize;
        const XMLToken token = xmlNextToken(context, context->token, &length, true);
        if (context->error != 0)
            return context->error;
        if (token == XMLTokenPIClose)
            return 0;
        // The instruction is read with the same token mode as a start tag. Anything but attributes
        // and blanks before its close, the end of the input included, is an error.
        if (token != XMLTokenAttribute && token != XMLTokenBlanks)
            return XML::NotWellFormed;
    }
}

// Drops input until the depth falls to targetDepth; the caller must already have counted the
// element. For an element at depth 3 with target 2, a nested start tag raises the depth to 4, its
// end tag restores 3, and the element's own end tag ends the loop at 2.
int xmlSkipElement(XMLContext* context, bool inContent, int targetDepth) {
    int previous = -1;
    while (context->depth > targetDepth) {
        // Text is dropped byte by byte up to the next '<' instead of being tokenized, so its
        // length does not matter.
        if (inContent) {
            for (;;) {
                const int c = xmlGetChar(context);
                if (c < 0)
                    return XML::PrematureEof;
                if (c == '<') {
                    xmlUngetChar(context);
                    break;
                }
                xmlCountTextLineBreak(context, c, previous);
                previous = c;
            }
        }
        inContent = true;
        previous = -1;
        int length = kXMLBufferSize;
        const XMLToken token = xmlNextToken(context, context->token, &length, false);
        if (context->error != 0)
            return context->error;
        switch (token) {
        case XMLTokenEnd:
            return XML::PrematureEof;
        case XMLTokenMalformed:
            return XML::NotWellFormed;
        case XMLTokenStartTagOpen: {
            if (context->depth >= kXMLMaxDepth)
                return XML::NotWellFormed;
            ++context->depth;
            bool closed = false;
            // Attributes are neither stored nor measured here, so the size limits of
            // xmlParseStartTag do not apply to skipped tags.
            while (!closed) {
                length = kXMLBufferSize;
                const XMLToken tagToken = xmlNextToken(context, context->token, &length, true);
                if (context->error != 0)
                    return context->error;
                if (tagToken == XMLTokenEnd)
                    return XML::PrematureEof;
                if (tagToken == XMLTokenTagClose) {
                    closed = true;
                } else if (tagToken == XMLTokenEmptyTagClose) {
                    // No end tag will follow, so the increment above is undone at once.
                    --context->depth;
                    closed = true;
                }
            }
            break;
        }
        case XMLTokenEndTag:
            // Only the depth counts here; the end tag's name is not compared with the start tag's.
            --context->depth;
            break;
        // Comments and CDATA are consumed whole, since a '<' or an end tag inside them must not
        // change the depth.
        case XMLTokenCommentOpen: {
            const int result = xmlSkipComment(context);
            if (result != 0)
                return result;
            break;
        }
        case XMLTokenCDataOpen: {
            const int result = xmlSkipCData(context);
            if (result != 0)
                return result;
            break;
        }
        // Other openings, such as a processing instruction, need no case: what follows them is
        // dropped with the text up to the next '<'.
        default:
            break;
        }
    }
    return 0;
}

int xmlApplyBinding(XMLContext* context, const Binding* entry, void* base, XMLElementRec* element) {
    // Comparing the consumed count afterwards shows whether the handler read anything. If it did,
    // it either took the end tag through parseChildren or left it to the enclosing loop.
    const int64_t before = context->consumed;
    int result = 0;
    if (entry->type == XML::BindElement)
        result = context->elementCallback(context, entry, base, element);
    else if (entry->type >= XML::BindInt && entry->type <= XML::BindEnum)
        result = bindTyped(context, entry, base, element);
    // A handler that read nothing leaves the content to be skipped here.
    if (result == 0 && !element->isEmpty && context->consumed == before)
        result = xmlSkipElement(context, true, element->depth - 1);
    return result;
}

int xmlParseStartTag(XMLContext* context, const char* name, int nameLength, const Binding* table,
                     void* base) {
    // Names longer than the record fail cleanly rather than being cut.
    if (nameLength < 0 || nameLength >= kXMLElementNameSize)
        return XML::NotWellFormed;
    // The record lives on this stack frame, so a handle on it must not be kept after the handler
    // returns.
    XMLElementRec element;
    std::memset(&element, 0, sizeof element);
    element.context = context;
    // The name may lie in context->token, which the first xmlNextToken call below overwrites, so
    // it is copied before that.
    std::memcpy(element.name, name, static_cast<size_t>(nameLength));
    element.name[nameLength] = '\0';

    // The list keeps document order by appending at last. Its nodes are given back at the end of
    // the function, which is why failures from here on go through result instead of returning
    // early.
    XMLAttributeNode* first = nullptr;
    XMLAttributeNode* last = nullptr;
    int result = 0;
    for (bool closed = false; !closed && result == 0;) {
        int length = kXMLBufferSize;
        const XMLToken token = xmlNextToken(context, context->token, &length, true);
        if (context->error != 0) {
            result = context->error;
            break;
        }
        switch (token) {
        case XMLTokenBlanks:
            break;
        case XMLTokenAttribute: {
            // name=QvalueQ, the doubled quotes already reduced by the tokenizer.
            const char* text = context->token;
            const char* equals =
                static_cast<const char*>(std::memchr(text, '=', static_cast<size_t>(length)));
            const int nameLen = equals ? static_cast<int>(equals - text) : -1;
            // The 3 stands for the '=' and the two quotes: id="42" has length 7 and its '=' at 2,
            // so the value has 7 - 2 - 3 = 2 bytes, starting at equals + 2.
            const int valueLen = length - nameLen - 3;
            // A token without '=' gives nameLen -1, and one too short for both quotes gives a
            // negative valueLen. The lengths must stay below the array sizes to leave room for a
            // terminator.
            if (nameLen < 0 || nameLen >= kXMLAttributeNameSize || valueLen < 0 ||
                valueLen >= kXMLAttributeValueSize) {
                result = XML::NotWellFormed;
                break;
            }
            // The copies add no terminator and next is not set here, so this relies on the node
            // arriving zeroed.
            XMLAttributeNode* node = xmlTakeAttributeNode(context);
            std::memcpy(node->name, text, static_cast<size_t>(nameLen));
            std::memcpy(node->value, equals + 2, static_cast<size_t>(valueLen));
            if (last)
                last->next = node;
            else
                first = node;
            last = node;
            break;
        }
        case XMLTokenEmptyTagClose:
            element.isEmpty = 1;
            closed = true;
            break;
        case XMLTokenTagClose:
            closed = true;
            break;
        default:
            // A line break, a malformed token or the end of the input inside a start tag.
            result = XML::NotWellFormed;
            break;
        }
    }

    if (result == 0 && context->depth >= kXMLMaxDepth)
        result = XML::NotWellFormed;
    if (result == 0) {
        void* entryBase = base;
        const Binding* entry = xmlFindBinding(table, base, element.name, &entryBase);
        // The catch-all is tried only when no entry carries the element's name.
        if (!entry)
            entry = xmlFindAnyElementBinding(table, base, &entryBase);
        if (!entry) {
            if (!element.isEmpty) {
                // An unbound element is counted and then skipped with all its descendants, which
                // brings the depth back to its old value. An empty one has nothing left to read.
                ++context->depth;
                result = xmlSkipElement(context, true, context->depth - 1);
            }
        } else {
            // The depth is raised before the handler runs because a nested xmlParseElements takes
            // it as its start. Going from 2 to 3, the nested loop returns when the element's end
            // tag lowers it to 2.
            ++context->depth;
            element.depth = context->depth;
            element.attributes = first;
            result = xmlApplyBinding(context, entry, entryBase, &element);
            // An empty element has no end tag to lower the depth; for any other, whoever reads the
            // end tag does it.
            if (element.isEmpty)
                --context->depth;
        }
    }
    // Attribute values are valid only up to here, so a handler that needs one longer must copy it.
    xmlReturnAttributeNodes(context, first);
    return result;
}

int xmlParseElements(XMLContext* context, const Binding* table, void* base) {
    const int startDepth = context->depth;
    // Each look-up gets its own base, since the entries may come from different nested tables.
    // They are resolved once, before any content is read.
    void* textBase = base;
    void* cdataBase = base;
    void* commentBase = base;
    const Binding* textEntry = xmlFindBindingByType(table, base, XML::BindText, &textBase);
    const Binding* cdataEntry = xmlFindBindingByType(table, base, XML::BindCData, &cdataBase);
    const Binding* commentEntry = xmlFindBindingByType(table, base, XML::BindComment, &commentBase);

    while (context->error == 0) {
        int length = kXMLBufferSize;
        const XMLToken token = xmlNextToken(context, context->token, &length, false);
        if (context->error != 0)
            break;
        switch (token) {
        case XMLTokenEnd:
            return context->error;
        case XMLTokenStartTagOpen:
            context->error = xmlParseStartTag(context, context->token, length, table, base);
            break;
        case XMLTokenEndTag:
            --context->depth;
            // The end tag of a child whose handler read only its text brings the depth back to
            // startDepth, and the loop goes on. One that falls below it closes the element being
            // parsed.
            if (context->depth < startDepth)
                return context->error;
            break;
        case XMLTokenText:
            context->error = readText(context, length, textEntry, textBase);
            break;
        case XMLTokenLineBreak:
        case XMLTokenBlanks:
            // Whitespace and line breaks between tags reach the text handler too, each token in a
            // single call without the closing call that readText makes.
            if (textEntry)
                context->error = context->textCallback(context, textEntry, textBase, context->token, length);
            break;
        case XMLTokenPIOpen:
            context->error = xmlSkipProcessingInstruction(context);
            break;
        case XMLTokenCommentOpen:
            context->error = readDelimited(context, "-->", commentEntry, commentBase);
            break;
        case XMLTokenCDataOpen:
            context->error = readDelimited(context, "]]>", cdataEntry, cdataBase);
            break;
        case XMLTokenDeclarationOpen:
            context->error = xmlSkipDeclaration(context);
            break;
        default:
            context->error = XML::NotWellFormed;
            return context->error;
        }
    }
    return context->error;
}
