// Message boxes and the save dialog through zenity (else kdialog), placed over the editor's
// window. While a helper runs only paints, destroyed windows and selection requests are
// served: input to our windows is dropped, as for a Windows message box that disables its owner.
#include "CPUtilities.h"
#include "CPWidget.h"
#include "os/CPOSDialogs.h"
#include "os/CPOSFiles.h"
#include "os/CPOSProcess.h"
#include "os/x11/CPX11.h"

namespace {
enum class Helper { Missing, Zenity, KDialog };

Helper findHelper() {
    if (cposProgramOnPath("zenity"))
        return Helper::Zenity;
    if (cposProgramOnPath("kdialog"))
        return Helper::KDialog;
    return Helper::Missing;
}

// The top-level window that the dialog is placed over: the owner's, else the first widget's.
std::string ownerId(CPWidget* owner) {
    CPWidget* widget = owner ? owner : CPOSWidget::firstWidget();
    if (!widget || widget->window() == 0)
        return std::string();
    return std::to_string(cposX11TopLevel(static_cast<Window>(widget->window())));
}

void attachTo(std::vector<std::string>& args, Helper helper, const std::string& id) {
    if (id.empty())
        return;
    if (helper == Helper::Zenity)
        args.push_back("--attach=" + id);
    else
        args.insert(args.end(), {"--attach", id});
}

CPOSProcessResult run(const std::vector<std::string>& args) {
    return cposRunProgram(args, cposModalPump);
}

// The helper showed the dialog: it started and did not report its own failure. A lost status
// (-1) still counts when the helper printed an answer.
bool answered(const CPOSProcessResult& r) {
    return r.started && r.exitCode != 255 && (r.exitCode >= 0 || !r.output.empty());
}

const char* buttonLabel(int result) {
    switch (result) {
    case kResultOK:
        return "OK";
    case kResultYes:
        return "Yes";
    case kResultNo:
        return "No";
    default:
        return "Cancel";
    }
}

std::vector<int> buttonsOf(CPMessageBoxButtons buttons) {
    switch (buttons) {
    case kButtonsOKCancel:
        return {kResultOK, kResultCancel};
    case kButtonsYesNo:
        return {kResultYes, kResultNo};
    case kButtonsYesNoCancel:
        return {kResultYes, kResultNo, kResultCancel};
    default:
        return {kResultOK};
    }
}

bool zenityBox(const CPMessageBoxRequest& r, const std::string& owner, int& result) {
    std::vector<std::string> args = {"zenity"};
    if (r.buttons == kButtonsOK) {
        args.push_back((r.flags & kIconError)     ? "--error"
                       : (r.flags & kIconWarning) ? "--warning"
                                                  : "--info");
        args.insert(args.end(), {"--title", r.title, "--text", r.text, "--no-markup"});
        attachTo(args, Helper::Zenity, owner);
        CPOSProcessResult run_ = run(args);
        result = kResultOK; // closing an OK box is OK
        return run_.started && run_.exitCode != 255;
    }
    // Only our own buttons, each of which prints its label; closing the box prints nothing.
    args.insert(args.end(), {"--question", "--title", r.title, "--text", r.text, "--no-markup", "--switch"});
    for (int b : buttonsOf(r.buttons))
        args.insert(args.end(), {"--extra-button", buttonLabel(b)});
    attachTo(args, Helper::Zenity, owner);
    CPOSProcessResult out = run(args);
    if (!out.started || out.exitCode == 255)
        return false;
    // The printed label is the answer, whatever became of the exit status.
    for (int b : buttonsOf(r.buttons))
        if (out.output == buttonLabel(b)) {
            result = b;
            return true;
        }
    if (out.exitCode < 0)
        return false; // neither a label nor a status: the safe answer
    result = kResultCancel;
    return true;
}

bool kdialogBox(const CPMessageBoxRequest& r, const std::string& owner, int& result) {
    std::vector<std::string> args = {"kdialog", "--title", r.title};
    attachTo(args, Helper::KDialog, owner);
    switch (r.buttons) {
    case kButtonsOK:
        args.insert(args.end(), {(r.flags & kIconError)     ? "--error"
                                 : (r.flags & kIconWarning) ? "--sorry"
                                                            : "--msgbox",
                                 r.text});
        break;
    case kButtonsOKCancel:
        args.insert(args.end(), {"--yesno", r.text, "--yes-label", "OK", "--no-label", "Cancel"});
        break;
    case kButtonsYesNo:
        args.insert(args.end(), {"--yesno", r.text});
        break;
    case kButtonsYesNoCancel:
        args.insert(args.end(), {"--yesnocancel", r.text});
        break;
    }
    CPOSProcessResult out = run(args);
    // kdialog answers only through its status: a lost one gives the safe answer.
    if (!out.started || out.exitCode < 0 || out.exitCode == 255)
        return false;
    const int code = out.exitCode;
    switch (r.buttons) {
    case kButtonsOK:
        result = kResultOK;
        break;
    case kButtonsOKCancel:
        result = code == 0 ? kResultOK : kResultCancel;
        break;
    case kButtonsYesNo:
    case kButtonsYesNoCancel:
        result = code == 0 ? kResultYes : code == 1 ? kResultNo : kResultCancel;
        break;
    }
    return true;
}

bool askFile(Helper helper, const CPSaveFileRequest& r, const std::string& owner, const std::string& start,
             std::string& path, bool& ran) {
    std::vector<std::string> args;
    if (helper == Helper::Zenity) {
        args = {"zenity", "--file-selection", "--save", "--title", r.title};
        if (!start.empty())
            args.insert(args.end(), {"--filename", start});
        for (const CPFileType& t : r.types)
            args.insert(args.end(), {"--file-filter", t.description + " | *." + t.extension});
    } else {
        std::string filter;
        for (const CPFileType& t : r.types)
            filter += (filter.empty() ? "" : "\n") + ("*." + t.extension + "|" + t.description);
        args = {"kdialog", "--title", r.title, "--getsavefilename", start.empty() ? std::string(".") : start};
        if (!filter.empty())
            args.push_back(filter);
    }
    attachTo(args, helper, owner);
    CPOSProcessResult out = run(args);
    ran = answered(out) || (out.started && out.exitCode >= 0 && out.exitCode != 255);
    // A printed name is the choice even when the status was lost; a status other than 0 with
    // no name is a cancel.
    if (!ran || out.output.empty() || (out.exitCode > 0))
        return false;
    path = out.output;
    return true;
}

class X11Dialogs : public CPDialogBackend {
public:
    int messageBox(const CPMessageBoxRequest& r) override {
        const Helper helper = findHelper();
        const std::string owner = ownerId(nullptr);
        int result = kResultCancel;
        if (helper == Helper::Zenity && zenityBox(r, owner, result))
            return result;
        if (helper == Helper::KDialog && kdialogBox(r, owner, result))
            return result;
        debugTrace("%s: %s", r.title.c_str(), r.text.c_str());
        return cpSafeMessageBoxAnswer(r.flags);
    }

    bool saveFile(const CPSaveFileRequest& r, std::string& path, int& typeIndex) override {
        const Helper helper = findHelper();
        if (helper == Helper::Missing) {
            debugTrace("%s: no file chosen (no dialog available)", r.title.c_str());
            return false;
        }
        const std::string owner = ownerId(r.owner);
        // The helper does not say which type was selected: the first type's extension completes
        // a bare name. The overwrite question is asked here on the final name.
        typeIndex = 0;
        std::string start = r.folder + r.fileName;
        while (true) {
            std::string chosen;
            bool ran = false;
            if (!askFile(helper, r, owner, start, chosen, ran)) {
                if (!ran)
                    debugTrace("%s: the file dialog could not be shown", r.title.c_str());
                return false;
            }
            chosen = cpSaveNameWithTypeExtension(chosen, r.types, typeIndex);
            if (!cposIsReadableRegularFile(chosen) && !cposIsSymbolicLink(chosen)) {
                path = chosen;
                return true;
            }
            CPMessageBoxRequest question;
            question.title = r.title;
            std::string name = chosen.substr(chosen.rfind('/') + 1);
            question.text = name + " already exists.\nDo you want to replace it?";
            question.flags = kButtonYes | kButtonNo | kIconWarning;
            question.buttons = kButtonsYesNo;
            // Yes takes the name, No asks again; a closed or failed question cancels, so that a
            // helper that cannot ask never loops.
            const int answer = messageBox(question);
            if (answer == kResultYes) {
                path = chosen;
                return true;
            }
            if (answer != kResultNo)
                return false;
            start = chosen;
        }
    }
};
} // namespace

CPDialogBackend* cposX11Dialogs() {
    static X11Dialogs dialogs;
    return &dialogs;
}
