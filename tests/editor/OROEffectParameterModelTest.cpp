// The parameter model bound to a real effect whose host records what it is told: edits by
// mouse and keyboard reach the host as automation inside one edit per parameter, values the
// host sets show in the controls and never come back as automation.
#include "EffectTestSupport.h"

#include "EditorTestControls.h"

#include "CPEventPump.h"
#include "OROControlLinks.h"
#include "OROEffectParameterModel.h"
#include "ZCtrlButton.h"
#include "ZCtrlHorizontalFader.h"
#include "ZCtrlPoti.h"
#include "ZControlTestSupport.h"
#include "ZCtrlTextEdit.h"
#include "ZWindow.h"
#include "os/CPOSBackend.h"
#include "os/headless/CPHeadlessScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a reverb effect through its editor's controls and compares what a fake host hears with
// what the controls show. The host callback appends automation and edit calls to this global list,
// since a plain function cannot reach the fixture. Control input passes from a link to the
// parameter model, then to the effect and on to the host; hostSets goes the other way, from the
// effect through the model to the controls. An edit opens with a parameter's first write and stays
// open until fxIdle finds no button down or endOpenEdits is called, so tests empty the log with
// takeLog before each step they check.
std::vector<std::string> gHostLog;

// Logs the three calls the tests are about and answers 0 to whatever it does not handle.
vst::VstIntPtr recordingHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr, void*,
                             float opt) {
    char line[64];
    switch (opcode) {
    case vst::audioMasterVersion:
        return vst::kVstVersion;
    case vst::audioMasterGetCurrentProcessLevel:
        // Tells the effect that it is being called from the user interface thread, as it is when a
        // window's control is edited.
        return vst::kVstProcessLevelUser;
    case vst::audioMasterAutomate:
        // Four fixed decimals let the tests compare whole lines as text without a float tolerance.
        std::snprintf(line, sizeof line, "automate %d %.4f", index, static_cast<double>(opt));
        gHostLog.push_back(line);
        return 1;
    case vst::audioMasterBeginEdit:
        gHostLog.push_back("begin " + std::to_string(index));
        return 1;
    case vst::audioMasterEndEdit:
        gHostLog.push_back("end " + std::to_string(index));
        return 1;
    default:
        return 0;
    }
}

std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(gHostLog);
    return out;
}

class EffectModel : public ::testing::Test {
protected:
    void SetUp() override {
        // The model file is in place before the effect is constructed.
        writeTestModel(content.folder() + kDefaultModelPath, 2, 22050, 1);
        effect = std::make_unique<ReverbEffect>(recordingHost);
        model = std::make_unique<OROEffectParameterModel>(effect.get());
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(300, 200));
        win->show();
        // Drops whatever the effect told the host while it was being set up.
        takeLog();
    }
    // The model holds links to the window's controls and a raw pointer to the effect, so it goes
    // first and the effect last.
    void TearDown() override {
        model.reset();
        win->release();
        effect.reset();
    }
    // A fader at (10, y) of the window, 100 wide, with a 20-pixel handle: 80 pixels of travel.
    ZCtrlHorizontalFader* fader(int index, int y) {
        auto* f = new ZCtrlHorizontalFader(win, "fader");
        f->setPosition(ZPoint(10, y));
        f->setSize(ZSize(100, 10));
        f->handle()->setSize(ZSize(20, 10));
        model->addLink(new OROFaderLink(index, f));
        return f;
    }
    // Sends one system event through the headless backend and pumps it at once, so its effects can
    // be checked as soon as this returns.
    void inject(CPOSEvent::Type type, int button, int x, int y, int state) {
        CPOSEvent e;
        e.type = type;
        e.window = win->osWindow();
        e.button = button;
        e.x = x;
        e.y = y;
        e.state = state;
        // now() returns a reference, so this advances the shared clock by 10 and event times keep
        // rising.
        e.time = static_cast<std::uint32_t>(HeadlessSession::now() += 10);
        cposHeadlessInject(e);
        cpIdlePump();
    }
    void press(int x, int y) {
        // Sets a press well apart in time from the event before it, as separate clicks would be.
        HeadlessSession::now() += 1000;
        // The state lists the buttons held before the event: none for a press, the left one for a
        // motion or a release.
        inject(CPOSEvent::kButtonPress, kOSButtonLeft, x, y, 0);
    }
    void move(int x, int y) { inject(CPOSEvent::kMotion, kOSButtonNone, x, y, kButtonLeft); }
    void lift(int x, int y) { inject(CPOSEvent::kButtonRelease, kOSButtonLeft, x, y, kButtonLeft); }
    // The host sets a value, and the effect's push shows it in the window's controls.
    void hostSets(int index, float value) {
        effect->setParameter(index, value);
        // The value is read back from the effect, so the controls show what it kept rather than
        // what was sent.
        model->notify(index, effect->getParameter(index));
    }

    HeadlessSession session;
    TestContent content;
    std::unique_ptr<ReverbEffect> effect;
    std::unique_ptr<OROEffectParameterModel> model;
    ZWindow* win = nullptr;
};

TEST_F(EffectModel, AFaderDragIsOneEditClosedWhenNoButtonIsDown) {
    ZCtrlHorizontalFader* f = fader(9, 20);
    // At 0 the handle covers x 10 to 30. The press at 20 takes it in the middle, and each 20
    // pixels of the 80 available then add 0.25.
    f->setValue(0.0f);
    takeLog();
    press(20, 25); // on the handle
    move(40, 25);
    move(60, 25);
    move(60, 25); // no change: no write
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"begin 9", "automate 9 0.2500", "automate 9 0.5000"}));
    effect->fxIdle();
    EXPECT_TRUE(takeLog().empty()) << "the edit stays open while the button is down";
    lift(60, 25);
    effect->fxIdle();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"end 9"}));
    EXPECT_FLOAT_EQ(effect->getParameter(9), 0.5f);

    // The next gesture opens a new edit.
    press(60, 25);
    // The press at 60 caught the handle where the first drag left it; 40 pixels back is half the
    // travel, which returns 0.5 to 0.
    move(20, 25);
    lift(20, 25);
    effect->endOpenEdits(); // what the window does on the release
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"begin 9", "automate 9 0.0000", "end 9"}));
}

TEST_F(EffectModel, HostChangesShowInEveryControlWithoutComingBackAsAutomation) {
    std::vector<ZCtrlHorizontalFader*> faders;
    const int faderIds[] = {9, 10, 11, 12, 18};
    for (int i = 0; i < 5; ++i)
        faders.push_back(fader(faderIds[i], 10 + 15 * i));
    auto* knob = new ZCtrlPoti(win, "knob");
    model->addLink(new OROPotiLink(4, knob));
    auto* inverted = new ZCtrlPoti(win, "inverted");
    model->addLink(new OROInvertedPotiLink(5, inverted));
    auto* button = switchButton(win, "button");
    model->addLink(new OROButtonLink(23, button));
    auto* field = new ZCtrlTextEdit();
    win->appendChild(field);
    model->addLink(new OROTextEditLink(9, field));
    takeLog();

    struct Case {
        int index;
        float value;
    };
    // The first five rows must keep the order of faderIds, because a row's position in this array
    // also picks its fader. Parameter 23 comes twice to show the switch both on and off.
    const Case cases[] = {{9, 0.3f}, {10, 0.6f}, {11, 0.1f}, {12, 0.9f}, {18, 0.45f},
                          {4, 0.7f}, {5, 0.2f},  {23, 1.0f}, {23, 0.0f}};
    // Taken by reference, because the row's address is subtracted from the array's start further
    // down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        hostSets(c.index, c.value);
        const float shown = effect->getParameter(c.index);
        if (c.index == 4)
            EXPECT_FLOAT_EQ(knob->value(), shown);
        else if (c.index == 5)
            EXPECT_FLOAT_EQ(inverted->value(), 1.0f - shown);
        else if (c.index == 23)
            EXPECT_EQ(button->value(), shown >= 0.5f ? 1 : 0);
        else
            EXPECT_FLOAT_EQ(faders[static_cast<size_t>(&c - cases)]->value(), shown);
    }
    // Parameter 9 has a fader and this field; one notification has to reach both.
    EXPECT_EQ(field->text(), effect->getParameterString(9));
    // An edit left open would be closed here and logged, so an empty log also rules out a begin
    // without its end.
    effect->fxIdle();
    EXPECT_TRUE(takeLog().empty()) << "no automation, no edit";
}

TEST_F(EffectModel, KnobAndButtonInputIsAutomatedOnlyForAutomatableParameters) {
    auto* knob = new ZCtrlPoti(win, "knob");
    model->addLink(new OROPotiLink(4, knob));
    auto* inverted = new ZCtrlPoti(win, "inverted");
    model->addLink(new OROInvertedPotiLink(5, inverted));
    auto* button = switchButton(win, "button");
    model->addLink(new OROButtonLink(23, button));
    auto* modulation = new ZCtrlPoti(win, "modulation");
    model->addLink(new OROPotiLink(19, modulation));
    auto* restore = switchButton(win, "restore");
    model->addLink(new OROButtonLink(105, restore));
    ASSERT_FALSE(isParamAutomatable(19));
    takeLog();

    // Stands in for a turn of the knob: stores the value, then emits the signal the link listens
    // to.
    const auto turn = [](ZCtrlPoti* k, float v) {
        k->setValue(v);
        // The signal carries the address of a ZCtrlBase pointer as untyped data, so the knob is
        // first converted into a variable of exactly that type.
        ZCtrlBase* self = k;
        k->valueChanged().emit(&self);
    };
    turn(knob, 0.25f);
    turn(knob, 0.5f);
    turn(inverted, 0.75f);
    button->click();
    turn(modulation, 0.6f);
    restore->click();
    // The second turn of the knob adds a write but no second begin, and edits of several
    // parameters can be open together. The inverted knob at 0.75 writes 1 - 0.75 = 0.25.
    // Parameters 19 and 105 leave no line here, yet the checks below find their values in the
    // effect.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"begin 4", "automate 4 0.2500", "automate 4 0.5000", "begin 5",
                                        "automate 5 0.2500", "begin 23", "automate 23 1.0000"}));
    EXPECT_FLOAT_EQ(effect->getParameter(5), 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(19), 0.6f);
    EXPECT_FLOAT_EQ(effect->getParameter(105), 1.0f);
    effect->endOpenEdits();
    // Open edits close in the order in which they were opened.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"end 4", "end 5", "end 23"}));

    // An index of -1 stands for a control bound to no parameter; writing to it must stay without
    // effect on the host.
    model->setParameter(-1, 0.5f);
    model->setParameterText(-1, "50");
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(EffectModel, TypedValuesAreAutomatedAndTheFieldShowsTheEffectsText) {
    auto* field = new ZCtrlTextEdit();
    win->appendChild(field);
    model->addLink(new OROTextEditLink(0, field));
    auto* unbound = new ZCtrlTextEdit();
    win->appendChild(unbound);
    model->addLink(new OROTextEditLink(-1, unbound));
    auto* knob = new ZCtrlPoti(win, "knob");
    model->addLink(new OROPotiLink(0, knob));
    takeLog();
    const auto enter = [](ZCtrlTextEdit* f, const std::string& text) {
        f->setText(text);
        ZCtrlBase* self = f;
        f->textEntered.emit(&self);
    };

    enter(field, "50");
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.5f);
    EXPECT_FLOAT_EQ(knob->value(), 0.5f) << "every control of the parameter shows the entry";
    const std::string shown = effect->getParameterString(0);
    EXPECT_EQ(field->text(), shown);
    // Shows that the field was rewritten with the effect's own formatting, not left as typed.
    EXPECT_NE(shown, "50");
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"begin 0", "automate 0 0.5000"}));
    effect->endOpenEdits();
    // Discards the closing line of the first entry's edit, so the next check sees only the second
    // entry.
    takeLog();

    enter(field, shown); // Return on the text as shown
    EXPECT_TRUE(takeLog().empty()) << "an unchanged entry writes nothing";

    enter(unbound, "12");
    // With no parameter behind it, the field drops the entry and shows a single space.
    EXPECT_EQ(unbound->text(), " ");
    EXPECT_TRUE(takeLog().empty());
}

} // namespace
