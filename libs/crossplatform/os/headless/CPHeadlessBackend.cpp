/*
 * Fills one static backend record with the headless concerns. Each opening returns that same
 * record, and its close hook empties the in-memory screen through cposHeadlessReset.
 */
#include "os/headless/CPHeadless.h"

namespace {
void closeHeadless() {
    cposHeadlessReset();
}
} // namespace

CPOSBackend* cposOpenHeadlessBackend() {
    static CPOSBackend backend;
    backend.name = "headless";
    backend.window = cposHeadlessWindows();
    backend.paint = cposHeadlessPaint();
    backend.cursor = cposHeadlessCursorBackend();
    backend.clipboard = cposHeadlessClipboard();
    backend.events = cposHeadlessEvents();
    backend.dialogs = cposHeadlessDialogs();
    backend.close = closeHeadless;
    return &backend;
}
