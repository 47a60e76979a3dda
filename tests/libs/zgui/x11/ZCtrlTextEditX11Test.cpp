// A text field in a window on a private Xvfb server, typed into with real key events: typing,
// BackSpace, Return, Escape, a control key, a paste from another program through the
// CLIPBOARD selection, and clicks in and out that change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "X11ForeignParent.h"
#include "X11TestPump.h"
#include "XvfbServer.h"
#include "ZCtrlTextEdit.h"
#include "ZGraphicText.h"
#include "ZWindow.h"
#include "os/CPOSBackend.h"
#include "os/CPOSProcess.h"

extern char** environ;

namespace {

// A folder of its own for the test's files, removed with its content.
struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/ondevar-textedit-x11-XXXXXX";
        if (char* made = ::mkdtemp(pattern))
            path = made;
    }
    ~TempFolder() {
        for (const std::string& f : files)
            ::unlink(f.c_str());
        if (!path.empty())
            ::rmdir(path.c_str());
    }
    std::string write(const std::string& name, const std::string& content) {
        const std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << content;
        files.push_back(file);
        return file;
    }
    std::string path;
    std::vector<std::string> files;
};

// Another program owns the CLIPBOARD selection with the file's bytes: xclip forks a child that
// serves it until the selection changes hands or the server goes away.
bool offerClipboard(const std::string& file) {
    std::vector<std::string> args = {"xclip", "-selection", "clipboard", "-i", file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xclip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string clipboardAsXclipSeesIt() {
    return cposRunProgram({"xclip", "-selection", "clipboard", "-o"}, nullptr).output;
}

struct Recorded {
    std::vector<std::string> log;
};

void recordEntered(void* context, void* argument) {
    auto* field = *static_cast<ZCtrlTextEdit**>(argument);
    static_cast<Recorded*>(context)->log.push_back("entered " + field->text());
}

void recordCancelled(void* context, void* argument) {
    auto* field = *static_cast<ZCtrlTextEdit**>(argument);
    static_cast<Recorded*>(context)->log.push_back("cancelled " + field->text());
}

TEST(ZCtrlTextEditX11, TypedIntoCommittedCancelledAndPastedInto) {
    if (!cposProgramOnPath("Xvfb") || !cposProgramOnPath("xdotool") || !cposProgramOnPath("xclip"))
        GTEST_SKIP() << "Xvfb, xdotool or xclip is not installed";
    if (!std::ifstream("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf").good())
        GTEST_SKIP() << "Liberation Sans (fonts-liberation) is not installed";
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start";
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    Display* foreign = XOpenDisplay(server.display().c_str());
    ASSERT_NE(foreign, nullptr);
    cposSetBackendPreference("x11");
    Window parent = createForeignParent(foreign, 300, 100);
    {
        Recorded recorded;
        auto host = std::make_unique<CPWidget>();
        host->attach(parent, false);
        auto* win = new ZWindow(nullptr, "editor", true);
        win->create(host.get(), true);
        win->setSize(ZSize(240, 40));
        win->setPosition(ZPoint(10, 20));
        auto* field = new ZCtrlTextEdit();
        win->appendChild(field);
        field->setPosition(ZPoint(10, 5));
        field->setSize(ZSize(150, 20));
        auto* t = new ZGraphicText(&field->graphics(), "Text");
        t->alignment().setMode(ZAlignment::kAlignLeft | ZAlignment::kAlignVCenter);
        t->alignment().setOffsets(3, 0, 0, 0);
        field->loaded();
        field->setText("ab");
        field->textEntered.connect(&recorded, &recordEntered);
        field->textCancelled.connect(&recorded, &recordCancelled);
        win->show();
        ASSERT_NE(win->osWindow(), 0u);
        pumpUntil([] { return false; }, 200);

        // On the screen the field spans (20, 25) to (169, 44); x 130 to 166 lies past the text's
        // end, (220, 35) on the window outside the field. Each click in lands 6 pixels from the
        // last, so that two are never a double click.
        int clicks = 0;
        auto clickIn = [&] {
            const int x = 130 + 6 * (clicks++ % 7);
            ASSERT_TRUE(xdotool({"mousemove", std::to_string(x), "35", "click", "1"}));
            ASSERT_TRUE(pumpUntil([&] { return win->focus() == field && field->input().inProgress(); }));
        };
        auto clickOut = [&] {
            ASSERT_TRUE(xdotool({"mousemove", "220", "35", "click", "1"}));
            ASSERT_TRUE(pumpUntil([&] { return win->focus() == nullptr; }));
        };
        auto keys = [&](const std::vector<std::string>& names) {
            std::vector<std::string> args{"key", "--delay", "20"};
            args.insert(args.end(), names.begin(), names.end());
            ASSERT_TRUE(xdotool(args));
        };

        // A click in and out without a change commits nothing.
        clickIn();
        EXPECT_EQ(field->input()._cursor, 2) << "the caret after the last character";
        clickOut();
        pumpUntil([] { return false; }, 100);
        EXPECT_TRUE(recorded.log.empty());
        EXPECT_EQ(field->text(), "ab");

        // Typing, BackSpace, a Tab that inserts nothing, then Return.
        clickIn();
        ASSERT_TRUE(xdotool({"type", "--delay", "20", "cd e"}));
        ASSERT_TRUE(pumpUntil([&] { return field->text() == "abcd e"; })) << field->text();
        keys({"BackSpace", "BackSpace"});
        ASSERT_TRUE(pumpUntil([&] { return field->text() == "abcd"; })) << field->text();
        keys({"Tab"});
        pumpUntil([] { return false; }, 100);
        EXPECT_EQ(field->text(), "abcd");
        EXPECT_TRUE(recorded.log.empty()) << "edits in progress are not reported";
        keys({"Return"});
        ASSERT_TRUE(pumpUntil([&] { return !recorded.log.empty(); }));
        EXPECT_EQ(recorded.log, (std::vector<std::string>{"entered abcd"}));
        EXPECT_FALSE(field->input().inProgress());
        recorded.log.clear();

        // Escape abandons the entry and restores the text.
        clickIn();
        ASSERT_TRUE(xdotool({"type", "--delay", "20", "xyz"}));
        ASSERT_TRUE(pumpUntil([&] { return field->text() == "abcdxyz"; })) << field->text();
        keys({"Escape"});
        ASSERT_TRUE(pumpUntil([&] { return !recorded.log.empty(); }));
        EXPECT_EQ(recorded.log, (std::vector<std::string>{"cancelled abcd"}));
        EXPECT_EQ(field->text(), "abcd");
        recorded.log.clear();

        // A paste from another program: its line break and tab become spaces.
        ASSERT_TRUE(offerClipboard(folder.write("clip.txt", "P\tQ\nR")));
        ASSERT_EQ(clipboardAsXclipSeesIt(), "P\tQ\nR");
        clickIn();
        // The field waits a moment for the owner's answer; a loaded machine can miss it, and
        // then the paste is tried again.
        bool pasted = false;
        for (int attempt = 0; attempt < 3 && !pasted; ++attempt) {
            keys({"ctrl+v"});
            pasted = pumpUntil([&] { return field->text() != "abcd"; });
        }
        ASSERT_TRUE(pasted);
        EXPECT_EQ(field->text(), "abcdP Q R");
        EXPECT_TRUE(recorded.log.empty());
        // Leaving a changed field commits it.
        clickOut();
        ASSERT_TRUE(pumpUntil([&] { return !recorded.log.empty(); }));
        EXPECT_EQ(recorded.log, (std::vector<std::string>{"entered abcdP Q R"}));
        recorded.log.clear();

        // And in and out once more, unchanged: nothing.
        clickIn();
        clickOut();
        pumpUntil([] { return false; }, 100);
        EXPECT_TRUE(recorded.log.empty());
        EXPECT_EQ(field->text(), "abcdP Q R");

        win->clear();
        win->release();
        host.reset();
    }
    EXPECT_EQ(cposActiveBackend(), nullptr);
    cposSetBackendPreference(nullptr);
    XDestroyWindow(foreign, parent);
    XCloseDisplay(foreign);
}

} // namespace
