// The editor's window built from the module's layout on the headless backend: a real effect with
// its editor, opened in a headless host window, with the recording host of EditorTestSupport.h.
#pragma once

#include "EditorTestSupport.h"
#include "ZWindowTestInput.h"

#include "CPDialogHook.h"
#include "CPEventPump.h"
#include "CPTimer.h"
#include "PngWriter.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlList.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        beginHeadlessEditorTest();
        effect = makeEffectWithEditor();
        const int size[2] = {800, 500};
        hostWindow.setSize(size);
        hostWindow.show();
        ASSERT_TRUE(editor().open(reinterpret_cast<void*>(hostWindow.window())));
        gEditorHost.log.clear();
    }
    void TearDown() override {
        if (effect && editor().isOpen())
            editor().close();
        effect.reset();
        hostWindow.destroyWindow();
        endHeadlessEditorTest();
    }

    PluginEditor& editor() { return *editorOf(*effect); }
    EditorWindow& window() { return editor().editorWindow(); }

    // The named control of the window (a failure when it is not there).
    template <class T> T* control(const char* name, const char* cls) {
        ZCtrlBase* found = window().findChild(name, cls);
        EXPECT_NE(found, nullptr) << name;
        return static_cast<T*>(found);
    }
    ZCtrlButton* button(const char* name) { return control<ZCtrlButton>(name, "ZCtrlButton"); }
    ZCtrlComboBox* combo(const char* name) { return control<ZCtrlComboBox>(name, "ZCtrlComboBox"); }
    ZCtrlPoti* knob(const char* name) { return control<ZCtrlPoti>(name, "ZCtrlPoti"); }

    // The centre of a control in window coordinates.
    static ZPoint centreOf(const ZCtrlBase* c) {
        ZPoint p(c->width() / 2, c->height() / 2);
        c->toWindow(p);
        return p;
    }
    static bool isWithin(const ZCtrlBase* c, const ZCtrlBase* root) {
        for (; c != nullptr; c = c->parentElement())
            if (c == root)
                return true;
        return false;
    }
    // A left click on the control through the window's input (the control must be shown).
    void click(ZCtrlBase* c) {
        ASSERT_NE(c, nullptr);
        const ZPoint p = centreOf(c);
        ASSERT_TRUE(isWithin(window().hitTest(p), c)) << c->name() << " is not under the mouse";
        CPWidget& w = window();
        w.onMouseMove(mouse(0, p.x, p.y));
        w.onLButtonDown(mouse(kButtonLeft, p.x, p.y));
        w.onLButtonUp(mouse(0, p.x, p.y));
    }
    void click(const char* name) { click(button(name)); }
    // Shows the page of that page button as its click does.
    void showPage(const char* pageButton) { click(button(pageButton)); }
    // Chooses row i of a combo box as the user does in its drop-down list.
    void choose(ZCtrlComboBox* c, int row) {
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->list(), nullptr);
        c->list()->selectRow(row);
    }
    // The row of a combo box showing text (-1 when none does).
    static int rowOf(ZCtrlComboBox* c, const std::string& text) {
        if (c == nullptr || c->list() == nullptr)
            return -1;
        for (int i = 0; i < c->itemCount(); ++i)
            if (c->list()->model().rowAt(i)->firstText() == text)
                return i;
        return -1;
    }
    // The text the closed combo box shows.
    static std::string shownText(ZCtrlComboBox* c) {
        ZCtrlBase* field = c != nullptr ? c->findChild("EditText", "ZCtrlTextEdit") : nullptr;
        return field != nullptr ? static_cast<ZCtrlTextEdit*>(field)->text() : "<no field>";
    }
    // What the host was told since the last call.
    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        out.swap(gEditorHost.log);
        return out;
    }
    // The whole window painted afresh, as a PNG in the build tree.
    void writeImage(const std::string& name) {
        window().invalidateAll();
        window().paintDirtyRects();
        CPImage& image = window().backBuffer();
        ASSERT_NE(image.bitmap(), nullptr);
        const std::string path = std::string(ONDEVAR_BINARY_DIR) + "/tests/editor/" + name + ".png";
        EXPECT_TRUE(
            writePng(path, image.bitmap()->pixels(), image.bitmap()->width(), image.bitmap()->height()));
    }

    TestContent content;
    CPScriptedDialogs dialogs;
    CPWidget hostWindow;
    std::unique_ptr<ReverbEffect> effect;
};
