// The editor shell on the headless backend with an injected clock: opening in the host's
// window, close and reopen, a failed first build, keys, wheel, knob mode, the idle timing, the
// thread rule of the pushes, the drag gesture and the order of destruction.
#include "EditorTestSupport.h"

#include "CPDialogHook.h"
#include "CPEventPump.h"
#include "CPRegistry.h"
#include "CPTimer.h"
#include "ProductRegistry.h"
#include "ZCtrlButton.h"
#include "ZCtrlFader.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"
#include "os/CPOSBackend.h"
#include "os/headless/CPHeadlessScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

// Counts the effect's idle calls: each one without audio counts up.
class ReverbEffectTestAccess {
public:
    static int idleCount(ReverbEffect& e) { return e.idleCount; }
};

namespace {

using vst::ERect;
using vst::VstKeyCode;

ZCtrlPoti* knob(OROWindow& window, const char* name) {
    auto* found = static_cast<ZCtrlPoti*>(window.findChild(name, "ZCtrlPoti"));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

ZCtrlButton* button(OROWindow& window, const char* name) {
    auto* found = static_cast<ZCtrlButton*>(window.findChild(name, "ZCtrlButton"));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class EditorShell : public ::testing::Test {
protected:
    void SetUp() override { beginHeadlessEditorTest(); }
    void TearDown() override {
        effect.reset();
        hostWindow.destroyWindow();
        endHeadlessEditorTest();
    }
    // The effect with its editor; the host's window is a headless top-level window.
    PluginEditor& make() {
        effect = makeEffectWithEditor();
        const int size[2] = {800, 500};
        hostWindow.setSize(size);
        hostWindow.show();
        return *editorOf(*effect);
    }
    void* hostHandle() const { return reinterpret_cast<void*>(hostWindow.window()); }
    void inject(CPOSEvent::Type type, CPWindowHandle window, int x, int y, int button, int state) {
        CPOSEvent e;
        e.type = type;
        e.window = window;
        e.x = x;
        e.y = y;
        e.button = button;
        e.state = state;
        cposHeadlessInject(e);
        cpIdlePump();
    }
    CPWindowHandle editorHandle() { return editorOf(*effect)->editorWindow().osWindow(); }
    // Gives the left input meter a level it has not had and runs an editor idle call: true when
    // the meter then shows it (the idle call read the meters).
    bool idleShowsANewLevel(PluginEditor& editor) {
        level = level < 0.5f ? level + 0.01f : 0.05f;
        effect->setParameter(toIndex(ParamId::VUinL), level);
        editor.idle();
        const ZCtrlBase* meter = editor.editorWindow().findChild("~VUInputL", "ZCtrlFader");
        EXPECT_NE(meter, nullptr);
        return meter != nullptr && static_cast<const ZCtrlFader*>(meter)->value() == levelToMeter(level);
    }

    TestContent content;
    CPScriptedDialogs dialogs;
    CPWidget hostWindow;
    std::unique_ptr<ReverbEffect> effect;
    float level = 0.05f;
};

TEST_F(EditorShell, TheEffectHasAnEditorThatTouchesNoWindowSystemBeforeItOpens) {
    PluginEditor& editor = make();
    EXPECT_NE(effect->getAeffect()->flags & vst::effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right - rect->left, 750);
    EXPECT_EQ(rect->bottom - rect->top, 410);
    EXPECT_EQ(editor.editorWindow().osWindow(), 0u);
    EXPECT_EQ(cposHeadlessWindowCount(), 1) << "only the host's window";
    EXPECT_EQ(effect->getEditorWindow(), &editor.editorWindow());
}

TEST_F(EditorShell, OpensAsAChildOfTheHostsWindowAndReopensWithItsTree) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    EXPECT_TRUE(editor.isOpen());
    CPHeadlessWindowInfo info;
    ASSERT_TRUE(cposHeadlessWindowInfo(editorHandle(), info));
    EXPECT_TRUE(info.child);
    EXPECT_EQ(info.parent, hostWindow.window());
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.screen.right - info.screen.left, 750);
    EXPECT_EQ(info.screen.bottom - info.screen.top, 410);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right, 750);
    EXPECT_EQ(rect->bottom, 410);
    ZCtrlBase* field = editor.editorWindow().findChild("~PresetName", "ZCtrlTextEdit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(static_cast<ZCtrlTextEdit*>(field)->text(), "Large Studio")
        << "the first build shows the state";

    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editorHandle(), 0u);
    EXPECT_EQ(editor.hostPlaceholder().window(), 0u) << "the host's window is forgotten";
    EXPECT_EQ(cposHeadlessWindowCount(), 1);

    effect->setParameter(0, 0.75f);
    ASSERT_TRUE(editor.open(hostHandle()));
    ASSERT_TRUE(cposHeadlessWindowInfo(editorHandle(), info));
    EXPECT_EQ(info.parent, hostWindow.window());
    EXPECT_EQ(editor.editorWindow().findChild("~PresetName", "ZCtrlTextEdit"), field) << "the tree stays";
    EXPECT_FLOAT_EQ(knob(editor.editorWindow(), "~InGain")->value(), 0.75f) << "values pushed while closed";
    editor.close();
}

TEST_F(EditorShell, AFailedFirstBuildFailsEveryLaterOpen) {
    registrySetString(registryKeyPath().c_str(), "Path", content.file("Missing.xml").c_str());
    PluginEditor& editor = make();
    EXPECT_FALSE(editor.open(hostHandle()));
    EXPECT_FALSE(editor.open(hostHandle()));
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(cposHeadlessWindowCount(), 1) << "no empty window";
}

TEST_F(EditorShell, AHostWindowThatIsNotThereOpensNothing) {
    PluginEditor& editor = make();
    cposSetBackendPreference(nullptr);
    // Without a display the automatic choice is the off-screen backend: no editor opens.
    const char* display = std::getenv("DISPLAY");
    const std::string previous = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(editor.open(reinterpret_cast<void*>(std::uintptr_t{0x4200007})));
    if (!previous.empty())
        ::setenv("DISPLAY", previous.c_str(), 1);
    cposSetBackendPreference("headless");
    EXPECT_FALSE(editor.isOpen());
    // The build of that open stands: a later open with a window system works.
    EXPECT_TRUE(editor.open(hostHandle()));
    editor.close();
}

struct KeyCase {
    int virt;
    int character;
    int modifier;
    bool numLock;
    int expected;
};

TEST_F(EditorShell, HostKeysTranslate) {
    const KeyCase cases[] = {
        {0, 'a', 1, false, 'A'},
        {0, 'a', 0, false, 'a'},
        {0, 0xE9, 1, false, 0xE9}, // Shift upper-cases ASCII letters only
        {0, 0x1F600, 0, false, 0},  // outside the Basic Multilingual Plane: dropped
        {0, -5, 1, false, 0},
        {0, 0, 0, false, 0},
        {7, 0, 0, false, 720928},
        {40, 0, 0, false, 43 << 16},
        {51, 0, 0, false, 54 << 16},
        {1, 0, 0, false, kKeyBack << 16},
        {2, 0, 0, false, kKeyTab << 16},
        {4, 0, 0, false, kKeyReturn << 16},
        {19, 0, 0, false, kKeyReturn << 16},
        {5, 0, 0, false, kKeyPause << 16},
        {6, 0, 0, false, kKeyEscape << 16},
        {9, 0, 0, false, kKeyEnd << 16},
        {10, 0, 0, false, kKeyHome << 16},
        {11, 0, 0, false, kKeyLeft << 16},
        {14, 0, 0, false, kKeyDown << 16},
        {15, 0, 0, false, kKeyPageUp << 16},
        {16, 0, 0, false, kKeyPageDown << 16},
        {20, 0, 0, false, 23 << 16},
        {22, 0, 0, false, kKeyDelete << 16},
        {23, 0, 0, false, kKeyHelp << 16},
        {54, 0, 0, false, kKeyShift << 16},
        {55, 0, 0, false, kKeyControl << 16},
        {56, 0, 0, false, kKeyAlt << 16},
        {29, 0, 0, false, 32 << 16},
        {29, 0, 0, true, '5'},
        {24, 0, 0, false, kKeyInsert << 16},
        {33, 0, 0, false, kKeyPageUp << 16},
        {33, 0, 0, true, '9'},
        {36, 0, 0, false, kKeyDelete << 16},
        {36, 0, 0, true, ','},
        {38, 0, 0, false, kKeyDecimal << 16},
        {39, 0, 0, true, '/'},
        {57, 'x', 0, false, 'x'}, // a key outside the table: its character
    };
    CPWidget probe;
    const int size[2] = {10, 10};
    probe.setSize(size);
    probe.show();
    for (const KeyCase& c : cases) {
        // The NumLock state is polled: an event carrying it sets what the backend reports.
        inject(CPOSEvent::kMotion, probe.window(), 1, 1, kOSButtonNone, c.numLock ? kNumLock : 0);
        VstKeyCode key{c.character, static_cast<unsigned char>(c.virt), static_cast<unsigned char>(c.modifier)};
        EXPECT_EQ(PluginEditor::translateVstKeyCode(key), c.expected)
            << "virt " << c.virt << " char " << c.character << " numlock " << c.numLock;
    }
    probe.destroyWindow();
}

TEST_F(EditorShell, WheelAnswersFalseAndKnobModeIsKept) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    EXPECT_FALSE(editor.onWheel(1.0f));
    EXPECT_FALSE(editor.onWheel(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(editor.onWheel(1e30f));
    EXPECT_EQ(effect->dispatcher(vst::effVendorSpecific, vst::fourCC('s', 't', 'C', 'A'),
                                 vst::fourCC('W', 'h', 'e', 'e'), nullptr, 2.0f),
              0);
    EXPECT_EQ(effect->dispatcher(vst::effSetEditKnobMode, 0, 2, nullptr, 0.0f), 1);
    EXPECT_EQ(editor.getKnobMode(), 2);
    EXPECT_TRUE(editor.isOpen());
    EXPECT_EQ(editor.hostWindow(), hostHandle());
    editor.close();
    EXPECT_EQ(editor.hostWindow(), nullptr);
}

// What the editor's idle calls do at each tick: whether the effect's idle ran, whether the
// meters were read.
struct IdleStep {
    std::uint64_t now;
    bool hostIdle; // the host calls the effect's idle first
    bool effectIdleRuns;
    bool metersRead;
};

TEST_F(EditorShell, IdleRunsTheEffectsIdleOnlyWhenTheHostStopped) {
    gEditorHost.suppliesIdle = true;
    PluginEditor& editor = make();
    ASSERT_TRUE(effect->hostSuppliesIdle);
    ASSERT_TRUE(editor.open(hostHandle()));
    const IdleStep steps[] = {
        {1000, true, false, true},    // the host's idle runs; the first editor idle reads the meters
        {1050, true, false, true},
        {1100, false, false, true},
        {1550, false, false, true},   // 500 ms since the host's last idle: not yet
        {1551, false, true, false},   // 501 ms: the editor runs it
        {1560, false, false, false},  // 9 ms after that run
        {2062, false, true, true},
    };
    for (const IdleStep& s : steps) {
        gEditorNow = s.now;
        if (s.hostIdle)
            effect->fxIdle();
        const int before = ReverbEffectTestAccess::idleCount(*effect);
        EXPECT_EQ(idleShowsANewLevel(editor), s.metersRead) << "at " << s.now;
        EXPECT_EQ(ReverbEffectTestAccess::idleCount(*effect) != before, s.effectIdleRuns) << "at " << s.now;
    }
    editor.close();
}

TEST_F(EditorShell, WithoutHostIdleEveryEditorIdleRunsTheEffectsIdle) {
    PluginEditor& editor = make();
    ASSERT_FALSE(effect->hostSuppliesIdle);
    ASSERT_TRUE(editor.open(hostHandle()));
    for (std::uint64_t t = 2000; t < 2100; t += 10) {
        gEditorNow = t;
        editor.idle();
        EXPECT_EQ(effect->lastIdleTickCount(), static_cast<std::uint32_t>(t));
    }
    editor.close();
}

TEST_F(EditorShell, MetersEveryFourthIdleTenMillisecondsApart) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    std::vector<int> refreshed;
    for (int call = 0; call < 13; ++call) {
        gEditorNow = 5000 + static_cast<std::uint64_t>(call) * 10;
        if (idleShowsANewLevel(editor))
            refreshed.push_back(call);
    }
    EXPECT_EQ(refreshed, (std::vector<int>{0, 4, 8, 12}));
    editor.close();
}

TEST_F(EditorShell, TheMeterClockSurvivesTheTickCounterWrapping) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    // Idle calls 50 ms apart across the wrap of the 32-bit tick count: each one reads the meters.
    const std::uint64_t wrap = std::uint64_t{1} << 32;
    for (int call = 0; call < 8; ++call) {
        gEditorNow = wrap - 140 + static_cast<std::uint64_t>(call) * 50; // -40 sets the next tick to -7
        EXPECT_TRUE(idleShowsANewLevel(editor)) << "call " << call;
    }
    editor.close();
}

TEST_F(EditorShell, UpdatesFromAnotherThreadOnlySetFlagsServedAtIdle) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    OROWindow& window = editor.editorWindow();
    const float shown = knob(window, "~InGain")->value();
    const int updates = window.updateCount();
    // Levels 1 (user interface) and 4 (offline) would update at once, but not from this thread.
    for (int level : {vst::kVstProcessLevelUser, vst::kVstProcessLevelOffline, vst::kVstProcessLevelRealtime}) {
        gEditorHost.processLevel = level;
        std::thread other([&] {
            effect->setParameter(0, 0.625f);
            effect->setParameter(toIndex(ParamId::InputMono2All), 1.0f);
            vst::VstSpeakerArrangement mono{};
            mono.numChannels = 1;
            effect->setSpeakerArrangement(&mono, nullptr);
            effect->fxIdle(); // an idle call on another thread serves nothing
        });
        other.join();
        EXPECT_EQ(window.updateCount(), updates) << "level " << level;
        EXPECT_EQ(knob(window, "~InGain")->value(), shown) << "level " << level;
        EXPECT_EQ(button(window, "~BTMonoIn")->value(), 0) << "level " << level;
    }
    gEditorHost.processLevel = vst::kVstProcessLevelUser;
    effect->fxIdle();
    EXPECT_FLOAT_EQ(knob(window, "~InGain")->value(), 0.625f);
    EXPECT_EQ(button(window, "~BTMonoIn")->value(), 1);

    // Ids outside 0-116 never reach the window, on any thread.
    const int served = window.updateCount();
    effect->setParameter(117, 0.5f);
    effect->setParameter(-1, 0.5f);
    effect->setParameter(100000, 0.5f);
    effect->fxIdle();
    EXPECT_EQ(window.updateCount(), served);
    editor.close();
}

TEST_F(EditorShell, OneBeginAndEndEditPerDragGestureInTheWindow) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    const CPWindowHandle w = editorHandle();
    inject(CPOSEvent::kButtonPress, w, 300, 200, kOSButtonLeft, 0);
    EXPECT_TRUE(editor.editorWindow().mouseButtonHeld());
    effect->setParameterAutomated(3, 0.25f);
    for (int i = 0; i < 3; ++i) {
        gEditorNow += 40;
        inject(CPOSEvent::kMotion, w, 300 + i, 190, kOSButtonNone, kButtonLeft);
        effect->setParameterAutomated(3, 0.3f + 0.01f * static_cast<float>(i));
        editor.idle();
        effect->fxIdle();
    }
    EXPECT_EQ(gEditorHost.endEdits, 0) << "the button is still held in the window";
    inject(CPOSEvent::kButtonRelease, w, 303, 190, kOSButtonLeft, kButtonLeft);
    EXPECT_FALSE(editor.editorWindow().mouseButtonHeld());
    effect->fxIdle();
    const std::vector<std::string> expected = {"begin 3",    "automate 3", "automate 3",
                                               "automate 3", "automate 3", "end 3"};
    EXPECT_EQ(gEditorHost.log, expected);

    // A button held in another window holds no edit of this one.
    gEditorHost.log.clear();
    inject(CPOSEvent::kButtonPress, hostWindow.window(), 5, 5, kOSButtonLeft, 0);
    effect->setParameterAutomated(4, 0.5f);
    effect->fxIdle();
    EXPECT_EQ(gEditorHost.log, (std::vector<std::string>{"begin 4", "automate 4", "end 4"}));
    inject(CPOSEvent::kButtonRelease, hostWindow.window(), 5, 5, kOSButtonLeft, kButtonLeft);
    editor.close();
}

TEST_F(EditorShell, DeletingTheEffectWithATypedFieldAndNoCloseIsSafe) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    // The application field of the presets page (the preset name in the header is read-only).
    auto* field = dynamic_cast<ZCtrlTextEdit*>(editor.editorWindow().findChild("~PresetApplication", "ZCtrlTextEdit"));
    ASSERT_NE(field, nullptr);
    inject(CPOSEvent::kButtonPress, editorHandle(), 100, 154, kOSButtonLeft, 0);
    inject(CPOSEvent::kButtonRelease, editorHandle(), 100, 154, kOSButtonLeft, kButtonLeft);
    EXPECT_EQ(editor.editorWindow().focus(), field);
    for (char c : std::string("Hall")) {
        VstKeyCode key{c, 0, 0};
        editor.onKeyDown(key);
    }
    EXPECT_NE(field->text().find("Hall"), std::string::npos);
    // The host deletes the effect without effEditClose, the field still focused and uncommitted.
    effect.reset();
    EXPECT_EQ(cposHeadlessWindowCount(), 1) << "the editor's window went with it";
}

TEST_F(EditorShell, ClosingWithATypedValueEndsTheEditItOpens) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    // The value field of the first knob slot (Pre-Delay on the presets page).
    ZCtrlBase* plate = editor.editorWindow().findChild("~BTP1", "ZCtrlButton");
    ASSERT_NE(plate, nullptr);
    auto* field = dynamic_cast<ZCtrlTextEdit*>(plate->findChildOfClass("ZCtrlTextEdit"));
    ASSERT_NE(field, nullptr);
    ZPoint p(field->width() / 2, field->height() / 2);
    field->toWindow(p);
    inject(CPOSEvent::kButtonPress, editorHandle(), p.x, p.y, kOSButtonLeft, 0);
    inject(CPOSEvent::kButtonRelease, editorHandle(), p.x, p.y, kOSButtonLeft, kButtonLeft);
    ASSERT_EQ(editor.editorWindow().focus(), field);
    for (int i = 0; i < 8; ++i) {
        VstKeyCode back{0, 1, 0}; // back space
        editor.onKeyDown(back);
        VstKeyCode del{0, 22, 0}; // delete
        editor.onKeyDown(del);
    }
    for (char c : std::string("25")) {
        VstKeyCode key{c, 0, 0};
        editor.onKeyDown(key);
    }
    gEditorHost.log.clear();
    // Closing commits the field; the host hears the end of that edit at once, not only at an
    // idle call that a host may no longer make for a closed editor.
    editor.close();
    EXPECT_EQ(gEditorHost.log, (std::vector<std::string>{"begin 4", "automate 4", "end 4"}));
    EXPECT_FLOAT_EQ(effect->getParameter(4), 0.125f);
}

// A dialog during which the host closes the editor and destroys its window.
struct ClosingDialogs : CPDialogBackend {
    PluginEditor* editor = nullptr;
    CPWidget* host = nullptr;
    int boxes = 0;
    int messageBox(const CPMessageBoxRequest& request) override {
        ++boxes;
        editor->close();
        host->destroyWindow();
        return cpSafeMessageBoxAnswer(request.flags);
    }
    bool saveFile(const CPSaveFileRequest&, std::string&, int&) override { return false; }
};

TEST_F(EditorShell, ClosingTheEditorWhileADialogRunsIsSafe) {
    PluginEditor& editor = make();
    ASSERT_TRUE(editor.open(hostHandle()));
    ClosingDialogs closing;
    closing.editor = &editor;
    closing.host = &hostWindow;
    CPDialogBackend* previous = cpSetDialogBackend(&closing);
    const int updates = editor.editorWindow().updateCount();
    effect->setParameterFromText(toIndex(ParamId::ModFileName), "Models/Missing.hdir");
    EXPECT_GT(editor.editorWindow().updateCount(), updates) << "the closed window still takes the text";
    effect->fxIdle();
    editor.idle();
    cpSetDialogBackend(previous);
    EXPECT_EQ(closing.boxes, 1);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editorHandle(), 0u);
    // The host makes a new window and opens the editor again.
    CPWidget second;
    const int size[2] = {800, 500};
    second.setSize(size);
    second.show();
    ASSERT_NE(second.window(), 0u);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(second.window())));
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "Models/Missing.hdir");
    editor.close();
    second.destroyWindow();
}

} // namespace
