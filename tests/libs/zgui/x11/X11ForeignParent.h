#pragma once

#include "os/CPOSProcess.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

// A mapped top-level window of another client (display), w x h at the screen's origin, that the
// window under test is made a child of, as a host's editor frame.
inline Window createForeignParent(Display* display, int w, int h) {
    XSetWindowAttributes a;
    a.background_pixel = 0x336699;
    Window parent = XCreateWindow(display, RootWindow(display, DefaultScreen(display)), 0, 0,
                                  static_cast<unsigned>(w), static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWBackPixel, &a);
    XMapWindow(display, parent);
    XSync(display, False);
    return parent;
}

// Runs xdotool with the arguments (on the server DISPLAY names); true when it succeeded.
inline bool xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return cposRunProgram(command, nullptr).exitCode == 0;
}
