/*
 * Checks message boxes and save dialogs on two levels. The first tests create a CPScriptedDialogs,
 * which then answers messageBox and saveFileDialog and records each request. The HelperTest cases
 * go through to the real backend, with a shell script in a test folder posing as zenity or
 * kdialog; fake installs it and args reads back what it was given. A helper runs there when PATH
 * has one and a window is open on the display. When no answer comes, the tests expect Cancel if
 * the box offers it, otherwise No, otherwise OK, and an unchanged path from a save dialog.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CPDialogHook.h"
#include "CPDialogs.h"
#include "CPWidget.h"
#include "TestFolder.h"
#include "XvfbServer.h"

#include <memory>

TEST(MessageBox, ButtonSetsFromFlags) {
    // The icon flag must not matter. Just 2 and 3 give OK and Cancel, 4, 8 and 12 give Yes and No,
    // and 14 gives Yes, No and Cancel; mixtures such as 5 or 6 fall back to OK.
    const CPMessageBoxButtons expected[16] = {
        kButtonsOK,    kButtonsOK, kButtonsOKCancel,    kButtonsOKCancel, kButtonsYesNo, kButtonsOK,
        kButtonsOK,    kButtonsOK, kButtonsYesNo,       kButtonsOK,       kButtonsOK,    kButtonsOK,
        kButtonsYesNo, kButtonsOK, kButtonsYesNoCancel, kButtonsOK};
    for (int low = 0; low < 16; ++low)
        EXPECT_EQ(messageBoxButtons(low | kIconQuestion), expected[low]) << low;
}

TEST(MessageBox, ScriptedAnswersAndRecordedCalls) {
    CPScriptedDialogs dialogs;
    dialogs.answerBox(kResultNo);
    EXPECT_EQ(messageBox("Save", "Replace it?", 14 | kIconQuestion), kResultNo);
    // Without a scripted answer: the safe one.
    EXPECT_EQ(messageBox("Info", "Done", kButtonOK), kResultOK);
    EXPECT_EQ(messageBox("Ask", "Sure?", kButtonYes | kButtonNo), kResultNo);
    EXPECT_EQ(messageBox("Ask", "Go on?", kButtonOK | kButtonCancel), kResultCancel);
    EXPECT_EQ(messageBox("Ask", "Which?", 14), kResultCancel);
    // A box with flag 1 has just an OK button, yet an answer it does not know comes back as
    // Cancel.
    dialogs.answerBox(42);
    EXPECT_EQ(messageBox("Odd", "answer", 1), kResultCancel) << "results outside the set read as Cancel";
    ASSERT_EQ(dialogs.calls().size(), 6u);
    const CPMessageBoxRequest& first = dialogs.calls()[0].box;
    EXPECT_EQ(first.title, "Save");
    EXPECT_EQ(first.text, "Replace it?");
    EXPECT_EQ(first.flags, 14 | kIconQuestion);
    EXPECT_EQ(first.buttons, kButtonsYesNoCancel);
}

TEST(SaveDialog, ExtensionOfTheSelectedType) {
    const std::vector<CPFileType> types = {{"EQ preset (*.eq)", "eq"}, {"Full preset (*.fxp)", "fxp"}};
    struct Case {
        const char* name;
        const char* chosen;
        int typeIndex;
        const char* result;
    };
    // An index of -1 counts as the first type, while 5 names no type and adds nothing. A name that
    // already has an extension keeps it.
    const Case cases[] = {
        {"bare_name_gets_first", "/home/u/EQ/bright", 0, "/home/u/EQ/bright.eq"},
        {"unknown_type_is_first", "/home/u/EQ/bright", -1, "/home/u/EQ/bright.eq"},
        {"second_type", "/home/u/EQ/bright", 1, "/home/u/EQ/bright.fxp"},
        {"type_out_of_range", "/home/u/EQ/bright", 5, "/home/u/EQ/bright"},
        {"own_extension_kept", "/home/u/EQ/bright.txt", 0, "/home/u/EQ/bright.txt"},
    };
    for (const Case& c : cases) {
        CPScriptedDialogs dialogs;
        dialogs.answerSave(c.chosen, c.typeIndex);
        // path goes both ways: its folder, with the slash, and its file name fill the request, and
        // a result of 0 means it was replaced by the choice.
        std::string path = "/home/u/EQ/old.eq";
        EXPECT_EQ(saveFileDialog("Save EQ", path, types), 0) << c.name;
        EXPECT_EQ(path, c.result) << c.name;
        ASSERT_EQ(dialogs.calls().size(), 1u);
        const CPSaveFileRequest& request = dialogs.calls()[0].save;
        EXPECT_TRUE(dialogs.calls()[0].isSaveDialog);
        EXPECT_EQ(request.title, "Save EQ");
        EXPECT_EQ(request.folder, "/home/u/EQ/");
        EXPECT_EQ(request.fileName, "old.eq");
        EXPECT_EQ(request.types.size(), 2u);
    }
}

TEST(SaveDialog, CancelKeepsThePath) {
    CPScriptedDialogs dialogs;
    dialogs.cancelSave();
    std::string path = "/x/y.fxp";
    EXPECT_EQ(saveFileDialog("Save", path, {}), 1);
    EXPECT_EQ(path, "/x/y.fxp");
    EXPECT_EQ(saveFileDialog("Save", path, {}), 1) << "no scripted answer: no file";
    EXPECT_EQ(path, "/x/y.fxp");
}

namespace {
// The real backend with a stand-in helper program on PATH that records its arguments (NUL
// separated) and prints a scripted answer. Helpers run only while a window is open on a
// display: each case has its own Xvfb server.
class HelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the test changes them; TearDown puts them back, and runs even when the test
        // is skipped below.
        saved("PATH");
        saved("DISPLAY");
        saved("ONDEVAR_TRACE");
        ::unsetenv("ONDEVAR_TRACE");
        _server = std::make_unique<XvfbServer>();
        if (!_server->running())
            GTEST_SKIP() << "Xvfb is not available";
    }
    // A window on the test's display: the desktop backend is open.
    void openWindow() {
        if (_window)
            return;
        _window = std::make_unique<CPWidget>(nullptr, false);
        _window->show();
        ASSERT_NE(_window->window(), 0u);
    }
    void closeWindow() { _window.reset(); }
    void TearDown() override {
        // The window goes first, while its display still runs.
        _window.reset();
        _server.reset();
        for (auto& s : _saved) {
            if (s.second.first)
                ::setenv(s.first.c_str(), s.second.second.c_str(), 1);
            else
                ::unsetenv(s.first.c_str());
        }
    }
    void saved(const char* name) {
        const char* v = std::getenv(name);
        // The flag keeps an unset variable apart from an empty one, so that TearDown unsets it
        // instead of storing an empty text. The value is copied, because a later setenv can
        // invalidate the pointer from getenv.
        _saved.push_back({name, {v != nullptr, v ? v : ""}});
    }
    // Installs a fake helper called program that prints output and exits with code.
    void fake(const std::string& program, const std::string& output, int code) {
        // Each argument is written with a NUL after it, and the file is overwritten, so it shows
        // the latest call alone. output and the folder's path stand inside single quotes and must
        // not contain one.
        std::string script = "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                             dir.file("args") + "'\nprintf '%s\\n' '" + output + "'\nexit " +
                             std::to_string(code) + "\n";
        // PATH is then this folder alone, which hides helpers installed on the machine; the script
        // gets by on shell builtins and the full path of sh.
        dir.write(program, script);
        ::chmod(dir.file(program).c_str(), 0755);
        ::setenv("PATH", dir.path().c_str(), 1);
        openWindow();
    }
    std::vector<std::string> args() {
        std::string all = dir.read("args");
        std::vector<std::string> out;
        std::size_t start = 0;
        // The search counts on the NUL after each argument: a NUL b NUL gives a and b, and empty
        // arguments are kept.
        while (start < all.size()) {
            std::size_t end = all.find('\0', start);
            out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    TestFolder dir;

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> _saved;
    std::unique_ptr<XvfbServer> _server;
    std::unique_ptr<CPWidget> _window;
};

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
} // namespace

TEST_F(HelperTest, NoDisplayGivesTheSafeAnswerAndTraces) {
    ::unsetenv("DISPLAY");
    ::setenv("ONDEVAR_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    // With no display the safe answer depends on the buttons: Cancel for 14, OK for 1 and No for
    // 12.
    EXPECT_EQ(messageBox("Title", "Question?", 14), kResultCancel);
    EXPECT_EQ(messageBox("Title", "Info", 1), kResultOK);
    EXPECT_EQ(messageBox("Title", "Yes or no", 12), kResultNo);
    std::string path = "/a/b.eq";
    EXPECT_EQ(saveFileDialog("Save", path, {{"EQ (*.eq)", "eq"}}), 1);
    EXPECT_EQ(path, "/a/b.eq");
    std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("Title: Question?"), std::string::npos);
}

TEST_F(HelperTest, ADisplayWithoutOurWindowShowsNoHelper) {
    // The helper would say Yes, so the No and the missing arguments both show that it was not run.
    // fake opens a window, which has to be closed again.
    fake("zenity", "Yes", 0);
    closeWindow();
    EXPECT_EQ(messageBox("T", "x", kButtonYes | kButtonNo), kResultNo) << "DISPLAY is set, but nothing is open";
    EXPECT_EQ(dir.read("args"), "");
}

TEST_F(HelperTest, NoHelperProgramGivesTheSafeAnswer) {
    // The window is opened so that the missing program is the one reason left for the safe answer.
    openWindow();
    ::setenv("PATH", dir.path().c_str(), 1);
    EXPECT_EQ(messageBox("T", "x", kButtonYes | kButtonNo), kResultNo);
    std::string path = "/a/b";
    EXPECT_EQ(saveFileDialog("Save", path, {}), 1);
}

TEST_F(HelperTest, ZenityGetsAnArgumentVector) {
    const std::string nasty = "Delete \"$HOME\"; rm -rf ~ `id` $(id) 'q' <b>&amp;";
    fake("zenity", "No", 1);
    EXPECT_EQ(messageBox("Title 'x'", nasty, 14 | kIconQuestion), kResultNo);
    std::vector<std::string> a = args();
    EXPECT_TRUE(contains(a, nasty)) << "the text arrives as one untouched argument";
    EXPECT_TRUE(contains(a, "Title 'x'"));
    EXPECT_TRUE(contains(a, "--question"));
    EXPECT_TRUE(contains(a, "--no-markup"));
    EXPECT_TRUE(contains(a, "Cancel"));
}

TEST_F(HelperTest, ZenityAnswers) {
    struct Case {
        const char* name;
        int flags;
        const char* output;
        int code;
        int result;
    };
    // A printed label decides even when the exit code is 1, as for Yes. Without one, code 1 means
    // closed and 255 a failure, and both give the safe answer of the button set.
    const Case cases[] = {
        {"yes", 14, "Yes", 1, kResultYes},          {"no", 12, "No", 1, kResultNo},
        {"cancel", 14, "Cancel", 1, kResultCancel}, {"closed_question", 14, "", 1, kResultCancel},
        {"ok_of_ok_cancel", 3, "OK", 1, kResultOK}, {"ok_box", 1 | kIconError, "", 0, kResultOK},
        {"ok_box_closed", 1, "", 1, kResultOK},     {"helper_failed", 12, "", 255, kResultNo},
    };
    for (const Case& c : cases) {
        fake("zenity", c.output, c.code);
        EXPECT_EQ(messageBox("T", "text", c.flags), c.result) << c.name;
    }
    fake("zenity", "", 0);
    messageBox("T", "text", 1 | kIconError);
    EXPECT_TRUE(contains(args(), "--error"));
}

TEST_F(HelperTest, ZenitySaveDialog) {
    fake("zenity", dir.file("chosen"), 0);
    std::string path = "/start/here/old.eq";
    EXPECT_EQ(saveFileDialog("Save EQ", path, {{"EQ preset (*.eq)", "eq"}}), 0);
    EXPECT_EQ(path, dir.file("chosen.eq"));
    std::vector<std::string> a = args();
    EXPECT_TRUE(contains(a, "--save"));
    EXPECT_TRUE(contains(a, "/start/here/old.eq"));
    EXPECT_TRUE(contains(a, "EQ preset (*.eq) | *.eq"));

    fake("zenity", "", 1);
    path = "/start/here/old.eq";
    EXPECT_EQ(saveFileDialog("Save EQ", path, {{"EQ preset (*.eq)", "eq"}}), 1);
    EXPECT_EQ(path, "/start/here/old.eq");
}

TEST_F(HelperTest, OverwriteIsAskedOnTheFinalName) {
    // The helper names taken, which does not exist; the question can only come up if the file is
    // looked for after .eq has been added.
    dir.write("taken.eq", "old");
    // Answers the file question with a bare name and the overwrite question with the scripted
    // label, and logs every call.
    std::string script = "#!/bin/sh\n"
                         "echo \"$1 $2\" >> '" +
                         dir.file("log") +
                         "'\n"
                         "case \"$*\" in *--question*) read l < '" +
                         dir.file("label") + "'; echo \"$l\" ;; *) echo '" + dir.file("taken") +
                         "'; exit 0 ;; esac\nexit 1\n";
    dir.write("zenity", script);
    ::chmod(dir.file("zenity").c_str(), 0755);
    ::setenv("PATH", dir.path().c_str(), 1);
    openWindow();

    // The script reads its answer from this file, so one script serves both halves of the test.
    dir.write("label", "Yes\n");
    std::string path = "/x/y.eq";
    EXPECT_EQ(saveFileDialog("Save", path, {{"EQ (*.eq)", "eq"}}), 0);
    EXPECT_EQ(path, dir.file("taken.eq"));
    EXPECT_EQ(dir.read("taken.eq"), "old") << "the dialog itself writes nothing";
    EXPECT_EQ(dir.read("log"), "--file-selection --save\n--question --title\n");

    // A question that is closed (or cannot be shown) cancels instead of asking again.
    dir.write("label", "\n");
    // The script appends to the log, so it is emptied to count the second round alone: one file
    // dialog and one question, with no further round.
    dir.write("log", "");
    path = "/x/y.eq";
    EXPECT_EQ(saveFileDialog("Save", path, {{"EQ (*.eq)", "eq"}}), 1);
    EXPECT_EQ(path, "/x/y.eq");
    EXPECT_EQ(dir.read("log"), "--file-selection --save\n--question --title\n");
}

TEST_F(HelperTest, KDialogWhenZenityIsMissing) {
    // kdialog prints no label here, so its exit code alone decides: 2 is Cancel, 1 is No and 0 is
    // Yes.
    fake("kdialog", "", 2);
    EXPECT_EQ(messageBox("T", "three", 14), kResultCancel);
    EXPECT_TRUE(contains(args(), "--yesnocancel"));
    fake("kdialog", "", 1);
    EXPECT_EQ(messageBox("T", "three", 14), kResultNo);
    fake("kdialog", "", 0);
    EXPECT_EQ(messageBox("T", "two", 4), kResultYes);
}

TEST_F(HelperTest, AHostThatReapsItsChildrenGetsTheSafeAnswer) {
    // With SIGCHLD ignored the helper's exit status is gone: a "No" must not become a "Yes".
    fake("kdialog", "", 1);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &previous);
    // The answer is kept and checked after the old handler is back, so the ignored signal does not
    // reach other tests.
    const int answer = messageBox("T", "Replace it?", 4);
    ::sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(answer, kResultNo);
}

TEST_F(HelperTest, APrintedAnswerCountsWhenTheStatusIsLost) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    fake("zenity", dir.file("kept"), 0);
    ::sigaction(SIGCHLD, &ignore, &previous);
    std::string path = "/x/y.eq";
    // The exit status cannot be collected, but a path was printed, and that is enough for a result
    // of 0.
    const int saved = saveFileDialog("Save", path, {{"EQ (*.eq)", "eq"}});
    fake("zenity", "No", 1);
    const int printedLabel = messageBox("T", "Replace it?", 4);
    fake("zenity", "", 0);
    // The script exits with 0, which would mean success, but that status is lost and there is no
    // label to go by.
    const int nothingPrinted = messageBox("T", "Replace it?", 4);
    ::sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(path, dir.file("kept.eq"));
    EXPECT_EQ(printedLabel, kResultNo);
    EXPECT_EQ(nothingPrinted, kResultNo) << "no label and no status: the safe answer";
}
