/*
 * Turns the bytes delivered by a reader's read function into XML tokens and manages the pool of
 * attribute nodes. Bytes pass through xmlGetChar, which refills the input buffer and tracks line,
 * column and offset; xmlNextToken looks at the first byte and hands markup and attributes to their
 * own readers. Those readers stop one byte late and put it back with xmlUngetChar, so the next
 * token starts there. All state is in the XMLContext, which xmlCreateContext must set up first.
 * The tokenizer does not remember being inside a tag: the caller says so with tagMode.
 */
#include "XMLCore.h"

#include <climits>
#include <cstring>

namespace {

// Stands in until a real callback is set; 0 is the code for no error, so a matched entry simply
// has no effect.
int defaultElementCallback(XMLContext*, const XML::Binding*, void*, XMLElementRec*) {
    return 0;
}

int defaultTextCallback(XMLContext*, const XML::Binding*, void*, const char*, int) {
    return 0;
}

// Pushes each node on the head of the free list, so a fresh block is handed out from its last
// node, index 49, down to 0. Nodes already on the list stay linked behind the block.
void linkNodes(XMLContext* context, XMLAttributeNode* nodes) {
    for (int i = 0; i < kXMLPoolBlockNodes; ++i) {
        nodes[i].next = context->freeList;
        context->freeList = &nodes[i];
    }
}

void countLineBreak(XMLContext* context) {
    // Stops at INT_MAX, because overflowing a signed int is undefined.
    if (context->line < INT_MAX)
        ++context->line;
    context->column = 0;
}

// Appends c to the token unless it is full; false when full.
bool append(char* token, int& length, int capacity, int c) {
    if (length >= capacity)
        return false;
    token[length++] = static_cast<char>(c);
    return true;
}

// Terminates a token; the tokens that need this are kept to capacity - 1 bytes.
XMLToken finish(char* token, int length, int* outLength, XMLToken kind) {
    token[length] = '\0';
    *outLength = length;
    return kind;
}

// Only a token that outgrew its buffer sets the context error, and an error already recorded is
// kept. For other malformed input the returned token kind is the only signal.
XMLToken malformed(XMLContext* context, char* token, int length, int* outLength, bool tooLong) {
    if (tooLong && context->error == 0)
        context->error = 1;
    return finish(token, length, outLength, XMLTokenMalformed);
}

// Input that ends inside a token discards the part read so far: the caller gets an empty string
// and length 0.
XMLToken end(char* token, int* outLength) {
    return finish(token, 0, outLength, XMLTokenEnd);
}

// '<' has been read; what follows decides the kind of markup.
XMLToken readMarkup(XMLContext* context, char* token, int capacity, int* outLength) {
    const int limit = capacity - 1; // room for the terminator
    int length = 0;
    append(token, length, limit, '<');
    int c = xmlGetChar(context);
    if (c < 0)
        return end(token, outLength);

    if (c == '/') {
        append(token, length, limit, c);
        for (;;) {
            c = xmlGetChar(context);
            if (c < 0)
                return end(token, outLength);
            // No blank is accepted in an end tag: "</a >" stops as malformed after "</a", with the
            // blank left to be read.
            if (xmlIsSpace(c)) {
                xmlUngetChar(context);
                return malformed(context, token, length, outLength, false);
            }
            if (!append(token, length, limit, c))
                return malformed(context, token, length, outLength, true);
            if (c == '>')
                return finish(token, length, outLength, XMLTokenEndTag);
        }
    }

    if (c == '?') {
        append(token, length, limit, c);
        for (;;) {
            c = xmlGetChar(context);
            if (c < 0)
                return end(token, outLength);
            // The token is "<?" plus the target, for example "<?xml"; the blank after it stays in
            // the input.
            if (xmlIsSpace(c)) {
                xmlUngetChar(context);
                return finish(token, length, outLength, XMLTokenPIOpen);
            }
            if (!append(token, length, limit, c))
                return malformed(context, token, length, outLength, true);
        }
    }

    if (c == '!') {
        append(token, length, limit, c);
        c = xmlGetChar(context);
        if (c < 0)
            return end(token, outLength);
        // Length of the opener after "<!", counting the byte in c: 2 for "--", 7 for "[CDATA[" or
        // "DOCTYPE".
        int take = 0;
        XMLToken kind = XMLTokenMalformed;
        if (c == '-') {
            take = 2;
            kind = XMLTokenCommentOpen;
        } else if (c == '[') {
            take = 7;
            kind = XMLTokenCDataOpen;
        } else if (c == 'D') {
            take = 7;
            kind = XMLTokenDeclarationOpen;
        } else {
            xmlUngetChar(context);
            return malformed(context, token, length, outLength, false);
        }
        // The opener's bytes, the one just read among them, are taken without comparing them.
        append(token, length, limit, c);
        // Starts at 1 because c already holds the first of these bytes.
        for (int i = 1; i < take; ++i) {
            c = xmlGetChar(context);
            if (c < 0)
                return end(token, outLength);
            append(token, length, limit, c);
        }
        return finish(token, length, outLength, kind);
    }

    // A start tag: the name runs to a blank, '/' or '>', which is left for the tag tokens.
    length = 0;
    // c still holds the byte after '<', and the '<' itself has been dropped from the token, so
    // "<a>" gives the name "a". A blank straight after '<' gives an empty name.
    for (;;) {
        if (xmlIsSpace(c) || c == '/' || c == '>') {
            xmlUngetChar(context);
            return finish(token, length, outLength, XMLTokenStartTagOpen);
        }
        if (!append(token, length, limit, c))
            return malformed(context, token, length, outLength, true);
        c = xmlGetChar(context);
        if (c < 0)
            return end(token, outLength);
    }
}

// An attribute: name, '=', a quoted value in which a doubled quote stands for one.
XMLToken readAttribute(XMLContext* context, int c, char* token, int capacity, int* outLength) {
    const int limit = capacity - 1;
    int length = 0;
    // The name part; it may not run past the tag or its line.
    for (;;) {
        if (c == '<' || c == '>' || c == '\r' || c == '\n') {
            // The byte is left for the next token, unless nothing was taken yet: every token
            // consumes at least one byte.
            if (length > 0)
                xmlUngetChar(context);
            else
                token[length++] = static_cast<char>(c);
            return malformed(context, token, length, outLength, false);
        }
        // Stopping at capacity - 2 leaves room for the opening quote and the terminator. With 2048
        // bytes the name and its '=' take at most 2046, the quote goes to index 2046 and the NUL
        // to 2047.
        if (length >= limit - 1) // the name part may hold at most capacity - 2 bytes
            return malformed(context, token, length, outLength, true);
        token[length++] = static_cast<char>(c);
        if (c == '=')
            break;
        c = xmlGetChar(context);
        if (c < 0)
            return end(token, outLength);
    }
    const int quote = xmlGetChar(context);
    if (quote < 0)
        return end(token, outLength);
    // An unquoted value is refused here: a=5 returns "a=" as malformed and the 5 is read again as
    // the start of the next token.
    if (quote != '"' && quote != '\'') {
        xmlUngetChar(context);
        return malformed(context, token, length, outLength, false);
    }
    if (!append(token, length, limit, quote))
        return malformed(context, token, length, outLength, true);
    for (;;) {
        c = xmlGetChar(context);
        if (c < 0)
            return end(token, outLength);
        // The value ends only at a quote not followed by the same quote. a="x""y" becomes a="x"y"
        // in the token, which keeps both outer quotes. At the end of the input the peek gives -1,
        // so the last quote still closes the value.
        if (c == quote) {
            if (xmlPeekChar(context) != quote) {
                if (!append(token, length, limit, c))
                    return malformed(context, token, length, outLength, true);
                return finish(token, length, outLength, XMLTokenAttribute);
            }
            xmlGetChar(context); // the doubled quote: one of the two is kept
        }
        if (!append(token, length, limit, c))
            return malformed(context, token, length, outLength, true);
    }
}

} // namespace

XMLContext* xmlCreateContext(XMLParserImpl* reader) {
    // The parentheses zero every field, which later code relies on: filled is 0, so the first
    // xmlGetChar reads a block, and freeList is null, so linkNodes ends the list properly.
    XMLContext* context = new XMLContext();
    context->reader = reader;
    context->capacity = kXMLBufferSize;
    context->buffer = new char[kXMLBufferSize];
    context->readPos = context->buffer;
    context->token = new char[kXMLBufferSize];
    context->pool = new XMLAttributeNode[kXMLPoolBlockNodes];
    linkNodes(context, context->pool);
    context->elementCallback = defaultElementCallback;
    context->textCallback = defaultTextCallback;
    return context;
}

// The extra node blocks go with the vector in the context. The reader is not deleted, and
// attribute nodes still held by a caller become invalid.
void xmlDestroyContext(XMLContext* context) {
    if (!context)
        return;
    delete[] context->pool;
    delete[] context->buffer;
    delete[] context->token;
    delete context;
}

XMLAttributeNode* xmlTakeAttributeNode(XMLContext* context) {
    if (!context->freeList) {
        context->extraBlocks.emplace_back(new XMLAttributeNode[kXMLPoolBlockNodes]);
        linkNodes(context, context->extraBlocks.back().get());
    }
    XMLAttributeNode* node = context->freeList;
    // The list must advance before the node is cleared, as the memset also wipes next. Zeroing
    // leaves name and value as empty strings.
    context->freeList = node->next;
    std::memset(node, 0, sizeof(XMLAttributeNode));
    ++context->nodesInUse;
    return node;
}

void xmlReturnAttributeNodes(XMLContext* context, XMLAttributeNode* list) {
    while (list) {
        // The successor is saved first, because relinking the node overwrites its next pointer.
        XMLAttributeNode* next = list->next;
        list->next = context->freeList;
        context->freeList = list;
        --context->nodesInUse;
        list = next;
    }
}

bool xmlIsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int xmlGetChar(XMLContext* context) {
    if (context->atEnd)
        return -1;
    // Refilling overwrites the whole buffer, so no pointer into it may be kept across a call.
    if (context->readPos >= context->buffer + context->filled) {
        int n = context->reader->read(context->reader, context->buffer, context->capacity);
        if (n <= 0) {
            context->atEnd = true;
            context->filled = 0;
            context->readPos = context->buffer;
            return -1;
        }
        // Keeps readPos inside the buffer even if the reader reports more bytes than it was asked
        // for.
        context->filled = n < context->capacity ? n : context->capacity;
        context->readPos = context->buffer;
    }
    const unsigned char c = static_cast<unsigned char>(*context->readPos);
    // The 0xFF byte is not consumed: position and counters stay put, and atEnd makes later calls
    // return -1.
    if (c == 0xFF) {
        context->atEnd = true;
        return -1;
    }
    ++context->readPos;
    ++context->consumed;
    if (context->offset < INT_MAX)
        ++context->offset;
    if (context->column < INT_MAX)
        ++context->column;
    return c;
}

void xmlUngetChar(XMLContext* context) {
    // Only the byte just taken can go back: it is always still in the buffer.
    if (context->atEnd || context->readPos <= context->buffer)
        return;
    --context->readPos;
    --context->consumed;
    // A saturated offset is no longer an exact count, so it stays at INT_MAX.
    if (context->offset > 0 && context->offset < INT_MAX)
        --context->offset;
    if (context->column > 0)
        --context->column;
}

// A peek may refill the buffer. The byte taken before it can then no longer be put back, as
// readPos is at the buffer's start.
int xmlPeekChar(XMLContext* context) {
    const int c = xmlGetChar(context);
    if (c >= 0)
        xmlUngetChar(context);
    return c;
}

// Called for a CR or LF taken inside text, comments or skipped content; a CR LF pair counts once.
void xmlCountTextLineBreak(XMLContext* context, int c, int previous) {
    // "\r\n" counts at the CR and skips the LF, while "\n\n" counts twice.
    if (c == '\r' || (c == '\n' && previous != '\r'))
        countLineBreak(context);
}

XMLToken xmlNextToken(XMLContext* context, char* token, int* length, bool tagMode) {
    const int capacity = *length;
    *length = 0;
    // Refused before any input is read, so repeating the call with the same size makes no
    // progress. As *length is overwritten by each call, the caller must set it to the capacity
    // again every time.
    if (capacity < 2)
        return XMLTokenMalformed;
    int c = xmlGetChar(context);
    if (c < 0)
        return end(token, length);

    if (c == ' ' || c == '\t') {
        int n = 0;
        token[n++] = static_cast<char>(c);
        while (n < capacity) {
            c = xmlGetChar(context);
            // The blanks already read are still returned; the end shows up on the next call.
            if (c < 0)
                break;
            if (c != ' ' && c != '\t') {
                xmlUngetChar(context);
                break;
            }
            token[n++] = static_cast<char>(c);
        }
        *length = n;
        return XMLTokenBlanks;
    }

    if (c == '\r' || c == '\n') {
        int n = 0;
        token[n++] = static_cast<char>(c);
        const int next = xmlPeekChar(context);
        // Two different break bytes form one token, so CR LF is one break but LF LF is two.
        if ((next == '\r' || next == '\n') && next != c)
            token[n++] = static_cast<char>(xmlGetChar(context));
        // Counted once both bytes are taken, so column is 0 at the first byte of the new line.
        countLineBreak(context);
        return finish(token, n, length, XMLTokenLineBreak);
    }

    if (tagMode) {
        if (c == '/' || c == '?') {
            const int next = xmlGetChar(context);
            if (next < 0)
                return end(token, length);
            token[0] = static_cast<char>(c);
            if (next == '>') {
                token[1] = '>';
                return finish(token, 2, length, c == '/' ? XMLTokenEmptyTagClose : XMLTokenPIClose);
            }
            // A lone '/' or '?' becomes a one-byte malformed token, and the byte after it is read
            // again.
            xmlUngetChar(context);
            return finish(token, 1, length, XMLTokenMalformed);
        }
        if (c == '>') {
            token[0] = '>';
            return finish(token, 1, length, XMLTokenTagClose);
        }
        return readAttribute(context, c, token, capacity, length);
    }

    if (c == '<')
        return readMarkup(context, token, capacity, length);

    // Text up to the next '<' or a full buffer.
    int n = 0;
    int previous = -1;
    for (;;) {
        token[n++] = static_cast<char>(c);
        xmlCountTextLineBreak(context, c, previous);
        previous = c;
        // Text longer than the buffer is split: the rest comes out of the following calls, so one
        // run of text may take several tokens.
        if (n >= capacity)
            break;
        c = xmlGetChar(context);
        if (c < 0)
            return end(token, length);
        if (c == '<') {
            xmlUngetChar(context);
            break;
        }
    }
    *length = n;
    return XMLTokenText;
}

// The results are string literals, so the caller must not free them.
const char* xmlErrorText(int code) {
    switch (code) {
    case 0:
        return "no error";
    case 1:
        return "not well-formed";
    case 2:
        return "invalid value";
    case 3:
        return "premature eof";
    default:
        return nullptr;
    }
}
