/*
 * Remembers the last cursor type set in one variable, initially 0, so that cposHeadlessCursor can
 * report it without a display.
 */
#include "os/headless/CPHeadless.h"
#include "os/headless/CPHeadlessScreen.h"

namespace {
int shown = 0;

class HeadlessCursor : public CPOSCursorBackend {
public:
    void setCursor(int type) override { shown = type; }
};
} // namespace

CPOSCursorBackend* cposHeadlessCursorBackend() {
    static HeadlessCursor cursor;
    return &cursor;
}

int cposHeadlessCursor() {
    return shown;
}
