/*
 * Text goes to the desktop clipboard while a backend is active and the caller is on its pump
 * thread; otherwise both functions use one string held by the process, so text set from another
 * thread stays there.
 */
#include "CPClipboard.h"

#include "os/CPOSBackend.h"

namespace {
// The clipboard of a process without a window system.
std::string& processClipboard() {
    static std::string text;
    return text;
}

CPOSClipboardBackend* desktop() {
    CPOSBackend* backend = cposActiveBackend();
    return backend && backend->events->onPumpThread() ? backend->clipboard : nullptr;
}
} // namespace

void clipboardSetText(const std::string& text) {
    if (text.size() > kClipboardMaxBytes)
        return;
    if (CPOSClipboardBackend* c = desktop())
        c->setText(text);
    else
        processClipboard() = text;
}

std::string clipboardGetText() {
    if (CPOSClipboardBackend* c = desktop())
        return c->getText();
    return processClipboard();
}
