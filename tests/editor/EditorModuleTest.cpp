// The built module loaded through dlopen as a host loads it: without a display everything but
// the editor works and the editor does not open; on a private Xvfb server the editor opens as a
// child of the host's window, runs from the idle calls, closes and reopens, and survives the
// host destroying its window first.
#include "VstAbi.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Status) clash with names in the headers above.
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vst;

namespace {

// The tests load this built file at run time and link nothing from it, so they reach the effect
// through its exported entry point alone.
const std::string kModulePath = std::string(ONDEVAR_STAGE_DIR) + "/Ondevar.so";

using EntryProc = AEffect* (*)(audioMasterCallback);

// Answers what a host with an idle timer would: a version, the user interface process level, and
// yes to "supplyIdle" only. Every other opcode gets 0. The null check comes first because building
// a std::string from a null pointer is undefined.
VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelUser;
    case audioMasterCanDo:
        return ptr != nullptr && std::string(static_cast<const char*>(ptr)) == "supplyIdle";
    default:
        return 0;
    }
}

// Loads the module afresh for each test. The effects vector holds the ones still to be closed:
// create() adds, destroy() removes, and TearDown closes what is left, so a test that stops at a
// failed assertion still closes its effects.
class EditorModule : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/ondevar-editor-module-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        configHome = pattern;
        // Set before the module is loaded, so whatever looks the variable up from then on gets the
        // scratch directory instead of the user's own.
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        // RTLD_NOW resolves functions here, so a missing one fails the load instead of a later
        // call; RTLD_LOCAL keeps the module's symbols from serving libraries loaded afterwards.
        module = dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        entry = reinterpret_cast<EntryProc>(dlsym(module, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override {
        // The dispatcher's code lives in the module, so the effects must be closed before dlclose.
        // This also runs when SetUp failed part way, hence the null check below.
        for (AEffect* e : effects)
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        if (module != nullptr)
            dlclose(module);
        std::filesystem::remove_all(configHome);
    }
    AEffect* create() {
        AEffect* e = entry(hostCallback);
        if (e != nullptr)
            effects.push_back(e);
        return e;
    }
    // Takes only effects that came from create(): erase needs an entry that exists. Dropping the
    // entry keeps TearDown from closing the effect a second time.
    void destroy(AEffect* e) {
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        effects.erase(std::find(effects.begin(), effects.end(), e));
    }
    static VstIntPtr dispatch(AEffect* e, VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0,
                              void* ptr = nullptr, float opt = 0) {
        return e->dispatcher(e, op, index, value, ptr, opt);
    }
    // Host idle at about 30 Hz for a while: the effect's idle and the editor's.
    static void idleFor(AEffect* e, int milliseconds) {
        // Rounds up to whole steps: 66 ms gives two rounds, at 0 and 33, and 200 ms gives seven,
        // the last at 198.
        for (int t = 0; t < milliseconds; t += 33) {
            dispatch(e, effIdle);
            dispatch(e, effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    }

    std::string configHome;
    void* module = nullptr;
    EntryProc entry = nullptr;
    std::vector<AEffect*> effects;
};

TEST_F(EditorModule, WithoutADisplayEverythingButTheEditorWorks) {
    const char* display = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may not outlive the change to the environment.
    const std::string previous = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    // Two instances live at once, so state they share inside the module is exercised too.
    AEffect* first = create();
    AEffect* second = create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (AEffect* e : {first, second}) {
        // The editor is announced, and its size known, even though opening it will fail.
        EXPECT_NE(e->flags & effFlagsHasEditor, 0);
        ERect* rect = nullptr;
        ASSERT_EQ(dispatch(e, effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, 750);
        EXPECT_EQ(rect->bottom - rect->top, 410);
        dispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        dispatch(e, effSetBlockSize, 0, 256);
        dispatch(e, effMainsChanged, 0, 1);
        std::vector<float> inL(256, 0.0f), inR(256, 0.0f), outL(256), outR(256);
        // A single impulse at 44.1 kHz, then four blocks of 256 samples with both idle calls in
        // between.
        inL[0] = 1.0f;
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        for (int block = 0; block < 4; ++block) {
            e->processReplacing(e, ins, outs, 256);
            dispatch(e, effIdle);
            dispatch(e, effEditIdle);
        }
        void* data = nullptr;
        const VstIntPtr size = dispatch(e, effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        // A copy, so the effect does not restore from the buffer it handed out itself.
        std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        EXPECT_EQ(dispatch(e, effSetChunk, 0, size, chunk.data()), 1);
        // Both a window id and a null handle must be refused, and the idle and close calls after
        // them must be harmless.
        EXPECT_EQ(dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{0x1200005})), 0);
        EXPECT_EQ(dispatch(e, effEditOpen), 0);
        dispatch(e, effEditIdle);
        dispatch(e, effEditClose);
        dispatch(e, effMainsChanged, 0, 0);
    }
    destroy(first);
    destroy(second);
    if (display != nullptr)
        ::setenv("DISPLAY", previous.c_str(), 1);
}

// The host's side of the X server: its own connection and its editor window.
class HostDisplay {
public:
    // Connects to the display that DISPLAY names at this moment, so the server must be up first.
    HostDisplay() : display(XOpenDisplay(nullptr)) {}
    ~HostDisplay() {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Window makeWindow(int width, int height) {
        Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display, w);
        // Xlib queues requests. The module uses another connection, so the window must exist on
        // the server before its id is passed on.
        XSync(display, False);
        return w;
    }
    std::vector<Window> children(Window parent) {
        XSync(display, False);
        Window root = 0;
        Window up = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> out;
        // A failed query gives an empty list, as does a window without children.
        if (XQueryTree(display, parent, &root, &up, &list, &count) != 0) {
            out.assign(list, list + count);
            if (list != nullptr)
                XFree(list);
        }
        return out;
    }
    Display* display;
};

// The module with a private X server and the host's connection to it.
class EditorModuleOnX : public EditorModule {
protected:
    void SetUp() override {
        EditorModule::SetUp();
        server = std::make_unique<XvfbServer>();
        // The skip leaves hostDisplay null; the test body does not run, but TearDown does.
        if (!server->running())
            GTEST_SKIP() << "Xvfb is not available";
        hostDisplay = std::make_unique<HostDisplay>();
        ASSERT_NE(hostDisplay->display, nullptr);
    }
    void TearDown() override {
        // The effects close and the module unloads while the server still runs; Xlib by default
        // ends the process when a connection breaks.
        EditorModule::TearDown();
        hostDisplay.reset();
        server.reset();
    }
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<HostDisplay> hostDisplay;
};

TEST_F(EditorModuleOnX, TheEditorOpensAsAChildOfTheHostWindow) {
    HostDisplay& host = *hostDisplay;
    AEffect* e = create();
    ASSERT_NE(e, nullptr);
    const Window parent = host.makeWindow(800, 500);
    // The second round reopens in the same parent; exactly one child shows that nothing of the
    // first was left behind.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1) << "round " << round;
        idleFor(e, 200);
        const std::vector<Window> kids = host.children(parent);
        ASSERT_EQ(kids.size(), 1u) << "round " << round;
        Window root = 0;
        int x = -1;
        int y = -1;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        ASSERT_TRUE(XGetGeometry(host.display, kids[0], &root, &x, &y, &width, &height, &border, &depth));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        // The editor keeps its own size and does not fill the 800 by 500 parent.
        EXPECT_EQ(width, 750u);
        EXPECT_EQ(height, 410u);
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(host.display, kids[0], &attributes));
        // Viewable also requires every ancestor to be mapped, which makeWindow saw to.
        EXPECT_EQ(attributes.map_state, IsViewable);
        dispatch(e, effEditClose);
        // Checked with no idle call in between, so the close itself must have destroyed the
        // window.
        EXPECT_TRUE(host.children(parent).empty()) << "close destroys the editor's window";
        idleFor(e, 66);
    }
    XDestroyWindow(host.display, parent);
}

// One effect goes through all the cases in turn, so each open also shows that the case before left
// it usable.
TEST_F(EditorModuleOnX, AHostThatDestroysItsWindowFirstKeepsRunning) {
    HostDisplay& host = *hostDisplay;
    AEffect* e = create();
    ASSERT_NE(e, nullptr);
    // Destroyed while idle calls still come, then closed.
    Window parent = host.makeWindow(750, 410);
    ASSERT_EQ(dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    idleFor(e, 100);
    // The server destroys child windows along with their parent, so the editor's window goes too.
    XDestroyWindow(host.display, parent);
    XSync(host.display, False);
    idleFor(e, 200);
    dispatch(e, effEditClose);
    // Destroyed with no idle call between, then closed: the stale window ids are not fatal.
    parent = host.makeWindow(750, 410);
    ASSERT_EQ(dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    XDestroyWindow(host.display, parent);
    XSync(host.display, False);
    dispatch(e, effEditClose);
    idleFor(e, 66);
    // A window that is already gone at open: no editor.
    EXPECT_EQ(dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 0);
    // Deleted while open, without effEditClose.
    parent = host.makeWindow(750, 410);
    ASSERT_EQ(dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    idleFor(e, 66);
    // Closes the effect with its editor still open; the parent survives and must have no child
    // left.
    destroy(e);
    EXPECT_TRUE(host.children(parent).empty());
    XDestroyWindow(host.display, parent);
}

} // namespace
