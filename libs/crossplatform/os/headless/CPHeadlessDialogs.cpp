#include "CPUtilities.h"
#include "os/headless/CPHeadless.h"

namespace {
// No dialog can be shown: the text goes to the debug trace and the safe answer comes back.
class HeadlessDialogs : public CPDialogBackend {
public:
    int messageBox(const CPMessageBoxRequest& r) override {
        debugTrace("%s: %s", r.title.c_str(), r.text.c_str());
        return cpSafeMessageBoxAnswer(r.flags);
    }
    bool saveFile(const CPSaveFileRequest& r, std::string&, int&) override {
        debugTrace("%s: no file chosen (no dialog available)", r.title.c_str());
        return false;
    }
};
} // namespace

CPDialogBackend* cposHeadlessDialogs() {
    static HeadlessDialogs dialogs;
    return &dialogs;
}
