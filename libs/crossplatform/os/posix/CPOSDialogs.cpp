/*
 * Shows message boxes and save dialogs by running zenity or kdialog as a child process and reading
 * back its exit code and output. PosixDialogs picks a helper on each call; zenityBox, kdialogBox
 * and askFile build the arguments and translate the outcome of run, which blocks until the helper
 * has ended. When a box cannot be shown, its text is traced and a fallback answer is returned,
 * while a save reports that no file was chosen. A hook kept in a file-level pointer gets called
 * during the wait.
 */
#include "os/CPOSDialogs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CPUtilities.h"
#include "os/CPOSFiles.h"

extern char** environ;

namespace {
// Null means no hook. run calls it on the thread that is waiting for the helper.
void (*waitHook)() = nullptr;

enum class Helper { None, Zenity, KDialog };

bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The "<=" lets a final empty entry through: for "/bin:" the second round starts at 5, which
    // is the size, and yields "", searched as the current folder.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        std::string file = dir + "/" + program;
        // access also grants X_OK on a folder that may be searched, so a folder bearing the
        // program's name has to be ruled out.
        if (::access(file.c_str(), X_OK) == 0 && !cposIsDirectory(file))
            return true;
        start = end + 1;
    }
    return false;
}

Helper findHelper() {
    if (!hasDisplay())
        return Helper::None;
    if (onPath("zenity"))
        return Helper::Zenity;
    if (onPath("kdialog"))
        return Helper::KDialog;
    return Helper::None;
}

// started stays false when the pipe or the spawn failed. exitCode is -1 unless the helper exited
// by itself and its status could be read, so -1 also covers a helper killed by a signal.
struct RunResult {
    bool started = false;
    int exitCode = -1;
    std::string output; // standard output, without the final line end
};

// Runs the helper with an argument vector (never through a shell) and collects its output.
RunResult run(const std::vector<std::string>& args) {
    RunResult result;
    // These pointers refer to the strings inside args, which must stay unchanged until the spawn;
    // the closing null marks the end of the list for exec.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC keeps the two original pipe ends out of the helper; the copy that dup2 makes as
    // descriptor 1 does not carry the flag and survives.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The write end held here is closed next: while it stayed open, read would never report end of
    // file and the loop below would not finish.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;

    char buffer[1024];
    while (true) {
        struct pollfd pfd = {pipeFds[0], POLLIN, 0};
        // The 20 ms limit gives the hook its turn while the helper is silent.
        int ready = ::poll(&pfd, 1, 20);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                // The size is tested before appending, so output can reach 65535 + 1024 = 66559
                // bytes. Later data is still read and dropped, because a helper facing a full pipe
                // would block.
                if (result.output.size() < 65536)
                    result.output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // Zero is end of file; an interrupted read goes on to the hook and then polls again.
            if (n == 0 || errno != EINTR)
                break;
        }
        if (waitHook)
            waitHook();
    }
    ::close(pipeFds[0]);
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // A host that reaps its children itself (SIGCHLD ignored or handled) leaves no status: the
    // helper's answer is unknown, which must not read as its exit code 0 (Yes).
    result.exitCode = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    while (!result.output.empty() && (result.output.back() == '\n' || result.output.back() == '\r'))
        result.output.pop_back();
    return result;
}

// zenityBox hands these labels to the helper and later compares its output with them, so the
// labels within one set of buttons must differ.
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

// True means answer holds the user's choice; false means the helper gave none, and messageBox then
// falls back.
bool zenityBox(const CPMessageBoxRequest& r, int& answer) {
    std::vector<std::string> args = {"zenity"};
    if (r.buttons == kButtonsOK) {
        args.push_back((r.flags & kIconError)     ? "--error"
                       : (r.flags & kIconWarning) ? "--warning"
                                                  : "--info");
        args.insert(args.end(), {"--title", r.title, "--text", r.text, "--no-markup"});
        RunResult result = run(args);
        answer = kResultOK; // closing an OK box is OK
        // Exit code 1, as after closing the box, still counts as shown. Only a failed start, an
        // unknown status or 255 counts as failure.
        return result.started && result.exitCode >= 0 && result.exitCode != 255;
    }
    // Only our own buttons, each of which prints its label; closing the box prints nothing.
    args.insert(args.end(), {"--question", "--title", r.title, "--text", r.text, "--no-markup", "--switch"});
    for (int b : buttonsOf(r.buttons))
        args.insert(args.end(), {"--extra-button", buttonLabel(b)});
    RunResult result = run(args);
    if (!result.started || result.exitCode < 0 || result.exitCode == 255)
        return false;
    answer = kResultCancel;
    // run has already cut the line end, so "Yes\n" arrives as "Yes" and matches. Empty output from
    // a closed box matches no label and leaves Cancel, even for a Yes/No box.
    for (int b : buttonsOf(r.buttons))
        if (result.output == buttonLabel(b))
            answer = b;
    return true;
}

bool kdialogBox(const CPMessageBoxRequest& r, int& answer) {
    std::vector<std::string> args = {"kdialog", "--title", r.title};
    switch (r.buttons) {
    case kButtonsOK:
        args.insert(args.end(), {(r.flags & kIconError)     ? "--error"
                                 : (r.flags & kIconWarning) ? "--sorry"
                                                            : "--msgbox",
                                 r.text});
        break;
    case kButtonsOKCancel:
        // OK/Cancel is a yes/no box with other labels, so OK comes back as exit code 0 and Cancel
        // as 1.
        args.insert(args.end(), {"--yesno", r.text, "--yes-label", "OK", "--no-label", "Cancel"});
        break;
    case kButtonsYesNo:
        args.insert(args.end(), {"--yesno", r.text});
        break;
    case kButtonsYesNoCancel:
        args.insert(args.end(), {"--yesnocancel", r.text});
        break;
    }
    RunResult result = run(args);
    if (!result.started || result.exitCode < 0 || result.exitCode == 255)
        return false;
    switch (r.buttons) {
    case kButtonsOK:
        answer = kResultOK;
        break;
    case kButtonsOKCancel:
        answer = result.exitCode == 0 ? kResultOK : kResultCancel;
        break;
    case kButtonsYesNo:
        // Codes other than 0 and 1 become Cancel, so a dismissed box is not mistaken for a No.
        answer = result.exitCode == 0 ? kResultYes : result.exitCode == 1 ? kResultNo : kResultCancel;
        break;
    case kButtonsYesNoCancel:
        answer = result.exitCode == 0 ? kResultYes : result.exitCode == 1 ? kResultNo : kResultCancel;
        break;
    }
    return true;
}

// ran tells the two kinds of false apart: true when the dialog was shown but gave no name, false
// when it could not be run. path is set only on success.
bool askFile(Helper helper, const CPSaveFileRequest& r, const std::string& start, std::string& path,
             bool& ran) {
    std::vector<std::string> args;
    if (helper == Helper::Zenity) {
        args = {"zenity", "--file-selection", "--save", "--title", r.title};
        if (!start.empty())
            args.insert(args.end(), {"--filename", start});
        // A type "Text" with extension "txt" becomes "Text | *.txt" here, but "*.txt|Text" for
        // kdialog, which takes its types as one argument joined by line ends.
        for (const CPFileType& t : r.types)
            args.insert(args.end(), {"--file-filter", t.description + " | *." + t.extension});
    } else {
        std::string filter;
        for (const CPFileType& t : r.types)
            filter += (filter.empty() ? "" : "\n") + ("*." + t.extension + "|" + t.description);
        // The start path and the filter are told apart by position, so "." fills the first place
        // when there is no start path.
        args = {"kdialog", "--title", r.title, "--getsavefilename", start.empty() ? std::string(".") : start};
        if (!filter.empty())
            args.push_back(filter);
    }
    RunResult result = run(args);
    ran = result.started && result.exitCode >= 0 && result.exitCode != 255;
    if (!ran || result.exitCode != 0 || result.output.empty())
        return false;
    path = result.output;
    return true;
}

class PosixDialogs : public CPDialogBackend {
public:
    int messageBox(const CPMessageBoxRequest& r) override {
        Helper helper = findHelper();
        int answer = kResultCancel;
        // A helper that fails is not replaced by the other one; control drops to the trace and the
        // fallback answer derived from the flags.
        if (helper == Helper::Zenity && zenityBox(r, answer))
            return answer;
        if (helper == Helper::KDialog && kdialogBox(r, answer))
            return answer;
        debugTrace("%s: %s", r.title.c_str(), r.text.c_str());
        return cpSafeMessageBoxAnswer(r.flags);
    }

    bool saveFile(const CPSaveFileRequest& r, std::string& path, int& typeIndex) override {
        Helper helper = findHelper();
        if (helper == Helper::None) {
            debugTrace("%s: no file chosen (no dialog available)", r.title.c_str());
            return false;
        }
        // The helper does not say which type was selected: the first type's extension completes
        // a bare name. The overwrite question is asked here on the final name.
        typeIndex = 0;
        // The two parts are joined without a separator, so a non-empty folder has to end in one.
        std::string start = r.folder + r.fileName;
        while (true) {
            std::string chosen;
            bool ran = false;
            if (!askFile(helper, r, start, chosen, ran)) {
                if (!ran)
                    debugTrace("%s: the file dialog could not be shown", r.title.c_str());
                return false;
            }
            chosen = cpSaveNameWithTypeExtension(chosen, r.types, typeIndex);
            // The link test also catches a link whose target does not exist, which the first test
            // reports as no file.
            if (!cposIsReadableRegularFile(chosen) && !cposIsSymbolicLink(chosen)) {
                path = chosen;
                return true;
            }
            CPMessageBoxRequest question;
            question.title = r.title;
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is
            // kept.
            std::string name = chosen.substr(chosen.rfind('/') + 1);
            question.text = name + " already exists.\nDo you want to replace it?";
            question.flags = kButtonYes | kButtonNo | kIconWarning;
            question.buttons = kButtonsYesNo;
            // Yes takes the name, No asks again; a closed or failed question cancels, so that a
            // helper that cannot ask never loops.
            int answer = messageBox(question);
            if (answer == kResultYes) {
                path = chosen;
                return true;
            }
            if (answer != kResultNo)
                return false;
            // The next dialog opens at the refused name instead of the original suggestion.
            start = chosen;
        }
    }
};
} // namespace

CPDialogBackend* cposDefaultDialogBackend() {
    // Built on the first call and kept until the program ends; callers must not delete it.
    static PosixDialogs backend;
    return &backend;
}

void cposSetDialogWaitHook(void (*hook)()) {
    waitHook = hook;
}
