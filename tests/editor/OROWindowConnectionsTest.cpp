// The window's connections and plain handlers on the module's layout: what a click or a choice
// writes, and whether the host hears of it as automation.
#include "EditorWindowTestSupport.h"

#include "CPRegistry.h"
#include "OROAudioFileBrowser.h"
#include "OROEnvelope.h"
#include "OROPresetBrowser.h"
#include "ProductRegistry.h"
#include "ZCtrlEQ.h"
#include "ZCtrlFader.h"
#include "ZCtrlFileList.h"
#include "ZCtrlTextEdit.h"

#include <filesystem>
#include <fstream>

namespace {

using Log = std::vector<std::string>;

// Passing 0 as the search position makes rfind a prefix test, so a line that only contains "begin"
// further on does not count. A lone "end" is not counted either, and an empty log gives false.
bool hostHeardOf(const Log& log) {
    for (const std::string& line : log)
        if (line.rfind("automate", 0) == 0 || line.rfind("begin", 0) == 0)
            return true;
    return false;
}

// One switch: the page button that is clicked first, the switch button, and the parameter the
// switch must write.
struct SwitchCase {
    const char* page;
    const char* name;
    ParamId id;
};

// Each switch is clicked twice, so both directions are covered whatever the parameter's starting
// value is.
TEST_F(EditorWindowTest, SwitchButtonsWriteTheirSettingWithoutTellingTheHost) {
    const SwitchCase cases[] = {
        {"~BTPageImport", "~BTRemoveDirect", ParamId::IRDirectSwitch},
        {"~BTPageImport", "~BTTrim", ParamId::IRRemoveSilence},
        {"~BTPageImport", "~BTPIStereoMode", ParamId::ImportStereoSwitch},
        {"~BTPageSetup", "~BTRestore", ParamId::RestoreGlobalsInPreset},
        {"~BTPageSetup", "~BTTooltip", ParamId::ToolTipEnable},
        {"~BTPagePresets", "~BTMuteIn", ParamId::InputMute},
        {"~BTPagePresets", "~BTMonoIn", ParamId::InputMono2All},
    };
    for (const SwitchCase& c : cases) {
        click(c.page);
        const int id = toIndex(c.id);
        for (int round = 0; round < 2; ++round) {
            // The expected value is derived from the one read here, not from a fixed default: 0
            // must become 1 in one round, and 1 must go back to 0 in the next.
            const float before = effect->getParameter(id);
            // Empties the log, so that the check below judges this click alone and not the page
            // change or the round before.
            takeLog();
            click(button(c.name));
            EXPECT_EQ(effect->getParameter(id), before >= 0.5f ? 0.0f : 1.0f) << c.name << " round " << round;
            EXPECT_EQ(button(c.name)->value(), effect->getParameter(id) >= 0.5f ? 1 : 0) << c.name;
            EXPECT_FALSE(hostHeardOf(takeLog())) << c.name;
        }
    }
}

// RevMode holds a mode number in steps of 0.125, and the mode's two low bits are the composer
// states: bit 1 for the tail, bit 2 for the early reflections. Each composer button flips its own
// bit and must leave the other alone. The parameter starts at mode 1, the tail bit alone.
TEST_F(EditorWindowTest, ComposerButtonsSetTheirRevModeBitAsAutomation) {
    effect->setParameter(toIndex(ParamId::RevMode), 0.125f); // the algorithmic tail
    click("~BTPageEdit");
    click(button("~BTEarlyRef"));
    // The set-up above may have logged something, and the comparison below wants the exact list of
    // one click.
    takeLog();
    click(button("~BTERComposer"));
    // Mode 1 with bit 2 added is mode 3, and 3 * 0.125 = 0.375.
    EXPECT_FLOAT_EQ(effect->getParameter(toIndex(ParamId::RevMode)), 0.375f);
    // One click is one complete gesture: begin, a single automate and end, in that order. The test
    // calls no fxIdle here, unlike for the pattern buttons and the envelope.
    EXPECT_EQ(takeLog(), (Log{"begin 6", "automate 6", "end 6"}));
    EXPECT_EQ(button("~BTERComposer")->value(), 1);
    EXPECT_EQ(button("~BTTComposer")->value(), 1) << "mode 3 holds both bits";

    click(button("~BTERComposer"));
    // The second click takes only bit 2 away again: 3 - 2 = 1, so the value is 0.125 and the tail
    // bit has survived.
    EXPECT_FLOAT_EQ(effect->getParameter(toIndex(ParamId::RevMode)), 0.125f);
    EXPECT_EQ(takeLog(), (Log{"begin 6", "automate 6", "end 6"}));

    click(button("~BTTail"));
    takeLog();
    click(button("~BTTComposer"));
    // Starting from mode 1, the tail button clears bit 1, which leaves mode 0 and so 0.0.
    EXPECT_FLOAT_EQ(effect->getParameter(toIndex(ParamId::RevMode)), 0.0f);
    EXPECT_EQ(takeLog(), (Log{"begin 6", "automate 6", "end 6"}));
    EXPECT_EQ(button("~BTTComposer")->value(), 0);
}

// Button i stands for the value (i + 1) * 0.05, so the first of the fifteen writes 0.05, button 6
// writes 0.35 and the last writes 0.75. The value 0.0 belongs to no button's click.
TEST_F(EditorWindowTest, PatternButtonsWriteTheirPatternAsAutomation) {
    auto* group = control<ZCtrlButtonGroup>("~PatternButtons", "ZCtrlButtonGroup");
    ASSERT_NE(group, nullptr);
    // The loop below indexes the children up to 14, so a shorter group has to stop the test here.
    ASSERT_EQ(group->children().size(), 15u);
    for (int i : {0, 6, 14}) {
        // The group takes its buttons' clicks: one of them clicked as the mouse would.
        ZCtrlBase* pressed = group->children()[static_cast<std::size_t>(i)];
        // The signal is given the address of the sender's base pointer, which is why pressed is
        // kept as a ZCtrlBase* and cast only for the call.
        static_cast<ZCtrlButton*>(pressed)->clicked().emit(&pressed);
        EXPECT_FLOAT_EQ(effect->getParameter(toIndex(ParamId::ERPattern)), static_cast<float>(i + 1) * 0.05f);
        effect->fxIdle(); // no button held: the edit ends
        EXPECT_EQ(takeLog(), (Log{"begin 7", "automate 7", "end 7"})) << "button " << i;
        // The group's own value is the zero-based button index, not the parameter value.
        EXPECT_EQ(group->value(), i);
    }
}

// Pointers to members let one loop drive five setter and signal pairs. The signal accessor returns
// a reference, so the emit reaches the envelope's own signal and its connections.
struct EnvelopeCase {
    CPSignal& (OROEnvelope::*signal)();
    void (OROEnvelope::*set)(float);
    ParamId id;
};

// Each case plays a drag step by hand, the setter first and the signal after it. The expected
// parameter value is the one just stored in the envelope, so an emit before the setter would have
// the old value to report.
TEST_F(EditorWindowTest, EnvelopeDragsWriteTheirParameterAsAutomation) {
    auto* envelope = control<OROEnvelope>("~ADSR", "OROEnvelope");
    ASSERT_NE(envelope, nullptr);
    const EnvelopeCase cases[] = {
        {&OROEnvelope::attackTimeChanged, &OROEnvelope::setAttackTime, ParamId::AttackTime},
        {&OROEnvelope::decayTimeChanged, &OROEnvelope::setDecayTime, ParamId::DecayTime},
        {&OROEnvelope::lengthChanged, &OROEnvelope::setLength, ParamId::Length},
        {&OROEnvelope::attackSlopeChanged, &OROEnvelope::setAttackSlope, ParamId::AttackSlope},
        {&OROEnvelope::decaySlopeChanged, &OROEnvelope::setDecaySlope, ParamId::DecaySlope},
    };
    float value = 0.2f;
    for (const EnvelopeCase& c : cases) {
        // The cases run through 0.3, 0.4, 0.5, 0.6 and 0.7. As no two are equal, a handler that
        // reads its neighbour's value is caught.
        value += 0.1f;
        const int id = toIndex(c.id);
        // A drag step: the envelope stores its new value and emits its signal.
        (envelope->*c.set)(value);
        // The emit takes the address of a base pointer. An OROEnvelope** does not convert to a
        // ZCtrlBase**, so the envelope needs this separate variable.
        ZCtrlBase* self = envelope;
        (envelope->*c.signal)().emit(&self);
        EXPECT_FLOAT_EQ(effect->getParameter(id), value) << id;
        // The edit stays open until the idle call finds no button held. Without this call the
        // "end" entry would be missing from the list.
        effect->fxIdle();
        const std::string n = std::to_string(id);
        EXPECT_EQ(takeLog(), (Log{"begin " + n, "automate " + n, "end " + n}));
    }
}

// Showing a host value moves the fader, and if that were taken for a user's move it would come
// back to the host as a new edit. The log must therefore stay empty for each of the five
// parameters.
TEST_F(EditorWindowTest, AHostChangeOfAFaderParameterIsNotSentBack) {
    for (ParamId id :
         {ParamId::TailDelay, ParamId::Density, ParamId::RoomSize, ParamId::Ambience, ParamId::Color}) {
        effect->setParameter(toIndex(id), 0.3f);
        // The idle call comes before the check, so that an edit sent late would be seen as well.
        effect->fxIdle();
        EXPECT_TRUE(takeLog().empty()) << toIndex(id);
    }
    auto* fader = control<ZCtrlFader>("~TailDelay", "ZCtrlFader");
    ASSERT_NE(fader, nullptr);
    EXPECT_FLOAT_EQ(fader->value(), 0.3f) << "shown";
    // The fader and the text field share the name "~TailDelay"; only the class name tells the two
    // lookups apart.
    auto* field = control<ZCtrlTextEdit>("~TailDelay", "ZCtrlTextEdit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), effect->getParameterString(toIndex(ParamId::TailDelay)));
}

// Turns a knob by the mouse wheel through the window's own handlers, so hit testing, the knob, the
// parameter and the host's log are covered in one pass.
TEST_F(EditorWindowTest, MainKnobsWriteAsAutomationAndShowTheirText) {
    ZCtrlPoti* gain = knob("~InGain");
    ASSERT_NE(gain, nullptr);
    effect->setParameter(0, 0.5f);
    const ZPoint p = centreOf(gain);
    CPWidget& w = window();
    // The move comes before the wheel because it makes the knob the hovered control, which the
    // next line checks.
    w.onMouseMove(mouse(0, p.x, p.y));
    EXPECT_EQ(window().hovered(), gain);
    w.onMouseWheel(mouse(0, p.x, p.y, 3));
    // A wheel value of 3 raises the knob from 0.5 to 0.56, that is 0.02 for each unit.
    EXPECT_FLOAT_EQ(gain->value(), 0.56f);
    EXPECT_FLOAT_EQ(effect->getParameter(0), gain->value());
    // The gesture ends at idle, and the whole turn is expected as a single automate between begin
    // and end.
    effect->fxIdle();
    EXPECT_EQ(takeLog(), (Log{"begin 0", "automate 0", "end 0"}));
}

// Knob names count from 1 and the display's buttons from 0, so "~P3" selects button 2. Only the
// signal is emitted; the knob's value is not set by the test.
TEST_F(EditorWindowTest, TurningAGenericKnobHighlightsItsCaptionButton) {
    auto* display = control<ZCtrlButtonGroup>("~BTSParameterDisplay", "ZCtrlButtonGroup");
    // The knobs are searched below this group and not in the whole window, so only a "~P" knob of
    // this group can match.
    ZCtrlBase* level = window().findChild("~LevelPotis", "ZCtrlGroup");
    ASSERT_NE(display, nullptr);
    ASSERT_NE(level, nullptr);
    // The order goes down and up again, so each step has to change the selection left by the one
    // before.
    for (int i : {3, 1, 5}) {
        ZCtrlBase* k = level->findChild("~P" + std::to_string(i), "ZCtrlPoti");
        ASSERT_NE(k, nullptr);
        static_cast<ZCtrlPoti*>(k)->valueChanged().emit(&k);
        EXPECT_EQ(display->value(), i - 1);
    }
}

// What a choice writes differs between the combos: the aux combos write the caption's index
// (Spread is 5, HS Gain is 20, none is -1), the knob mode writes its row, and the two preset
// combos write the chosen text.
TEST_F(EditorWindowTest, CombosWriteTheirSettings) {
    click("~BTPageSetup");
    ZCtrlComboBox* aux1 = combo("~AuxCtrl1");
    ASSERT_NE(aux1, nullptr);
    ASSERT_GT(aux1->itemCount(), 1);
    const int spread = rowOf(aux1, "Spread");
    // A caption that is not in the list must stop the test before its row is used for a choice.
    ASSERT_GE(spread, 0);
    choose(aux1, spread);
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::AuxCtrl1Assignment)), 5.0f);
    choose(aux1, rowOf(aux1, "none"));
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::AuxCtrl1Assignment)), -1.0f) << "none is no caption";
    ZCtrlComboBox* aux2 = combo("~AuxCtrl2");
    choose(aux2, rowOf(aux2, "HS Gain"));
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::AuxCtrl2Assignment)), 20.0f);

    // Here the row is the value, so it is chosen by number and not through its caption.
    choose(combo("~KnobMode"), 2);
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::KnobMode)), 2.0f);

    click("~BTPagePresets");
    ZCtrlComboBox* size = combo("~PresetSize");
    choose(size, rowOf(size, "Huge"));
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::RoomSizeString)), "Huge");
    ZCtrlComboBox* type = combo("~PresetType");
    choose(type, rowOf(type, "Church"));
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::RoomTypeString)), "Church");
    // The log is read only once, at the end, so it covers the page changes and each choice above.
    EXPECT_TRUE(takeLog().empty()) << "settings and texts are not automation";
}

TEST_F(EditorWindowTest, TheCpuLoadMessageComesOnlyWithAChange) {
    click("~BTPageSetup");
    ZCtrlComboBox* cpu = combo("~CPUcharge");
    ASSERT_NE(cpu, nullptr);
    ASSERT_EQ(cpu->itemCount(), 3);
    // The row is taken from the effect, so the test holds for whichever mode is the default.
    const int current = static_cast<int>(effect->getParameter(toIndex(ParamId::LatencyMode)));
    choose(cpu, current);
    EXPECT_TRUE(dialogs.calls().empty()) << "the active row again: no message";

    // The next row, wrapping at the end: row 2 leads to 0. It is inside the three rows and differs
    // from the current one.
    const int other = (current + 1) % 3;
    choose(cpu, other);
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::LatencyMode)), static_cast<float>(other));
    // This has to stop the test on a wrong count, because the first call is read right below.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const CPMessageBoxRequest& box = dialogs.calls()[0].box;
    EXPECT_EQ(box.title, "Ondevar");
    EXPECT_EQ(box.flags, kButtonOK);
    EXPECT_EQ(box.text,
              "Changing the CPU load setting requires reloading\nof all instances of this plugin for "
              "proper delay adjustment. Depending\non the host application you might need to reload the "
              "project, restart the\napplication or rescan the plugins!");
    // The other row has become the active one, so choosing it again counts as no change and the
    // number of messages stays at one.
    choose(cpu, other);
    EXPECT_EQ(dialogs.calls().size(), 1u);
}

// Runs the default button twice, first with a store that can be written and then with one that
// cannot. Success is silent; only the failure opens a message.
TEST_F(EditorWindowTest, DefaultSettingsGoToTheRegistryAndAFailureIsSaid) {
    click("~BTPageSetup");
    effect->setParameter(toIndex(ParamId::AuxCtrl1Assignment), 7.0f);
    click(button("~BTDefault"));
    char text[64] = {};
    ASSERT_EQ(registryGetString(registryKeyPath().c_str(), "Aux1Assignment", text, sizeof text), kRegistryOK);
    // The assignment 7.0 is stored as the whole number "7", without decimals.
    EXPECT_STREQ(text, "7");
    EXPECT_TRUE(dialogs.calls().empty());

    // A store that cannot be written (its file's place taken by a folder).
    const char* home = std::getenv("XDG_CONFIG_HOME");
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    ASSERT_NE(home, nullptr);
    const std::string store = std::string(home) + "/Talvo/Ondevar.conf";
    std::filesystem::remove(store);
    // Both levels are made in one call. The folder inside keeps the store's place from being
    // empty, so it can be neither opened as a file nor cleared by a plain remove or replaced by a
    // rename.
    std::filesystem::create_directories(store + "/blocked");
    click(button("~BTDefault"));
    // The first click left no message, so this single one belongs to the failed save.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].box.title, "Ondevar");
    EXPECT_EQ(dialogs.calls()[0].box.text, "The default settings could not be saved.");
}

TEST_F(EditorWindowTest, ClearEmptiesTheThreeImportFiles) {
    // The paths are put straight into the settings store; the file they name need not exist for
    // this test.
    for (ParamId id : {ParamId::ImportIRWaveFile1, ParamId::ImportIRWaveFile2, ParamId::ImportIRWaveFile3})
        effect->getSettingsStore().setString(toIndex(id), "/nowhere/a.wav");
    click("~BTPageImport");
    click(button("~BTClear"));
    for (ParamId id : {ParamId::ImportIRWaveFile1, ParamId::ImportIRWaveFile2, ParamId::ImportIRWaveFile3})
        EXPECT_STREQ(effect->getParameterString(toIndex(id)), "") << toIndex(id);
}

// One channel button with its section. The stereo mode belongs to the case because it decides how
// many channels the button cycles through.
struct ChannelCase {
    const char* section;
    const char* button;
    float stereoMode;
    std::vector<int> channels; // the shown channel after each click
};

// With four channels loaded, stereo mode 0.0 lets the early button alternate between two channels
// (1, 0, 1), while mode 1.0 takes the tail button through all four and back to 0.
TEST_F(EditorWindowTest, ChannelButtonsCycleTheModelsChannels) {
    // A plain four-channel user model.
    ModelBytes model;
    model.header();
    // The channels hold constant levels of 0.25, 0.5, 0.75 and 1.0, 64 samples each.
    for (int channel = 0; channel < 4; ++channel)
        model.samples(channel, std::vector<float>(64, 0.25f * static_cast<float>(channel + 1)));
    model.save(content.folder() + "user/four.irm");
    effect->setParameterFromText(toIndex(ParamId::ModFileName), "user/four.irm");
    // The expected sequences hold only for four channels, so a model that failed to load must end
    // the test here.
    ASSERT_EQ(effect->loadedModelStore().channelCount(), 4);
    // Mode 0 keeps the envelope section's button visible, which the last case has to click.
    effect->setParameter(toIndex(ParamId::RevMode), 0.0f);
    click("~BTPageEdit");
    const ChannelCase cases[] = {
        {"~BTEarlyRef", "~BTERChannel", 0.0f, {1, 0, 1}},
        {"~BTTail", "~BTRTChannel", 1.0f, {1, 2, 3, 0}},
        {"~BTEnvelope", "~BTEnvChannel", 1.0f, {1, 2}},
    };
    for (const ChannelCase& c : cases) {
        effect->setParameter(toIndex(ParamId::IRStereoMode), c.stereoMode);
        // Puts the view back to the same start for each case. Without it the first click would go
        // on from the channel where the previous case ended, and not arrive at 1.
        window().setViewState(EditorViewState{1, 1, 0, 0});
        click(button(c.section));
        std::vector<int> shown;
        // The button is clicked as often as the case lists channels, and the whole sequence is
        // compared at once.
        for (std::size_t i = 0; i < c.channels.size(); ++i) {
            click(button(c.button));
            shown.push_back(window().modelChannel());
        }
        EXPECT_EQ(shown, c.channels) << c.button;
    }
    EXPECT_TRUE(takeLog().empty()) << "a view choice is no automation";
}

// The two model lists share one folder choice: a folder button pressed in either list has to move
// both. After each step both lists are therefore read, not just the one clicked.
TEST_F(EditorWindowTest, OneModelListsFolderButtonsSwitchTheOther) {
    // The lambda returns a string, so it cannot use ASSERT_NE, which returns without a value. A
    // missing list is reported by the EXPECT, and the empty string then fails the comparison too.
    auto folderOf = [&](const char* list) {
        ZCtrlBase* browser = window().findChild(list, "OROPresetBrowser");
        ZCtrlBase* files = browser != nullptr ? browser->findChildOfClass("ZCtrlFileList") : nullptr;
        EXPECT_NE(files, nullptr) << list;
        return files != nullptr ? static_cast<ZCtrlFileList*>(files)->currentFolder() : std::string();
    };
    // Gives null for a missing list as well as for a missing button, and the loop asserts on that
    // before it clicks.
    auto folderButton = [&](const char* list, const char* name) {
        ZCtrlBase* browser = window().findChild(list, "OROPresetBrowser");
        return browser != nullptr ? static_cast<ZCtrlButton*>(browser->findChild(name, "ZCtrlButton"))
                                  : nullptr;
    };
    const std::string user = content.folder() + "user/";
    const std::string factory = content.folder() + "Models/";
    // The folder is held by reference, so the two strings above must outlive the steps.
    struct Step {
        const char* list;
        const char* button;
        const std::string& folder;
    } steps[] = {
        {"~ERPresetList", "~UserButton", user},
        {"~ERPresetList", "~HDIRButton", factory},
        {"~IRTailPresetList", "~UserButton", user},
        {"~IRTailPresetList", "~HDIRButton", factory},
    };
    // User and factory folders alternate, so from the second step on a click that did nothing
    // would leave the wrong folder and fail.
    for (const Step& s : steps) {
        ZCtrlButton* b = folderButton(s.list, s.button);
        ASSERT_NE(b, nullptr) << s.list << " " << s.button;
        b->click();
        EXPECT_EQ(folderOf("~ERPresetList"), s.folder) << s.list << " " << s.button;
        EXPECT_EQ(folderOf("~IRTailPresetList"), s.folder) << s.list << " " << s.button;
    }
}

// Looks at the connections alone, without triggering them, so a control that was renamed or left
// unwired shows up under its own name.
TEST_F(EditorWindowTest, EveryNamedControlOfTheLayoutIsConnected) {
    OROWindow& w = window();
    for (const char* name :
         {"~BTPagePresets", "~BTPageEdit",  "~BTPageImport", "~BTPageSetup", "~BTEarlyRef",
          "~BTTail",        "~BTEnvelope",  "~BTPageEQ",     "~BTERChannel", "~BTERComposer",
          "~BTRTChannel",   "~BTTComposer", "~BTEnvChannel", "~BTEQBack",    "~BTRemoveDirect",
          "~BTSaveModell",  "~BTClear",     "~BTPIChannel",  "~BTAbout",     "~BTCloseAbout",
          "~BTDefault",     "~BTRestore",   "~BTTooltip"})
        EXPECT_TRUE(button(name)->clicked().isConnected(&w)) << name;
    for (const char* name :
         {"~AuxCtrl1", "~AuxCtrl2", "~KnobMode", "~CPUcharge", "~PresetSize", "~PresetType"})
        EXPECT_TRUE(combo(name)->itemChosen.isConnected(&w)) << name;
    // These lists have all three of their signals connected, including the save request that the
    // two model lists leave open.
    for (const char* name : {"~MainPresetList", "~EQPresetList", "~RenderTailPresetList"}) {
        auto* browser = control<OROPresetBrowser>(name, "OROPresetBrowser");
        EXPECT_TRUE(browser->fileChosen.isConnected(&w)) << name;
        EXPECT_TRUE(browser->saveRequested.isConnected(&w)) << name;
        EXPECT_TRUE(browser->deleteRequested.isConnected(&w)) << name;
    }
    auto* audio = control<OROAudioFileBrowser>("~ImportAudioFileBrowser", "OROAudioFileBrowser");
    EXPECT_TRUE(audio->fileChosen.isConnected(&w));
    EXPECT_TRUE(audio->folderChanged.isConnected(&w));
    EXPECT_EQ(audio->folder(), content.folder()) << "no AudioDir yet: the content folder";
    auto* envelope = control<OROEnvelope>("~ADSR", "OROEnvelope");
    for (CPSignal* signal :
         {&envelope->attackTimeChanged(), &envelope->decayTimeChanged(), &envelope->lengthChanged(),
          &envelope->attackSlopeChanged(), &envelope->decaySlopeChanged()})
        EXPECT_TRUE(signal->isConnected(&w));
    // The EQ control is found by its layout class and used through ZCtrlEQ, where the node signal
    // is reached.
    auto* eq = static_cast<ZCtrlEQ*>(w.findChildOfClass("OROEQControl"));
    ASSERT_NE(eq, nullptr);
    EXPECT_TRUE(eq->nodeSelected().isConnected(&w));
    EXPECT_TRUE(
        control<ZCtrlButtonGroup>("~PatternButtons", "ZCtrlButtonGroup")->selectionChanged().isConnected(&w));
    // The three model views follow the model, the import view the import.
    for (const char* page : {"~PageEditEarly", "~PageEditTail", "~PageEditEnvelope"}) {
        // Each page has its own sample view, so the class lookup starts at the page and not at the
        // window.
        ZCtrlBase* view = w.findChild(page, "ZCtrlPage")->findChildOfClass("OROSampleControl");
        EXPECT_TRUE(w.modelIRChanged().isConnected(view)) << page;
    }
    // The three views were found above; the count shows that nothing else is connected to this
    // signal.
    EXPECT_EQ(w.modelIRChanged().connectionCount(), 3);
    ZCtrlBase* importView = w.findChild("~PageImport", "ZCtrlPage")->findChild("~Group", "OROSampleControl");
    EXPECT_TRUE(w.importIRChanged().isConnected(importView));
    EXPECT_FALSE(w.findChild("~FileText3", "ZCtrlButton")->isVisible());
}

// The counterpart of the default case, where the browser starts in the content folder because no
// AudioDir is stored.
TEST_F(EditorWindowTest, TheAudioBrowserStartsInTheRememberedFolder) {
    const std::string folder = content.folder() + "user/";
    // The folder is stored before the second editor is built, as the test is about where a new
    // browser starts.
    ASSERT_EQ(registrySetString(registryKeyPath().c_str(), "AudioDir", folder.c_str()), kRegistryOK);
    std::unique_ptr<ReverbEffect> other = makeEffectWithEditor();
    PluginEditor& otherEditor = *editorOf(*other);
    ASSERT_TRUE(otherEditor.open(reinterpret_cast<void*>(hostWindow.window())));
    ZCtrlBase* audio = otherEditor.editorWindow().findChild("~ImportAudioFileBrowser", "OROAudioFileBrowser");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(static_cast<OROAudioFileBrowser*>(audio)->folder(), folder);
    // The second editor is closed while its effect still exists; the effect goes at the end of the
    // scope.
    otherEditor.close();
}

// Checking fileChosen on the same browser shows that the list is wired to this window, so the
// missing save connection belongs to that signal alone.
TEST_F(EditorWindowTest, TheModelListsSaveButtonIsNotConnected) {
    for (const char* list : {"~ERPresetList", "~IRTailPresetList"}) {
        auto* browser = window().findChild(list, "OROPresetBrowser");
        ASSERT_NE(browser, nullptr) << list;
        EXPECT_FALSE(static_cast<OROPresetBrowser*>(browser)->saveRequested.isConnected(&window())) << list;
        EXPECT_TRUE(static_cast<OROPresetBrowser*>(browser)->fileChosen.isConnected(&window())) << list;
    }
}

} // namespace
