// Reading a layout document into an object and writing an object tree as a document.

#include "ZGUIObject.h"
#include "ZGUIObjectReader.h"

#include "CPDialogs.h"
#include "CPFileBase.h"
#include "CPMemFile.h"
#include "CPStream.h"
#include "CPUtilities.h"
#include "XMLExceptions.h"
#include "XMLInputSource.h"
#include "XMLOutputSink.h"
#include "XMLParser.h"
#include "ZLayoutParser.h"
#include "CPResources.h"
#include "ZLayoutWriter.h"
#include "ZResources.h"

#include <memory>
#include <vector>

namespace {

// Raised by loadFromMemory and loadFromFile for as long as they run. It is a plain int without
// locking, so loads must not run on several threads at once.
int gLoadDepth = 0;

// Ties the count to a scope, so that every early return and every exception lowers it again.
struct LoadLevel {
    LoadLevel() { ++gLoadDepth; }
    ~LoadLevel() { --gLoadDepth; }
    LoadLevel(const LoadLevel&) = delete;
    LoadLevel& operator=(const LoadLevel&) = delete;
};

typedef ZLayoutSourceMaker SourceMaker;

bool parseTraced(SourceMaker makeSource, const void* context, const std::string& documentPath,
                 const XML::Binding* table, void* base) {
    return zguiParseLayout(makeSource, context, documentPath, table, base, false);
}

// Pass 1: the image declarations of every "ZResources" element. False when the document fails.
bool readResources(SourceMaker makeSource, const void* context, const std::string& documentPath) {
    // Needs a pass of its own because saveToFile writes the resources after the object tree: in a
    // single pass, elements would be read before the images they name were declared.
    const XML::Binding table[2] = {XML::Binding("ZResources", &ZResources::readElement, nullptr), XML::Binding()};
    return parseTraced(makeSource, context, documentPath, table, nullptr);
}

// Pass 2 of a reader: every top-level element created through the factory and offered to it.
bool readObjects(ZGUIObjectReader* reader, SourceMaker makeSource, const void* context,
                 const std::string& documentPath) {
    // The reader takes the place of a parent element here, so its addChild receives each top-level
    // object.
    const XML::Binding table[2] = {XML::Binding(&ZGUIObject::createChildElement, reader), XML::Binding()};
    return parseTraced(makeSource, context, documentPath, table, reader);
}

// Pass 2: the root element named like the target, read into it.
bool readRoot(ZGUIObject* target, SourceMaker makeSource, const void* context, const std::string& documentPath,
              bool showErrors) {
    const XML::Binding table[2] = {XML::Binding(target->className(), &ZGUIObject::readElementInto, target),
                                   XML::Binding()};
    if (!zguiParseLayout(makeSource, context, documentPath, table, target, showErrors))
        return false;
    // Only the outermost load finishes the tree. A document included while loadFromFile runs sees
    // depth 2 and leaves finishLoad to the outer call, which sees 1.
    if (ZGUIObject::loadDepth() == 1)
        target->finishLoad();
    return true;
}

// Packs pointer and size into the single context argument of a source maker. The bytes are not
// copied here, so they must outlive both passes.
struct MemoryDocument {
    const char* data;
    int size;
};

std::unique_ptr<XML::InputSource> memorySource(const void* context) {
    const auto* document = static_cast<const MemoryDocument*>(context);
    return std::make_unique<XML::MemoryInputSource>(document->data, document->size);
}

std::unique_ptr<XML::InputSource> fileSource(const void* context) {
    return std::make_unique<XML::FileInputSource>(static_cast<const std::string*>(context)->c_str());
}

} // namespace

bool zguiParseLayout(ZLayoutSourceMaker makeSource, const void* context, const std::string& documentPath,
                     const XML::Binding* table, void* base, bool showErrors) {
    const char* title = nullptr;
    std::string text;
    try {
        // Created inside the try block so that a failure to open the document is handled like a
        // parse error. Each call makes a fresh source, which lets the two passes both read from
        // the start. Exceptions other than the two types below propagate to the caller.
        std::unique_ptr<XML::InputSource> source = makeSource(context);
        ZLayoutParser parser(source.get(), documentPath);
        parser.parse(table, base);
        return true;
    } catch (const XML::FileException& e) {
        title = "XML::FileException";
        text = e.what();
    } catch (const XML::ParseException& e) {
        title = "XML::ParseException";
        text = e.what();
    }
    if (showErrors)
        messageBox(title, text, 0);
    else
        debugTrace("%s", text.c_str());
    return false;
}

int ZGUIObject::loadDepth() {
    return gLoadDepth;
}

bool ZGUIObject::loadFromMemory(const char* data, int size, const std::string& documentPath) {
    if (!data || size <= 0)
        return false;
    // One level covers both passes, and it is taken only after the arguments are accepted.
    LoadLevel level;
    const MemoryDocument document{data, size};
    if (!readResources(&memorySource, &document, documentPath))
        return false;
    return readRoot(this, &memorySource, &document, documentPath, false);
}

// Delivers the whole document in one of two ways: a memory file's own bytes without a copy, or the
// file read into buffer. Since data may point into either, the caller must keep both the stream
// and buffer alive while using it. A missing file or a size of 0 gives false.
bool zguiStreamDocument(CPStream& stream, std::vector<char>& buffer, const char*& data, int& size) {
    CPFileBase* file = stream.file();
    if (!file)
        return false;
    size = file->size();
    if (size <= 0)
        return false;
    if (auto* memory = dynamic_cast<CPMemFile*>(file); memory && memory->data()) {
        data = reinterpret_cast<const char*>(memory->data());
        return true;
    }
    if (size > kMaxResourceFileBytes)
        return false;
    buffer.resize(static_cast<std::size_t>(size));
    const int position = file->tell();
    // Reads from the start wherever the stream stood, and a short read counts as failure. The old
    // position is restored in both cases.
    const bool read = file->seek(0) && file->read(buffer.data(), size) == size;
    file->seek(position);
    data = buffer.data();
    return read;
}

bool ZGUIObject::loadFromStream(CPStream& stream) {
    std::vector<char> bytes;
    const char* data = nullptr;
    int size = 0;
    if (!zguiStreamDocument(stream, bytes, data, size))
        return false;
    return loadFromMemory(data, size, std::string());
}

bool ZGUIObject::loadFromFile(const std::string& path) {
    if (path.empty())
        return false;
    LoadLevel level;
    if (!readResources(&fileSource, &path, path))
        return false;
    return readRoot(this, &fileSource, &path, path, true);
}

void ZGUIObject::saveToFile(const std::string& path) {
    // The sink is declared before the writer that points to it, so it is destroyed after it.
    XML::FileOutputSink sink(path.c_str());
    ZLayoutWriter writer(&sink, path);
    writer.writeDeclaration("1.0", "US-ASCII", true);
    writer.writeLine("");
    writeObject(writer);
    ZResources::write(writer);
    writer.finish();
    // Comes last, so that whatever finish still writes is flushed too.
    sink.flush();
}

ZGUIObject* ZGUIObjectReader::loadFile(const std::string& path) {
    if (path.empty())
        return nullptr;
    // A failure in this pass returns before any object has been created.
    if (!readResources(&fileSource, &path, path))
        return nullptr;
    readObjects(this, &fileSource, &path, path);
    if (_root)
        _root->finishLoad();
    return _root;
}
