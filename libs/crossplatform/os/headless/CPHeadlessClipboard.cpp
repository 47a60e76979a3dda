/*
 * Keeps the clipboard as one string in a static object: getText returns the last text set, and
 * closing the backend does not clear it.
 */
#include "os/headless/CPHeadless.h"

namespace {
// The text stays inside the process.
class HeadlessClipboard : public CPOSClipboardBackend {
public:
    void setText(const std::string& text) override { _text = text; }
    std::string getText() override { return _text; }

private:
    std::string _text;
};
} // namespace

CPOSClipboardBackend* cposHeadlessClipboard() {
    static HeadlessClipboard clipboard;
    return &clipboard;
}
