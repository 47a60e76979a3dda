#pragma once

#include "CPImage.h"
#include "ZCtrlBase.h"
#include "ZGraphicBase.h"

#include <string>
#include <vector>

// A graphic that renders a copy of its source through its fill style (what image graphics do).
class TestImageGraphic : public ZGraphicBase {
public:
    explicit TestImageGraphic(ZGraphicBase* parent = nullptr, const char* name = nullptr) : ZGraphicBase(parent, name) {}
    TestImageGraphic(const TestImageGraphic&) = default;
    ZGUI_CLASS(TestImageGraphic, ZGraphicBase)
    ZGraphicBase* clone() const override { return new TestImageGraphic(*this); }
    bool render(CPImage* target, CPImage* source) override {
        ++renders;
        if (!source || source->bitmap()->isEmpty())
            return false;
        *target = *source;
        return ZGraphicBase::render(target, source);
    }
    int renders = 0;
};

// A control that records the events that reach it.
class TestControl : public ZCtrlBase {
public:
    explicit TestControl(ZCtrlBase* parent = nullptr, const char* name = nullptr) : ZCtrlBase(parent, name) {}
    TestControl(const TestControl&) = default;
    ZGUI_CLASS(TestControl, ZCtrlBase)
    ZCtrlBase* clone() const override { return new TestControl(*this); }
    void mouseDown(ZMouseEvent& e) override {
        if (handlesDown) {
            downs.push_back(e);
            return;
        }
        ZCtrlBase::mouseDown(e);
    }
    bool handlesDown = false;
    std::vector<ZMouseEvent> downs;
};

// Registers "TestControl" and "TestImageGraphic" with the global factory once.
void registerTestControls();
