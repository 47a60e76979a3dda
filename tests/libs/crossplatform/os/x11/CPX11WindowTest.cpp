// The widget layer on a private Xvfb server: a child of a window that another client owns,
// blits read back by that client, input scripted with xdotool, the clipboard against xclip.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <functional>
#include <thread>

#include "CPClipboard.h"
#include "CPDialogs.h"
#include "CPCursor.h"
#include "CPEventPump.h"
#include "RecordingWidget.h"
#include "XvfbServer.h"
#include "os/CPOSBackend.h"
#include "os/CPOSProcess.h"
#include "os/x11/CPX11Paint.h"

namespace {
// A pid of 0 means that nothing was started. finish() closes both descriptors, so a caller that
// closes one itself sets it to -1 where finish() checks for that, as it does for in.
struct Program {
    pid_t pid = 0;
    int out = -1; // its standard output
    int in = -1;  // its standard input
};

// Starts a program with pipes on its standard input and output.
Program start(const std::vector<std::string>& args) {
    Program p;
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
        return p;
    // argv borrows the characters of args, which outlive the spawn call; the null pointer at the
    // end is the terminator that posix_spawnp expects.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // The child must not keep the write end of its own input: while any copy is open, it would
    // never read end of file there.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    if (posix_spawnp(&p.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        p.pid = 0;
    // From here the parent keeps just its own two ends. Without closing its copies of the child's
    // ends, it would hold the program's output pipe open itself.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    p.in = toChild[1];
    p.out = fromChild[0];
    return p;
}

// Waits for the program while pumping our connection; returns what it printed.
std::string finish(Program& p, bool pump = true) {
    std::string output;
    // Closing the input is the end of file for programs that read until then.
    if (p.in >= 0)
        ::close(p.in);
    ::fcntl(p.out, F_SETFL, O_NONBLOCK);
    int status = 0;
    // Output is read without blocking, so reading, the exit check and the pump take turns. The
    // pump matters when the program asks our own connection for something, such as the clipboard
    // text: without it the program would wait for an answer that nobody sends. After ten seconds
    // the loop gives up and the output so far is returned.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(p.out, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        if (::waitpid(p.pid, &status, WNOHANG) == p.pid)
            break;
        if (pump)
            cpIdlePump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The program may have written more between the last read and its exit; that data is still in
    // the pipe and is drained here.
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(p.out, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(p.out);
    return output;
}

// The arguments form one xdotool command line, so chained actions such as "mousemove 30 40 click
// 1" run in order within one process. Returns its exit code, 0 on success.
int xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    CPOSProcessResult r = cposRunProgram(all, nullptr);
    return r.exitCode;
}

// Two clients share one private server: foreign plays the host application and the widgets open
// the library's own connection. The tests act or look through foreign and pump the library in
// between, as nothing is dispatched to the widgets unless they pump.
class X11Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cposProgramOnPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        _server = std::make_unique<XvfbServer>();
        if (!_server->running())
            GTEST_SKIP() << "Xvfb did not start";
        foreign = XOpenDisplay(_server->display().c_str());
        ASSERT_NE(foreign, nullptr);
        // The backend is chosen before a test opens its first window, and the click history is
        // cleared so that a click from an earlier test can't turn the first press into a double
        // click.
        cposSetBackendPreference("x11");
        cposResetDoubleClick();
    }
    void TearDown() override {
        // The editor was built with a raw pointer to host, so it goes first.
        editor.reset();
        host.reset();
        cposSetBackendPreference(nullptr);
        EXPECT_EQ(cposActiveBackend(), nullptr) << "the connection closes with our last window";
        // TearDown also runs after a skip or a failure in SetUp, when foreign may still be null.
        // The server object is destroyed later, with the fixture, so it is still there for this
        // close.
        if (foreign)
            XCloseDisplay(foreign);
    }

    // The host's window: 400 x 300 at (0, 0), owned by the other client.
    Window makeParent(int depth = 0) {
        const int screen = DefaultScreen(foreign);
        XSetWindowAttributes a;
        a.background_pixel = 0x336699;
        // X refuses a window whose depth differs from its parent's unless it brings its own border
        // pixel and colormap, hence the border pixel here and the colormap below.
        a.border_pixel = 0;
        unsigned long mask = CWBackPixel | CWBorderPixel;
        Visual* visual = CopyFromParent;
        int windowDepth = CopyFromParent;
        XVisualInfo info;
        if (depth != 0) {
            // A result of 0 tells the caller that the server has no TrueColor visual of this
            // depth.
            if (!XMatchVisualInfo(foreign, screen, depth, TrueColor, &info))
                return 0;
            visual = info.visual;
            windowDepth = depth;
            a.colormap = XCreateColormap(foreign, RootWindow(foreign, screen), visual, AllocNone);
            mask |= CWColormap;
        }
        Window w = XCreateWindow(foreign, RootWindow(foreign, screen), 0, 0, 400, 300, 0, windowDepth, InputOutput,
                                 visual, mask, &a);
        XMapWindow(foreign, w);
        // The library uses the window id over another connection, so the server must have handled
        // the creation before the id is handed out.
        XSync(foreign, False);
        return w;
    }

    // Our editor: a child of the host's window at (10, 20), 64 x 48, painted from a pattern.
    void openEditor(Window parent) {
        // The host widget only wraps the foreign window; the editor is the child that gets a
        // window of its own. Position, size and picture are set before show(), so the first
        // exposure already paints the full pattern.
        host = std::make_unique<RecordingWidget>();
        host->attach(parent, false);
        editor = std::make_unique<RecordingWidget>(host.get(), true);
        const int xy[2] = {10, 20};
        const int wh[2] = {64, 48};
        editor->setPosition(xy);
        editor->setSize(wh);
        editor->picture.resize(64 * 48);
        // Red follows x, green follows y and blue their sum, so a shifted or swapped row shows up
        // in the comparison. Pixel (10, 2) is 0x80280A0C. The largest values are 252, 235 and 110,
        // so no channel spills into the next one.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                editor->picture[static_cast<std::size_t>(y) * 64 + x] =
                    0x80000000u | static_cast<std::uint32_t>((x * 4) << 16 | (y * 5) << 8 | ((x + y) & 0xFF));
        editor->pictureWidth = 64;
        editor->pictureHeight = 48;
        editor->show();
        ASSERT_NE(editor->window(), 0u);
        ASSERT_TRUE(pumpUntil([&] { return editor->paints > 0; })) << "the exposure paints";
    }

    // Pumps first and then asks done, every 5 ms until the time is up; false means that the
    // condition was not seen in time. With a condition that stays false it simply pumps for the
    // given time.
    static bool pumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            cpIdlePump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The window's pixels as the other client reads them (24 bits).
    std::vector<std::uint32_t> readBack(Window w, int width, int height) {
        std::vector<std::uint32_t> out;
        // Rows are read top to bottom, like the picture buffer. If no image comes back the result
        // is empty, which fails a comparison with a picture.
        XImage* image = XGetImage(foreign, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return out;
        // The mask drops whatever the pixel holds above its 24 color bits, so windows of depth 24
        // and 32 compare alike.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return out;
    }

    // The picture without its top byte, the form in which readBack() returns pixels.
    std::vector<std::uint32_t> expectedPicture() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t p : editor->picture)
            out.push_back(p & 0xFFFFFF);
        return out;
    }

    // Records of these kinds after the pump has run until count of them arrived.
    std::vector<std::string> await(const std::vector<std::string>& kinds, std::size_t count) {
        // The timeout is not reported here: too few records come back as they are and fail the
        // caller's comparison. The extra pause and pump let surplus records arrive, so a test also
        // fails when there are more than it expects.
        pumpUntil([&] { return editor->only(kinds).size() >= count; });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        cpIdlePump();
        return editor->only(kinds);
    }

    // The host application's connection; it creates the parent windows and reads pixels and
    // selection owners independently of the library.
    Display* foreign = nullptr;
    std::unique_ptr<RecordingWidget> host;
    std::unique_ptr<RecordingWidget> editor;

private:
    std::unique_ptr<XvfbServer> _server;
};
} // namespace

TEST_F(X11Window, AChildOfAForeignWindowShowsTheBackBuffer) {
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "XPutImage");
        // Chosen before the editor opens. Each pass ends with the library's connection closed, so
        // the second pass starts afresh with the other transfer method.
        cposX11SetSharedMemory(shared);
        Window parent = makeParent();
        openEditor(parent);
        Window root = 0;
        Window parentOfEditor = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // Only the parent is of interest, but Xlib allocates the child list and the caller has to
        // free it.
        ASSERT_TRUE(XQueryTree(foreign, editor->window(), &root, &parentOfEditor, &children, &count));
        if (children)
            XFree(children);
        EXPECT_EQ(parentOfEditor, parent);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(foreign, editor->window(), &a));
        EXPECT_EQ(a.x, 10);
        EXPECT_EQ(a.y, 20);
        EXPECT_EQ(a.width, 64);
        EXPECT_EQ(a.height, 48);
        EXPECT_EQ(a.depth, 24);
        EXPECT_EQ(a.map_state, IsViewable);
        EXPECT_EQ(readBack(editor->window(), 64, 48), expectedPicture());
        EXPECT_EQ(cposX11UsingSharedMemory(), shared);

        // An invalidated area is painted at the next pump, the whole buffer again.
        std::fill(editor->picture.begin(), editor->picture.end(), 0xFF00FF00u);
        const int area[4] = {5, 5, 9, 9};
        // Taken before the invalidation, so the wait below can't be satisfied by an earlier paint.
        const int paints = editor->paints;
        editor->invalidateRect(area);
        ASSERT_TRUE(pumpUntil([&] { return editor->paints > paints; }));
        EXPECT_EQ(std::vector<int>(editor->lastDirty, editor->lastDirty + 4), (std::vector<int>{5, 5, 9, 9}));
        EXPECT_EQ(readBack(editor->window(), 64, 48), expectedPicture());
        editor.reset();
        host.reset();
        EXPECT_EQ(cposActiveBackend(), nullptr);
        XDestroyWindow(foreign, parent);
    }
    // The setting outlives the fixture, so it is put back for the tests that follow.
    cposX11SetSharedMemory(true);
}

TEST_F(X11Window, AHostWindowOfAnotherVisualTakesOurChild) {
    // A 32-bit parent has a visual and colormap other than the root's; the child's pixels must
    // still read back unchanged.
    Window parent = makeParent(32);
    if (parent == 0)
        GTEST_SKIP() << "no 32-bit visual";
    openEditor(parent);
    EXPECT_EQ(readBack(editor->window(), 64, 48), expectedPicture());
}

TEST_F(X11Window, ScriptedClicksArriveAsWindowsRecords) {
    openEditor(makeParent());
    // The editor's (20, 20) is the screen's (30, 40).
    ASSERT_EQ(xdotool({"mousemove", "30", "40", "click", "1"}), 0);
    EXPECT_EQ(await({"LDown", "LUp", "LDbl", "SetFocus", "KillFocus"}, 3),
              (std::vector<std::string>{"SetFocus", "LDown 1 20 20", "LUp 0 20 20"}))
        << "the focus arrives before the press, once";
    editor->records.clear();
    cposResetDoubleClick();
    // Three quick clicks: the second press is the double click, and the third starts again as a
    // plain press instead of a second double click.
    ASSERT_EQ(xdotool({"click", "--repeat", "3", "--delay", "60", "1"}), 0);
    EXPECT_EQ(await({"LDown", "LUp", "LDbl"}, 6),
              (std::vector<std::string>{"LDown 1 20 20", "LUp 0 20 20", "LDbl 1 20 20", "LUp 0 20 20", "LDown 1 20 20",
                                        "LUp 0 20 20"}));
    editor->records.clear();
    cposResetDoubleClick();
    // X reports the wheel as buttons 4 (one step up, 1) and 5 (one step down, -1). The wheel
    // records carry the screen's (30, 40), while the button records carry the editor's (20, 20).
    // The last right click still pairs with the first one across the three wheel steps.
    ASSERT_EQ(xdotool({"click", "3", "click", "4", "click", "5", "click", "5", "click", "3"}), 0);
    EXPECT_EQ(await({"RDown", "RUp", "RDbl", "Wheel"}, 7),
              (std::vector<std::string>{"RDown 2 20 20", "RUp 0 20 20", "Wheel 1 0 30 40", "Wheel -1 0 30 40",
                                        "Wheel -1 0 30 40", "RDbl 2 20 20", "RUp 0 20 20"}))
        << "wheel steps in screen coordinates never break a double click";
    editor->records.clear();
    cposResetDoubleClick();
    // The first number is the state after the event: the left button (1) plus shift (64) gives 65
    // for the press and the move, and the release leaves 64.
    ASSERT_EQ(xdotool({"keydown", "shift", "mousedown", "1", "mousemove", "31", "41", "mouseup", "1", "keyup", "shift"}),
              0);
    EXPECT_EQ(await({"LDown", "LUp", "Move"}, 3),
              (std::vector<std::string>{"LDown 65 20 20", "Move 65 21 21", "LUp 64 21 21"}));
}

TEST_F(X11Window, ThePolledStateFollowsTheServer) {
    // Starting from -1 shows that the call really writes 0 and doesn't just leave the variable
    // alone.
    int state = -1;
    getMouseAndModifierState(state);
    EXPECT_EQ(state, 0) << "no connection: nothing is held";
    openEditor(makeParent());
    ASSERT_EQ(xdotool({"mousemove", "30", "40", "keydown", "ctrl", "mousedown", "1"}), 0);
    // Nothing has been pumped since the press, so the held button and key can only be known by
    // asking the server. The right button is part of the mask to show that it is reported as up.
    getMouseAndModifierState(state);
    EXPECT_EQ(state & (kButtonLeft | kControl | kButtonRight), kButtonLeft | kControl);
    EXPECT_EQ(getModifierState() & kControl, kControl);
    ASSERT_EQ(xdotool({"mouseup", "1", "keyup", "ctrl"}), 0);
    getMouseAndModifierState(state);
    EXPECT_EQ(state & (kButtonLeft | kControl), 0);
}

TEST_F(X11Window, ScriptedKeysArriveAsWindowsRecords) {
    openEditor(makeParent());
    ASSERT_EQ(xdotool({"mousemove", "30", "40", "click", "1"}), 0);
    // Keys reach the editor only while it has the focus, so the cases below must not start before
    // this record is seen.
    ASSERT_TRUE(pumpUntil([&] { return !editor->only({"SetFocus"}).empty(); })) << "a click focuses the editor";
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> records;
    };
    // Each record holds the modifiers and the key in hex. The modifiers are those after the event,
    // so pressing shift already shows 64 and releasing it shows 0; alt shows 256, Num Lock 512.
    // Plain characters come as their code ('a' is 00000061) and have no KeyUp record. KP_Multiply
    // without Num Lock gives two Key records, the key itself and then the character '*' (2A); with
    // Num Lock on only the character comes, and KP_Up becomes '8' (38).
    const Case cases[] = {
        {"letter", {"key", "a"}, {"Key 0 00000061"}},
        {"shifted", {"keydown", "shift", "key", "a", "keyup", "shift"},
         {"Key 64 00050000", "Key 64 00000041", "KeyUp 0 00050000"}},
        {"space", {"key", "space"}, {"Key 0 000B0020", "KeyUp 0 000B0020"}},
        {"delete", {"key", "Delete"}, {"Key 0 00190000", "KeyUp 0 00190000"}},
        {"left_tab", {"keydown", "shift", "keydown", "Tab", "keyup", "Tab", "keyup", "shift"},
         {"Key 64 00050000", "Key 64 00020000", "KeyUp 64 00020000", "KeyUp 0 00050000"}},
        {"pad_enter", {"key", "KP_Enter"}, {"Key 0 00030000", "KeyUp 0 00030000"}},
        {"alt_letter", {"keydown", "alt", "key", "x", "keyup", "alt"}, {"Key 256 00080000", "KeyUp 0 00080000"}},
        {"f10", {"key", "F10"}, {"Key 0 00340000", "KeyUp 0 00340000"}},
        {"pad_up_numlock_off", {"key", "KP_Up"}, {"Key 0 00110000", "KeyUp 0 00110000"}},
        {"pad_multiply_numlock_off", {"key", "KP_Multiply"}, {"Key 0 00250000", "Key 0 0000002A", "KeyUp 0 00250000"}},
        {"numlock_on", {"key", "Num_Lock", "keydown", "KP_Up", "keyup", "KP_Up", "key", "KP_Multiply", "key", "Num_Lock"},
         {"Key 512 00000038", "Key 512 0000002A"}},
    };
    // The cases share one editor and one keyboard, so each must release what it holds; the last
    // one presses Num Lock a second time to switch it off again.
    for (const Case& c : cases) {
        editor->records.clear();
        ASSERT_EQ(xdotool(c.keys), 0) << c.name;
        EXPECT_EQ(await({"Key", "KeyUp"}, c.records.size()), c.records) << c.name;
    }
}

TEST_F(X11Window, TheClipboardAgainstAnotherClient) {
    if (!cposProgramOnPath("xclip"))
        GTEST_SKIP() << "xclip is not installed";
    openEditor(makeParent());
    // Holds a two-byte and a three-byte UTF-8 character and a line break. The euro sign does not
    // exist in Latin-1, which is what keeps STRING off the list of targets checked below.
    const std::string text = "Copy \xC3\xA4 \xE2\x82\xAC line\nnext";
    clipboardSetText(text);
    EXPECT_EQ(clipboardGetText(), text) << "our own copy";
    Program reader = start({"xclip", "-selection", "clipboard", "-o"});
    // xclip gets the text from our connection, so this works only because finish() pumps while it
    // waits.
    EXPECT_EQ(finish(reader), text);
    Program targets = start({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"});
    const std::string offered = finish(targets);
    EXPECT_NE(offered.find("UTF8_STRING"), std::string::npos) << offered;
    EXPECT_NE(offered.find("TARGETS"), std::string::npos) << offered;
    // The leading line break matters: "STRING" alone would also be found inside "UTF8_STRING".
    EXPECT_EQ(offered.find("\nSTRING"), std::string::npos) << "not Latin-1 text: no STRING";

    // Another client copies: we read its text.
    const Atom clipboard = XInternAtom(foreign, "CLIPBOARD", False);
    // Remembered so that the waits below can tell xclip's ownership from our own; reading too
    // early would return our own text.
    const Window ours = XGetSelectionOwner(foreign, clipboard);
    // With -quiet xclip stays in the foreground, so pid is the process that serves the selection,
    // and -loops limits the requests it answers before it exits.
    Program writer = start({"xclip", "-selection", "clipboard", "-i", "-quiet", "-loops", "1"});
    const std::string theirs = "from xclip \xC3\xBC";
    ASSERT_EQ(::write(writer.in, theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
    ::close(writer.in);
    // xclip needs the end of file to know that its text is complete; -1 keeps finish() from
    // closing the descriptor a second time.
    writer.in = -1;
    ASSERT_TRUE(pumpUntil([&] {
        Window owner = XGetSelectionOwner(foreign, clipboard);
        return owner != None && owner != ours;
    }));
    EXPECT_EQ(clipboardGetText(), theirs);
    finish(writer);

    // A text above the cap (sent in pieces) is refused.
    Program big = start({"xclip", "-selection", "clipboard", "-i", "-quiet", "-loops", "1"});
    const std::string huge(kClipboardMaxBytes + 100, 'z');
    std::thread feed([&] {
        std::size_t done = 0;
        // A write to a pipe may take only part of the data, so each round continues at done; an
        // error ends the loop.
        while (done < huge.size()) {
            ssize_t n = ::write(big.in, huge.data() + done, huge.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(big.in);
    });
    feed.join();
    big.in = -1;
    ASSERT_TRUE(pumpUntil([&] {
        Window owner = XGetSelectionOwner(foreign, clipboard);
        return owner != None && owner != ours;
    }));
    // The text is 100 bytes over the cap and comes back empty, not shortened. The signal after it
    // ends xclip whatever requests it still waits for, so that finish() can collect it.
    EXPECT_EQ(clipboardGetText(), "");
    ::kill(big.pid, SIGTERM);
    finish(big);
}

TEST_F(X11Window, AHostThatDestroysItsWindowDoesNotEndUs) {
    Window parent = makeParent();
    openEditor(parent);
    setMouseCursor(kCursorWait);
    XDestroyWindow(foreign, parent);
    // Destroying the parent destroys the editor's window with it. The sync makes sure that this
    // has happened on the server before the calls below use the dead window.
    XSync(foreign, False);
    // Calls on the dead window before we learn of it: their errors are trapped.
    editor->show();
    const int area[4] = {0, 0, 10, 10};
    editor->redrawRect(area);
    editor->setFocus();
    // Both widgets still exist here; only the window id falls back to 0, and with the last window
    // gone the connection closes too.
    ASSERT_TRUE(pumpUntil([&] { return editor->window() == 0; })) << "the destruction is noticed";
    EXPECT_EQ(cposActiveBackend(), nullptr);

    // A parent that does not exist gives no window.
    RecordingWidget bogusHost;
    bogusHost.attach(0x7FFFFF0, false);
    RecordingWidget child(&bogusHost, true);
    child.show();
    // A failed creation leaves the id at 0, and no connection stays open behind it.
    EXPECT_EQ(child.window(), 0u);
    EXPECT_EQ(cposActiveBackend(), nullptr);
}

TEST_F(X11Window, ADialogHelperIsPlacedOverTheEditorAndBlocksItsInput) {
    Window parent = makeParent();
    openEditor(parent);
    // mkdtemp writes the final name into this array, so it can't be a string literal.
    char pattern[] = "/tmp/cpdialog-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir +
                               "/args'\nsleep 0.3\necho Yes\nexit 0\n";
    FILE* f = std::fopen((dir + "/zenity").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(script.c_str(), f);
    std::fclose(f);
    ::chmod((dir + "/zenity").c_str(), 0755);
    // Copied before setenv, which may invalidate the pointer from getenv; the copy also restores
    // the variable at the end. The new directory goes in front so that its zenity is found before
    // an installed one.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir + ":" + path).c_str(), 1);

    // Input queued for the editor while the box is up is dropped; its paints are served.
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = editor->window();
    press.xbutton.button = 1;
    press.xbutton.x = 3;
    press.xbutton.y = 3;
    XSendEvent(foreign, editor->window(), False, ButtonPressMask, &press);
    XEvent expose{};
    expose.xexpose.type = Expose;
    expose.xexpose.window = editor->window();
    expose.xexpose.width = 4;
    expose.xexpose.height = 4;
    XSendEvent(foreign, editor->window(), False, ExposureMask, &expose);
    // Pushes both events to the server before the box opens. Nothing pumps in between, so the
    // editor has seen neither of them when messageBox() starts.
    XSync(foreign, False);
    const int paints = editor->paints;
    editor->records.clear();

    // A host that reaps its children loses the status: the printed label still counts.
    struct sigaction ignore {
    }, previous{};
    // While SIGCHLD is ignored the system discards exit statuses, so the answer can only come from
    // the printed label. The old handling returns right after the call.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &previous);
    const int answer = messageBox("Title", "Replace?", kButtonYes | kButtonNo);
    ::sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(answer, kResultYes);
    EXPECT_GT(editor->paints, paints);
    // Pumps for 100 ms with a condition that is never met, to give a press that was only delayed
    // the chance to show up.
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(editor->only({"LDown"}).empty());

    FILE* in = std::fopen((dir + "/args").c_str(), "r");
    ASSERT_NE(in, nullptr);
    char line[256];
    std::vector<std::string> args;
    // The last character is cut without a check, so each argument with its line break has to fit
    // into the buffer.
    while (std::fgets(line, sizeof line, in)) {
        std::string s = line;
        s.pop_back();
        args.push_back(s);
    }
    std::fclose(in);
    EXPECT_NE(std::find(args.begin(), args.end(), "--attach=" + std::to_string(parent)), args.end())
        << "placed over the host's top-level window";
    ::setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(X11Window, OnlyTheOpeningThreadPumps) {
    openEditor(makeParent());
    ASSERT_EQ(xdotool({"mousemove", "30", "40", "mousedown", "1"}), 0);
    // Gives the press time to reach our connection without pumping, so it is waiting there when
    // the other thread tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int polled = -1;
    std::thread other([&] {
        cpIdlePump();
        getMouseAndModifierState(polled);
    });
    // The join comes before polled is read, so the two threads never touch it at the same time.
    other.join();
    EXPECT_TRUE(editor->only({"LDown"}).empty()) << "another thread dispatched nothing";
    EXPECT_EQ(polled & kButtonLeft, 0) << "another thread gets the state of the last dispatched event";
    int live = 0;
    getMouseAndModifierState(live);
    EXPECT_EQ(live & kButtonLeft, kButtonLeft) << "the opening thread asks the server";
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    // The press was left in the queue by the other thread and now arrives here, in order with the
    // release.
    EXPECT_EQ(await({"LDown", "LUp"}, 2), (std::vector<std::string>{"LDown 1 20 20", "LUp 0 20 20"}));
}

TEST_F(X11Window, AtCloseTheTextGoesToAClipboardManager) {
    openEditor(makeParent());
    clipboardSetText("kept after close");
    // A clipboard manager on its own connection: asked to SAVE_TARGETS, it fetches the text.
    std::string saved;
    // The manager uses a display of its own, and the main thread reads saved only after the join.
    // It runs until it has the text or five seconds have passed.
    std::thread manager([&] {
        Display* d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        const Atom managerAtom = XInternAtom(d, "CLIPBOARD_MANAGER", False);
        const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
        const Atom property = XInternAtom(d, "MANAGER_COPY", False);
        // Owning this selection is how a clipboard manager makes itself known to other clients.
        XSetSelectionOwner(d, managerAtom, w, CurrentTime);
        XSync(d, False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        XSelectionRequestEvent request{};
        bool asked = false;
        while (std::chrono::steady_clock::now() < end && saved.empty()) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                // The first request is kept and not answered yet; the manager first asks the
                // clipboard's owner for the text as UTF-8. The answer arrives as a SelectionNotify
                // that names our property.
                if (e.type == SelectionRequest && !asked) {
                    request = e.xselectionrequest;
                    asked = true;
                    XConvertSelection(d, clipboard, utf8, property, w, CurrentTime);
                } else if (e.type == SelectionNotify && e.xselection.property == property) {
                    Atom type;
                    int format;
                    unsigned long count, after;
                    unsigned char* data = nullptr;
                    // The length is counted in 32-bit units, so 1024 allows 4096 bytes. True
                    // deletes the property once it has been read completely.
                    XGetWindowProperty(d, w, property, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after,
                                       &data);
                    saved.assign(reinterpret_cast<char*>(data), count);
                    XFree(data);
                    // Only now, with the text copied, is the stored request answered, repeating
                    // its selection, target and property so that the requestor recognizes it.
                    XSelectionEvent done{};
                    done.type = SelectionNotify;
                    done.requestor = request.requestor;
                    done.selection = request.selection;
                    done.target = request.target;
                    done.property = request.property;
                    XSendEvent(d, request.requestor, False, 0, reinterpret_cast<XEvent*>(&done));
                    XSync(d, False);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XCloseDisplay(d);
    });
    // Wait until the manager owns its selection, then close our last window.
    const Atom managerAtom = XInternAtom(foreign, "CLIPBOARD_MANAGER", False);
    ASSERT_TRUE(pumpUntil([&] { return XGetSelectionOwner(foreign, managerAtom) != None; }));
    // The whole hand-over has to happen inside this call: afterwards this thread only waits in
    // join() and pumps nothing, so a later request from the manager would stay unanswered.
    editor.reset();
    manager.join();
    EXPECT_EQ(saved, "kept after close");
    EXPECT_EQ(XGetSelectionOwner(foreign, XInternAtom(foreign, "CLIPBOARD", False)), static_cast<Window>(None))
        << "ownership released";
}

TEST_F(X11Window, AClipboardWithoutTextGivesTheEmptyText) {
    if (!cposProgramOnPath("xclip"))
        GTEST_SKIP() << "xclip is not installed";
    openEditor(makeParent());
    const Atom clipboard = XInternAtom(foreign, "CLIPBOARD", False);
    Program image = start({"xclip", "-selection", "clipboard", "-t", "image/png", "-i", "-quiet", "-loops", "2"});
    // Just the eight-byte PNG signature; the test needs a clipboard that offers an image type and
    // no text, not a real picture.
    const std::string png = "\x89PNG\r\n\x1a\n";
    ASSERT_EQ(::write(image.in, png.data(), png.size()), static_cast<ssize_t>(png.size()));
    ::close(image.in);
    image.in = -1;
    // Nobody has owned the clipboard on this server so far, so any owner must be xclip.
    ASSERT_TRUE(pumpUntil([&] { return XGetSelectionOwner(foreign, clipboard) != None; }));
    EXPECT_EQ(clipboardGetText(), "");
    // Copying takes the selection away from xclip, so the next read returns our own text.
    clipboardSetText("after the image");
    EXPECT_EQ(clipboardGetText(), "after the image");
    finish(image);
}
