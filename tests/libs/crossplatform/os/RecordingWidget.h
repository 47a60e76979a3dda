// A test widget that records its handler calls.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CPWidget.h"

// A widget that records each handler call as one line of text ("LDown 65 10 20",
// "Key 64 000B0020") and paints a fixed buffer.
class RecordingWidget : public CPWidget {
public:
    using CPWidget::CPWidget;

    // Filled in call order, so a test can compare the exact sequence; tests clear it between
    // steps.
    std::vector<std::string> records;
    std::vector<std::uint32_t> picture; // blitted at each paint when not empty
    // blit gets no element count, so picture must hold at least pictureWidth * pictureHeight
    // pixels, row by row.
    int pictureWidth = 0;
    int pictureHeight = 0;
    int paints = 0;
    // Left, top, right, bottom of the latest paint; an earlier paint's area is overwritten.
    int lastDirty[4] = {};
    std::function<void(RecordingWidget&)> onLeftDown; // runs inside onLButtonDown

    void onPaint(CPPaintContext& context) override {
        ++paints;
        lastDirty[0] = context.dirtyLeft;
        lastDirty[1] = context.dirtyTop;
        lastDirty[2] = context.dirtyRight;
        lastDirty[3] = context.dirtyBottom;
        if (!picture.empty())
            context.blit(picture.data(), pictureWidth, pictureHeight);
    }
    void onSetFocus() override { records.push_back("SetFocus"); }
    void onKillFocus() override { records.push_back("KillFocus"); }
    int onLButtonDown(const CPMouseEvent& e) override {
        mouse("LDown", e);
        // The press is recorded before the callback runs, so the callback already finds it in
        // records.
        if (onLeftDown)
            onLeftDown(*this);
        return 1;
    }
    int onLButtonDblClk(const CPMouseEvent& e) override { return mouse("LDbl", e); }
    int onLButtonUp(const CPMouseEvent& e) override { return mouse("LUp", e); }
    int onRButtonDown(const CPMouseEvent& e) override { return mouse("RDown", e); }
    int onRButtonDblClk(const CPMouseEvent& e) override { return mouse("RDbl", e); }
    int onRButtonUp(const CPMouseEvent& e) override { return mouse("RUp", e); }
    int onMouseMove(const CPMouseEvent& e) override { return mouse("Move", e); }
    int onMouseWheel(const CPMouseEvent& e) override {
        // Steps come first, then buttons and position: one step down at (30, 40) with nothing held
        // gives "Wheel -1 0 30 40".
        records.push_back("Wheel " + std::to_string(e.wheelSteps) + " " + std::to_string(e.buttons) + " " +
                          std::to_string(e.x) + " " + std::to_string(e.y));
        return 1;
    }
    int onKeyDown(const CPKeyEvent& e) override { return key("Key", e); }
    int onKeyUp(const CPKeyEvent& e) override { return key("KeyUp", e); }

    // The records of one kind of handler only ("Key", "LDown"...), prefix-matched with a blank.
    std::vector<std::string> only(const std::vector<std::string>& kinds) const {
        // The blank after the kind keeps "Key" from also matching "KeyUp 0 00050000"; the plain
        // equality catches records without arguments, such as "SetFocus". The result keeps the
        // order of records, not of kinds, and a kind listed twice yields its records twice.
        std::vector<std::string> out;
        for (const std::string& r : records)
            for (const std::string& k : kinds)
                if (r.compare(0, k.size() + 1, k + " ") == 0 || r == k)
                    out.push_back(r);
        return out;
    }

private:
    int mouse(const char* name, const CPMouseEvent& e) {
        records.push_back(std::string(name) + " " + std::to_string(e.buttons) + " " + std::to_string(e.x) + " " +
                          std::to_string(e.y));
        return 1;
    }
    int key(const char* name, const CPKeyEvent& e) {
        char text[64];
        // The key is padded to eight hex digits: modifiers 64 with key 0x41 gives "Key 64
        // 00000041".
        std::snprintf(text, sizeof text, "%s %d %08X", name, e.modifiers, static_cast<unsigned>(e.key));
        records.push_back(text);
        return 1;
    }
};
