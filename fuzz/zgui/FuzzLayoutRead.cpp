// Fuzzes layout reading: a document read into a control tree with includes, alignment,
// graphics with fill styles and blit modes, tool tips and unknown elements, then hit-tested,
// painted, written and read back.

#include "CPImage.h"
#include "XMLOutputSink.h"
#include "ZCtrlBase.h"
#include "ZDrawContext.h"
#include "ZGUIClassFactory.h"
#include "CPResources.h"
#include "ZLayoutWriter.h"
#include "ZTGUIBase.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class FuzzNode : public ZCtrlBase {
public:
    FuzzNode() = default;
    FuzzNode(const FuzzNode&) = default;
    ZGUI_CLASS(FuzzNode, ZCtrlBase)
    ZCtrlBase* clone() const override { return new FuzzNode(*this); }
};

// Renders a copy of its source through its fill style.
class FuzzGraphic : public ZGraphicBase {
public:
    FuzzGraphic() = default;
    FuzzGraphic(const FuzzGraphic&) = default;
    ZGUI_CLASS(FuzzGraphic, ZGraphicBase)
    ZGraphicBase* clone() const override { return new FuzzGraphic(*this); }
    bool render(CPImage* target, CPImage* source) override {
        if (!source || source->bitmap()->isEmpty())
            return false;
        *target = *source;
        return ZGraphicBase::render(target, source);
    }
};

class StringSink : public XML::OutputSink {
public:
    void write(const char* data, int length) override { text.append(data, static_cast<std::size_t>(length)); }
    std::string text;
};

std::string writeTree(FuzzNode& root) {
    StringSink sink;
    ZLayoutWriter writer(&sink, std::string());
    root.writeObject(writer);
    return sink.text;
}

void walk(ZCtrlBase* node, int depth) {
    node->hitTest(ZPoint(node->width() / 2, node->height() / 2));
    node->invalidateAll();
    for (ZCtrlBase* child : node->children())
        if (depth < 200)
            walk(child, depth + 1);
}

std::string gFolder;

void removeFolder() {
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZGUIClassFactory::registerClassGlobal("FuzzNode", []() -> ZGUIObject* { return new FuzzNode(); });
    ZGUIClassFactory::registerClassGlobal("FuzzGraphic", []() -> ZGUIObject* { return new FuzzGraphic(); });
    // A resource folder with a document that includes itself and one that includes the other.
    char pattern[] = "/tmp/fuzz-layout-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder) {
        const std::string base = std::string(folder) + "/";
        std::ofstream(base + "Self.xml") << "<FuzzNode Name=\"self\"><FuzzNode ResourceName=\"Self.xml\"/></FuzzNode>";
        std::ofstream(base + "Other.xml")
            << "<FuzzNode Visible=\"False\"><Size width=\"9\" height=\"9\"/><FuzzNode ResourceName=\"Self.xml\"/>"
               "</FuzzNode>";
        setResourceFolder(base);
        gFolder = folder;
        std::atexit(&removeFolder);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const std::string document(reinterpret_cast<const char*>(data), size);
    // Declared images stay cached for the life of the process; their reader is covered by the
    // tests, not by an endless run that would keep every declaration.
    if (document.find("ZResources") != std::string::npos)
        return 0;
    FuzzNode root;
    if (!root.loadFromMemory(document.data(), static_cast<int>(document.size())))
        return 0;
    walk(&root, 0);
    root.controlAt(ZPoint(5, 5), true);
    CPImage target(64, 48, 0xFF000000u);
    ZDrawContext dc(&target);
    root.paint(dc);
    const std::string written = writeTree(root);
    FuzzNode again;
    if (!written.empty() && !again.loadFromMemory(written.data(), static_cast<int>(written.size())))
        std::abort();
    return 0;
}
