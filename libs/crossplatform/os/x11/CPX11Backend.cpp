#include "os/x11/CPX11.h"

namespace {
void closeX11() {
    cposX11Close();
}
} // namespace

// The X11 backend, when a display opens and offers a 24-bit TrueColor visual.
CPOSBackend* cposOpenX11Backend() {
    if (!cposX11Open())
        return nullptr;
    static CPOSBackend backend;
    backend.name = "x11";
    backend.window = cposX11Windows();
    backend.paint = cposX11Paint();
    backend.cursor = cposX11CursorBackend();
    backend.clipboard = cposX11Clipboard();
    backend.events = cposX11Events();
    backend.dialogs = cposX11Dialogs();
    backend.close = closeX11;
    return &backend;
}
