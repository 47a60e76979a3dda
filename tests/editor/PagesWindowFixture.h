// The editor window opened on the headless backend (EditorWindowTestSupport.h), with lookups of
// its pages, knob slots and caption buttons.
#pragma once

#include "EditorWindowTestSupport.h"

#include "OROWindow.h"
#include "ZCtrlPageGroup.h"
#include "ZGraphicText.h"

#include <array>
#include <string>

// Gives window tests short ways to drive the editor and read it back. Clicks and the RevMode
// parameter go in; page groups, visibility, slots and their bound parameters come out. The base
// class's click and knob are brought in by name, since the overloads here would otherwise hide
// them.
class PagesWindow : public EditorWindowTest {
protected:
    using EditorWindowTest::click;
    using EditorWindowTest::knob;

    // The main group is found by its class, the edit group by its name; a failed lookup or cast
    // gives null.
    ZCtrlPageGroup* mainPages() {
        return dynamic_cast<ZCtrlPageGroup*>(window().childOfClass("ZCtrlPageGroup"));
    }
    ZCtrlPageGroup* editPages() {
        return dynamic_cast<ZCtrlPageGroup*>(window().findChild("~PageEditGroup", "ZCtrlPageGroup"));
    }
    // A missing child fails the test as well as returning false, so a misspelt name cannot satisfy
    // an EXPECT_FALSE.
    bool visible(const char* name, const char* cls = "ZCtrlBase") {
        ZCtrlBase* c = window().findChild(name, cls);
        EXPECT_NE(c, nullptr) << name;
        return c != nullptr && c->isVisible();
    }
    // A left click on the named button through the window's input.
    void click(const char* name) { click(button(name)); }
    // Modes lie 0.125 apart on the parameter's scale, so mode 3 is sent as 0.375.
    void setRevMode(int mode) {
        effect->setParameter(toIndex(ParamId::RevMode), static_cast<float>(mode) * 0.125f);
    }
    std::array<int, 5> slots() {
        std::array<int, 5> out{};
        for (int i = 0; i < 5; ++i)
            out[static_cast<std::size_t>(i)] = window().knobSlot(i);
        return out;
    }
    // Reads -1 for a knob without a parameter.
    std::array<int, 5> bound() {
        std::array<int, 5> out{};
        for (int i = 0; i < 5; ++i)
            out[static_cast<std::size_t>(i)] = window().boundParameter(i);
        return out;
    }
    // Knob i (1-5) of the knob group "~LevelPotis", "~LevelBiPotis" or "~PanPotis".
    ZCtrlPoti* knob(const char* group, int i) {
        ZCtrlBase* g = window().findChild(group, "ZCtrlBase");
        return g != nullptr ? dynamic_cast<ZCtrlPoti*>(g->findChild("~P" + std::to_string(i), "ZCtrlPoti"))
                            : nullptr;
    }
    ZCtrlBase* captionButton(int i) { return window().findChild("~BTP" + std::to_string(i), "ZCtrlButton"); }
    ZGraphicText* caption(int i) {
        ZCtrlBase* b = captionButton(i);
        return b != nullptr ? dynamic_cast<ZGraphicText*>(b->graphics().findChild("~Caption", "ZGraphicText"))
                            : nullptr;
    }
    // The value field is a child control of the caption button, whereas the caption is one of its
    // graphics.
    ZCtrlTextEdit* valueField(int i) {
        ZCtrlBase* b = captionButton(i);
        return b != nullptr ? dynamic_cast<ZCtrlTextEdit*>(b->findChildOfClass("ZCtrlTextEdit")) : nullptr;
    }
};
