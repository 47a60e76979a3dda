// The dialog backend interface behind messageBox and saveFileDialog, and a scripted backend for tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "CPDialogs.h"

// The save name with the selected type's extension added when it has none (shared by
// saveFileDialog and the backends, which check for overwriting on the final name).
std::string cpSaveNameWithTypeExtension(const std::string& path, const std::vector<CPFileType>& types,
                                        int typeIndex);

// What messageBox and saveFileDialog hand to the dialog backend.
struct CPMessageBoxRequest {
    std::string title;
    std::string text;
    int flags = 0;
    CPMessageBoxButtons buttons = kButtonsOK;
};

struct CPSaveFileRequest {
    std::string title;
    std::string folder;   // native folder to start in (may be empty)
    std::string fileName; // proposed file name (may be empty)
    std::vector<CPFileType> types;
    CPWidget* owner = nullptr;
};

// The backend that shows dialogs. The default one runs zenity (else kdialog) when a display is
// set and otherwise gives the safe answer.
class CPDialogBackend {
public:
    virtual ~CPDialogBackend() = default;
    // One of CPMessageBoxResult.
    virtual int messageBox(const CPMessageBoxRequest& request) = 0;
    // true when a file was chosen: path receives it, typeIndex the selected type (0-based, -1 when
    // not known).
    virtual bool saveFile(const CPSaveFileRequest& request, std::string& path, int& typeIndex) = 0;
};

// Installs a backend (null restores the default); returns the previous one (null = default).
CPDialogBackend* cpSetDialogBackend(CPDialogBackend* backend);
// The safe answer to a box: OK for an OK box, Cancel when there is one, else No.
int cpSafeMessageBoxAnswer(int flags);

// Test hook: installs itself while it lives, records every call and answers from scripts.
// Without a scripted answer it gives the safe one (OK/No/Cancel, no file).
class CPScriptedDialogs : public CPDialogBackend {
public:
    struct Call {
        bool isSaveDialog = false;
        CPMessageBoxRequest box;
        CPSaveFileRequest save;
    };
    struct SaveAnswer {
        bool chosen = false;
        std::string path;
        int typeIndex = 0;
    };

    CPScriptedDialogs() { _previous = cpSetDialogBackend(this); }
    ~CPScriptedDialogs() override { cpSetDialogBackend(_previous); }

    void answerBox(int result) { _boxAnswers.push_back(result); }
    void answerSave(const std::string& path, int typeIndex = 0) {
        _saveAnswers.push_back({true, path, typeIndex});
    }
    void cancelSave() { _saveAnswers.push_back({false, std::string(), 0}); }

    const std::vector<Call>& calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }

    int messageBox(const CPMessageBoxRequest& request) override {
        Call call;
        call.box = request;
        _calls.push_back(call);
        if (_boxAnswers.empty())
            return cpSafeMessageBoxAnswer(request.flags);
        int result = _boxAnswers.front();
        _boxAnswers.pop_front();
        return result;
    }
    bool saveFile(const CPSaveFileRequest& request, std::string& path, int& typeIndex) override {
        Call call;
        call.isSaveDialog = true;
        call.save = request;
        _calls.push_back(call);
        if (_saveAnswers.empty())
            return false;
        SaveAnswer answer = _saveAnswers.front();
        _saveAnswers.pop_front();
        if (!answer.chosen)
            return false;
        path = answer.path;
        typeIndex = answer.typeIndex;
        return true;
    }

private:
    CPDialogBackend* _previous = nullptr;
    std::deque<int> _boxAnswers;
    std::deque<SaveAnswer> _saveAnswers;
    std::vector<Call> _calls;
};
