// The browsers on the headless backend: a content folder of their own (an isolated registry
// whose "Content Location" names a temporary folder), a window read from a layout string with a
// panel, a neighbour "~Group" and the browser, and the signals the browsers emit as lines.
#pragma once

#include "CPWidget.h"
#include "OROFileEvent.h"
#include "OROFolderEvent.h"
#include "PluginEnvironment.h"
#include "StateTestSupport.h"
#include "XMLOutputSink.h"
#include "ZControlTestSupport.h"
#include "ZTestImageDump.h"
#include "ZCtrlButton.h"
#include "ZCtrlFileList.h"
#include "ZLayoutWriter.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using Lines = std::vector<std::string>;

// Collects what a layout writer writes.
struct StringSink : XML::OutputSink {
    void write(const char* data, int length) override { text.append(data, static_cast<std::size_t>(length)); }
    std::string text;
};

inline const char* const kJustified = "<ZAlignment AlignHJustify='True' AlignVJustify='True'/>";

// A button with a face; with two state graphics it is a switch.
inline std::string browserButton(const char* name, bool toggle = false) {
    std::string s = std::string("<ZCtrlButton Name='") + name +
                    "'><Size width='16' height='16'/><ZGraphicRect Name='Face'>" + kJustified + "</ZGraphicRect>";
    if (toggle)
        s += std::string("<ZGraphicGroup Name='Values'>") + kJustified + "<ZGraphicRect Name='0'/>" +
             "<ZGraphicRect Name='1'/></ZGraphicGroup>";
    return s + "</ZCtrlButton>";
}

// The file list 200 pixels below the buttons, with a background the window's hit test finds.
inline std::string browserList() {
    return std::string("<ZCtrlFileList Name='L'><Position x='0' y='40'/><ZGraphicRect Name='Back'>") + kJustified +
           "<ZFSColor R='255' G='255' B='255'/></ZGraphicRect></ZCtrlFileList>";
}

// A 600x300 panel: "~Group" at the left (offset 10, 200 wide) unless withGroup is false, and the
// browser of class cls (300 wide, 20 from the right edge) holding body.
inline std::string browserLayout(const std::string& cls, const std::string& attributes, const std::string& body,
                                 bool withGroup = true) {
    std::string s = "<ZWindow><Size width='600' height='300'/><ZCtrlGroup Name='Panel'><Size width='600' "
                    "height='300'/>";
    if (withGroup)
        s += "<ZCtrlGroup Name='~Group'><Position x='10' y='0'/><Size width='200' height='300'/>"
             "<ZAlignment AlignLeft='True' LeftOffset='10'/><ZGraphicRect Name='Face'>" +
             std::string(kJustified) + "<ZFSColor R='90' G='120' B='200'/></ZGraphicRect></ZCtrlGroup>";
    s += "<" + cls + " Name='B' " + attributes + "><Position x='280' y='0'/><Size width='300' height='300'/>" +
         "<ZAlignment AlignRight='True' RightOffset='20'/>" + body + "</" + cls + ">";
    return s + "</ZCtrlGroup></ZWindow>";
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        getPluginEnvironment(); // the editor's classes in the factory
        ASSERT_FALSE(content.folder().empty());
    }
    void TearDown() override {
        if (win)
            win->release();
    }

    // Files and folders below the content folder ("a/" is a folder).
    void make(const std::vector<std::string>& entries) {
        for (const std::string& e : entries) {
            if (!e.empty() && e.back() == '/')
                ::mkdir((content.folder() + e).c_str(), 0755);
            else
                std::ofstream(content.folder() + e) << "x";
        }
    }
    void makeFifo(const std::string& relative) { ASSERT_EQ(::mkfifo((content.folder() + relative).c_str(), 0600), 0); }

    template <class B> B* load(const std::string& layout, const char* cls) {
        win = new ZWindow(nullptr, "w");
        EXPECT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size()))) << layout;
        win->show();
        list = dynamic_cast<ZCtrlFileList*>(win->findChild("L", "ZCtrlFileList"));
        return dynamic_cast<B*>(win->findChild("B", cls));
    }
    ZCtrlButton* button(const char* name) const { return dynamic_cast<ZCtrlButton*>(win->findButton(name)); }
    // The window painted afresh, written for a look when ONDEVAR_TEST_IMAGE_DIR is set.
    void dump(const char* name) {
        win->invalidateAll();
        win->paintDirtyRects();
        dumpTestImage(win->backBuffer(), name);
    }
    ZCtrlBase* neighbour() const { return win->findChild("~Group", "ZCtrlGroup"); }

    // The list's rows: the texts, folders marked with a trailing '/' and ".." as it is.
    Lines rows() const {
        Lines out;
        for (ZListRow* row : list->model().rows) {
            std::string text;
            if (!row->cells.empty())
                row->cells[0]->text(text);
            if (static_cast<ZFileListRow*>(row)->kind == ZFileListRow::kFolder)
                text += "/";
            out.push_back(text);
        }
        return out;
    }
    // A path below the content folder as "@/..." (other paths as they are, empty as '').
    std::string relative(const std::string& path) const {
        const std::string& c = content.folder();
        if (path.compare(0, c.size(), c) == 0)
            return "@/" + path.substr(c.size());
        return path.empty() ? "''" : path;
    }

    // Clicks on the text of the list's row with the buttons word, through the window.
    void clickRow(int row, int buttons = kButtonLeft) {
        const ZPoint at = list->offsetInWindow();
        const int x = at.x + 40, y = at.y + row * 16 + 8;
        win->onLButtonDown(mouse(buttons, x, y));
        win->onLButtonUp(mouse(buttons & ~kButtonLeft, x, y));
    }
    void doubleClickRow(int row) {
        clickRow(row);
        const ZPoint at = list->offsetInWindow();
        const int x = at.x + 40, y = at.y + row * 16 + 8;
        win->onLButtonDblClk(mouse(kButtonLeft, x, y));
        win->onLButtonUp(mouse(0, x, y));
    }
    int pressKey(int code) {
        win->setFocus(list);
        CPKeyEvent e;
        e.modifiers = 0;
        e.key = code << 16;
        return win->onKeyDown(e);
    }

    // Records signal as "name path [bN]" lines; the event's browser must be expected.
    void recordFiles(CPSignal& signal, const char* name, ZCtrlBase* expected) {
        hooks.push_back(std::make_unique<Hook>(Hook{this, name, expected}));
        signal.connect(hooks.back().get(), [](void* context, void* argument) {
            auto* h = static_cast<Hook*>(context);
            const auto* e = static_cast<const OROFileEvent*>(argument);
            EXPECT_EQ(e->browser, h->expected);
            std::string line = std::string(h->name) + " " + h->test->relative(e->file.nativePath());
            if (e->buttons)
                line += " b" + std::to_string(e->buttons);
            h->test->events.push_back(line);
            if (h->test->onFile)
                h->test->onFile(h->name, *e);
        });
    }
    void recordFolders(CPSignal& signal, const char* name, ZCtrlBase* expected) {
        hooks.push_back(std::make_unique<Hook>(Hook{this, name, expected}));
        signal.connect(hooks.back().get(), [](void* context, void* argument) {
            auto* h = static_cast<Hook*>(context);
            const auto* e = static_cast<const OROFolderEvent*>(argument);
            EXPECT_EQ(e->browser, h->expected);
            h->test->events.push_back(std::string(h->name) + " " + h->test->relative(e->folder));
        });
    }
    Lines take() {
        Lines out;
        out.swap(events);
        return out;
    }

    struct Hook {
        BrowserTest* test;
        const char* name;
        ZCtrlBase* expected;
    };

    HeadlessSession session;
    TestContent content;
    ZWindow* win = nullptr;
    ZCtrlFileList* list = nullptr;
    std::vector<std::unique_ptr<Hook>> hooks;
    Lines events;
    std::function<void(const char*, const OROFileEvent&)> onFile;
};
