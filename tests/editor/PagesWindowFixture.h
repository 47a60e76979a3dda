// A real effect whose editor is opened in a headless host window: the window built from the
// module's ORO.xml, with lookups of its pages, knobs and caption buttons.
#pragma once

#include "EditorTestSupport.h"

#include "CPTimer.h"
#include "OROWindow.h"
#include "PluginEnvironment.h"
#include "PngWriter.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlPageGroup.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"
#include "ZGraphicText.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

class PagesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        gEditorHost = EditorTestHost();
        CPOSTimer::setClock(&editorTestClock);
        cposSetBackendPreference("headless");
        getPluginEnvironment();
        effect = makeEffectWithEditor();
        const int size[2] = {800, 500};
        hostWindow.setSize(size);
        hostWindow.show();
    }
    void TearDown() override {
        if (effect)
            editorOf(*effect)->close();
        effect.reset();
        hostWindow.destroyWindow();
        CPOSTimer::setClock(nullptr);
        cposSetBackendPreference(nullptr);
    }
    void open() { ASSERT_TRUE(editorOf(*effect)->open(reinterpret_cast<void*>(hostWindow.window()))); }
    OROWindow& window() { return editorOf(*effect)->editorWindow(); }

    ZCtrlPageGroup* mainPages() { return dynamic_cast<ZCtrlPageGroup*>(window().childOfClass("ZCtrlPageGroup")); }
    ZCtrlPageGroup* editPages() {
        return dynamic_cast<ZCtrlPageGroup*>(window().findChild("~PageEditGroup", "ZCtrlPageGroup"));
    }
    ZCtrlButton* button(const char* name) { return dynamic_cast<ZCtrlButton*>(window().findButton(name)); }
    ZCtrlBase* control(const char* name, const char* cls = "ZCtrlBase") { return window().findChild(name, cls); }
    bool visible(const char* name, const char* cls = "ZCtrlBase") {
        ZCtrlBase* c = control(name, cls);
        EXPECT_NE(c, nullptr) << name;
        return c != nullptr && c->isVisible();
    }
    // Clicks a button as the user does: its state advances and its clicked signal goes out.
    void click(const char* name) {
        ZCtrlButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    void setRevMode(int mode) { effect->setParameter(toIndex(ParamId::RevMode), static_cast<float>(mode) * 0.125f); }
    std::array<int, 5> slots() {
        std::array<int, 5> out{};
        for (int i = 0; i < 5; ++i)
            out[static_cast<std::size_t>(i)] = window().knobSlot(i);
        return out;
    }
    std::array<int, 5> bound() {
        std::array<int, 5> out{};
        for (int i = 0; i < 5; ++i)
            out[static_cast<std::size_t>(i)] = window().boundParameter(i);
        return out;
    }
    // Knob i (1-5) of the knob group "~LevelPotis", "~LevelBiPotis" or "~PanPotis".
    ZCtrlPoti* knob(const char* group, int i) {
        ZCtrlBase* g = window().findChild(group, "ZCtrlBase");
        return g != nullptr ? dynamic_cast<ZCtrlPoti*>(g->findChild("~P" + std::to_string(i), "ZCtrlPoti")) : nullptr;
    }
    ZCtrlBase* captionButton(int i) { return window().findChild("~BTP" + std::to_string(i), "ZCtrlButton"); }
    ZGraphicText* caption(int i) {
        ZCtrlBase* b = captionButton(i);
        return b != nullptr ? dynamic_cast<ZGraphicText*>(b->graphics().findChild("~Caption", "ZGraphicText")) : nullptr;
    }
    ZCtrlTextEdit* valueField(int i) {
        ZCtrlBase* b = captionButton(i);
        return b != nullptr ? dynamic_cast<ZCtrlTextEdit*>(b->findChildOfClass("ZCtrlTextEdit")) : nullptr;
    }
    // Writes the whole window to build/tests/editor/<name>.png.
    void render(const std::string& name) {
        window().redrawRect(ZRect(0, 0, window().width() - 1, window().height() - 1));
        window().paintDirtyRects();
        const CPBitmap* b = window().backBuffer().bitmap();
        const std::string path = std::string(ONDEVAR_BINARY_DIR) + "/tests/editor/" + name + ".png";
        EXPECT_TRUE(writePng(path, b->pixels(), b->width(), b->height())) << path;
    }

    TestContent content;
    CPWidget hostWindow;
    std::unique_ptr<ReverbEffect> effect;
};
