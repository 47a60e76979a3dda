// The editor's window of PagesWindowFixture.h opened at once, with the user's input through the
// window (clicks, wheel, combo-box choices), the host's log and scripted dialogs.
#pragma once

#include "PagesWindowFixture.h"
#include "ZWindowTestInput.h"

#include "CPDialogHook.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlList.h"

#include <vector>

class EditorWindowTest : public PagesWindow {
protected:
    void SetUp() override {
        gEditorNow = 1000;
        PagesWindow::SetUp();
        open();
        gEditorHost.log.clear();
    }

    EditorWindow& editorWindow() { return editorOf(*effect)->editorWindow(); }
    // The named control of the window (a failure when it is not there).
    template <class T> T* find(const char* name, const char* cls) {
        ZCtrlBase* found = window().findChild(name, cls);
        EXPECT_NE(found, nullptr) << name;
        return static_cast<T*>(found);
    }
    ZCtrlComboBox* combo(const char* name) { return find<ZCtrlComboBox>(name, "ZCtrlComboBox"); }
    ZCtrlPoti* knob(const char* name) { return find<ZCtrlPoti>(name, "ZCtrlPoti"); }
    using PagesWindow::knob;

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
        CPWidget& w = editorWindow();
        w.onMouseMove(mouse(0, p.x, p.y));
        w.onLButtonDown(mouse(kButtonLeft, p.x, p.y));
        w.onLButtonUp(mouse(0, p.x, p.y));
    }
    void click(const char* name) { click(button(name)); }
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

    CPScriptedDialogs dialogs;
};
