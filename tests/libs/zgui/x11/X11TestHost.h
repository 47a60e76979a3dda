#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "CPWidget.h"
#include "ZWindow.h"
#include "os/CPOSProcess.h"

// Runs xdotool with the arguments (on the display DISPLAY names); true when it succeeded.
inline bool xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return cposRunProgram(command, nullptr).exitCode == 0;
}

// Another client's mapped window at the screen's origin, as a host would give the editor.
class ForeignParent {
public:
    ForeignParent(const std::string& display, int width, int height) : _display(XOpenDisplay(display.c_str())) {
        if (!_display)
            return;
        XSetWindowAttributes a;
        a.background_pixel = 0x336699;
        _window = XCreateWindow(_display, RootWindow(_display, DefaultScreen(_display)), 0, 0,
                                static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWBackPixel, &a);
        XMapWindow(_display, _window);
        XSync(_display, False);
    }
    ~ForeignParent() {
        if (!_display)
            return;
        XDestroyWindow(_display, _window);
        XCloseDisplay(_display);
    }
    ForeignParent(const ForeignParent&) = delete;
    ForeignParent& operator=(const ForeignParent&) = delete;

    bool open() const { return _display != nullptr; }
    Display* display() const { return _display; }
    Window window() const { return _window; }

private:
    Display* _display;
    Window _window = 0;
};

// An editor window created as a child of the host widget, at position within it.
inline ZWindow* createEditorWindow(CPWidget& host, const ZSize& size, const ZPoint& position) {
    auto* win = new ZWindow(nullptr, "editor", true);
    win->create(&host, true);
    win->setSize(size);
    win->setPosition(position);
    return win;
}
