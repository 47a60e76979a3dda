/*
 * Turns the input that reaches a control or the window into text lines, so a test can compare
 * whole event sequences. Both classes append to a vector the test passes in; sharing one keeps the
 * order between control and window events. The input handlers only record and do not call the base
 * class, and the control's optional hooks let a test act from inside an event.
 */
#pragma once

#include "ZWindow.h"

#include <functional>
#include <string>
#include <vector>

// A control that records every input call as "name event x y localX localY buttons".
class RecordingControl : public ZCtrlBase {
public:
    RecordingControl(ZCtrlBase* parent, const char* name, std::vector<std::string>* log)
        : ZCtrlBase(parent, name), _log(log) {}
    ZGUI_CLASS(RecordingControl, ZCtrlBase)
    ZCtrlBase* clone() const override { return nullptr; }

    void mouseMove(ZMouseEvent& e) override { record("move", e); }
    void mouseEnter(ZMouseEvent& e) override { record("enter", e); }
    void mouseHover(ZMouseEvent& e) override { record("hover", e); }
    void mouseLeave(ZMouseEvent& e) override { record("leave", e); }
    void mouseDown(ZMouseEvent& e) override { record("down", e); }
    void mouseDoubleClick(ZMouseEvent& e) override { record("dblclick", e); }
    void rightMouseDown(ZMouseEvent& e) override { record("rdown", e); }
    void rightMouseDoubleClick(ZMouseEvent& e) override { record("rdblclick", e); }
    // The record is written before the hook runs, so whatever the hook triggers appears after it
    // in the log.
    void mouseUp(ZMouseEvent& e) override {
        record("up", e);
        if (onUp)
            onUp();
    }
    void rightMouseUp(ZMouseEvent& e) override { record("rup", e); }
    void mouseWheel(ZWheelEvent& e) override { add("wheel " + std::to_string(e.delta)); }
    // A result other than 0 lets a test see that the window returns the control's answer.
    int keyDown(ZKeyEvent& e) override {
        add("key " + std::to_string(e.key));
        return 7;
    }
    // A hook that moves the focus again logs its events after this line.
    void focusLost(ZCtrlBase* n) override {
        add("lost " + nameOf(n));
        if (onFocusLost)
            onFocusLost();
    }
    void focusGained(ZCtrlBase* o) override { add("gained " + nameOf(o)); }
    void focusChanged(ZCtrlBase* o, ZCtrlBase* n) override { add("changed " + nameOf(o) + " " + nameOf(n)); }
    // The base class paints first; the hook may then count the paint or invalidate again.
    void paint(ZDrawContext& dc) override {
        ZCtrlBase::paint(dc);
        if (onPaint)
            onPaint();
    }

    static std::string nameOf(const ZCtrlBase* c) { return c ? c->name() : std::string("-"); }

    std::function<void()> onUp;
    std::function<void()> onFocusLost;
    std::function<void()> onPaint;

private:
    void record(const char* what, const ZMouseEvent& e) {
        add(std::string(what) + " " + std::to_string(e.x) + " " + std::to_string(e.y) + " " + std::to_string(e.localX) +
            " " + std::to_string(e.localY) + " " + std::to_string(e.buttons));
    }
    void add(const std::string& s) {
        if (_log)
            _log->push_back(name() + " " + s);
    }
    // Not owned, so it must outlive the control; null turns recording off.
    std::vector<std::string>* _log;
};

// The window's own share of the input, recorded the same way.
class RecordingWindow : public ZWindow {
public:
    explicit RecordingWindow(std::vector<std::string>* log) : ZWindow(nullptr, "win"), _log(log) {}
    ZGUI_CLASS(RecordingWindow, ZWindow)

    void mouseUp(ZMouseEvent& e) override { add("up", e.x, e.y); }
    // Left presses, right ups and moves are not overridden here and leave no line.
    void rightMouseDown(ZMouseEvent& e) override { add("rdown", e.x, e.y); }
    void mouseDoubleClick(ZMouseEvent& e) override { add("dblclick", e.x, e.y); }
    // A wheel event has one number, so the second is a fixed 0, as in "win wheel -1 0".
    void mouseWheel(ZWheelEvent& e) override { add("wheel", e.delta, 0); }
    void focusChanged(ZCtrlBase* o, ZCtrlBase* n) override {
        if (_log)
            _log->push_back("win changed " + RecordingControl::nameOf(o) + " " + RecordingControl::nameOf(n));
    }

private:
    void add(const char* what, int a, int b) {
        if (_log)
            _log->push_back(std::string("win ") + what + " " + std::to_string(a) + " " + std::to_string(b));
    }
    std::vector<std::string>* _log;
};
