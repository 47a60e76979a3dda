// What the effect's pushes show on the module's layout: the reactions of updateParameter and
// updateParameterText, the program name, the busy box and the meters.
#include "EditorWindowTestSupport.h"

#include "OROEnvelope.h"
#include "OROSampleControl.h"
#include "PluginEnvironment.h"
#include "ZCtrlFader.h"
#include "ZCtrlToolTip.h"
#include "ZGraphicText.h"

#include <cmath>
#include <limits>

namespace {

// NaN is unequal to everything and fails each ordered comparison, so a plain range check can let
// it through. The tests feed it in to pin down what is shown instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A pattern value and the zero-based button it must select.
struct PatternCase {
    float value;
    int button;
};

// Showing is the reverse of what a click writes: the value is divided by 0.05, rounded, and
// lowered by one, but not below 0. So 0.074 gives 1.48, rounds to 1 and selects button 0, while
// 0.076 gives 1.52, rounds to 2 and selects button 1.
TEST_F(EditorWindowTest, ThePatternValueSelectsItsButton) {
    const PatternCase cases[] = {{0.05f, 0}, {0.1f, 1}, {0.75f, 14}, {0.0f, 0}, {0.074f, 0}, {0.076f, 1}};
    auto* group = control<ZCtrlButtonGroup>("~PatternButtons", "ZCtrlButtonGroup");
    ASSERT_NE(group, nullptr);
    for (const PatternCase& c : cases) {
        effect->setParameter(toIndex(ParamId::ERPattern), c.value);
        EXPECT_EQ(group->value(), c.button) << c.value;
    }
    // Handed to the window directly, without passing through the effect. The last case left button
    // 1 selected, so reading 0 afterwards is a real change.
    window().updateParameter(toIndex(ParamId::ERPattern), kNaN);
    EXPECT_EQ(group->value(), 0) << "NaN reads 0";
    EXPECT_TRUE(takeLog().empty());
}

// The mode number is the value times 8; bit 1 is the tail composer and bit 2 the early one. The
// flags below say which controls that mode leaves visible.
struct ModeCase {
    float value;
    int tailComposer;
    int erComposer;
    bool reverse;  // the three reverse buttons
    bool envelope; // the envelope section button
    bool firstDir; // the direct-sound and first-reflection buttons
};

// The rows follow from the two bits. The reverse buttons need both composers off, the envelope
// button needs the tail composer off, and the direct and first-reflection buttons need the early
// composer off. Mode 2 (0.25) therefore shows the envelope button but neither of the other two
// kinds.
TEST_F(EditorWindowTest, RevModeShowsItsComposerStatesAndButtons) {
    const ModeCase cases[] = {
        {0.0f, 0, 0, true, true, true},
        {0.125f, 1, 0, false, false, true},
        {0.25f, 0, 1, false, true, false},
        {0.375f, 1, 1, false, false, false},
    };
    for (const ModeCase& c : cases) {
        effect->setParameter(toIndex(ParamId::RevMode), c.value);
        EXPECT_EQ(button("~BTTComposer")->value(), c.tailComposer) << c.value;
        EXPECT_EQ(button("~BTERComposer")->value(), c.erComposer) << c.value;
        for (const char* name : {"~BTRTReverse", "~BTERReverse", "~BTEnvReverse"})
            EXPECT_EQ(button(name)->isVisible(), c.reverse) << name << " " << c.value;
        EXPECT_EQ(button("~BTEnvelope")->isVisible(), c.envelope) << c.value;
        for (const char* name : {"~BTRTDir", "~BTERDir", "~BTRTFirst", "~BTERFirst"})
            EXPECT_EQ(button(name)->isVisible(), c.firstDir) << name << " " << c.value;
    }
    EXPECT_TRUE(takeLog().empty()) << "showing writes nothing";
}

// Attack and decay belong to one envelope, yet a pushed value must change only its own parameter.
// If showing one of them wrote the other, a host's automation of the first would overwrite the
// second.
TEST_F(EditorWindowTest, TheEnvelopeShowsWithoutWritingThePartner) {
    auto* envelope = control<OROEnvelope>("~ADSR", "OROEnvelope");
    ASSERT_NE(envelope, nullptr);
    effect->setParameter(toIndex(ParamId::DecayTime), 0.4f);
    // The attack is set after the decay, so the check below would notice a decay that was adjusted
    // to fit it.
    effect->setParameter(toIndex(ParamId::AttackTime), 0.6f);
    EXPECT_FLOAT_EQ(effect->getParameter(toIndex(ParamId::DecayTime)), 0.4f) << "the decay stays";
    EXPECT_FLOAT_EQ(envelope->attackTime(), 0.6f);
    EXPECT_FLOAT_EQ(envelope->decayTime(), 0.4f);
    effect->setParameter(toIndex(ParamId::DecayTime), 0.2f);
    EXPECT_FLOAT_EQ(effect->getParameter(toIndex(ParamId::AttackTime)), 0.6f) << "the attack stays";
    EXPECT_FLOAT_EQ(envelope->decayTime(), 0.2f);
    // The three pairs must have exactly the same type, since the loop deduces one element type for
    // the braced list. That works because the three getters share a signature.
    for (auto [id, read] : {std::pair{ParamId::AttackSlope, &OROEnvelope::attackSlope},
                            std::pair{ParamId::DecaySlope, &OROEnvelope::decaySlope},
                            std::pair{ParamId::Length, &OROEnvelope::length}}) {
        effect->setParameter(toIndex(id), 0.35f);
        // The inner parentheses are needed: a call binds tighter than the member pointer operator.
        EXPECT_FLOAT_EQ((envelope->*read)(), 0.35f) << toIndex(id);
    }
    EXPECT_TRUE(takeLog().empty());
}

// A switch reads as on from 0.5 upwards, so 0.6 and 1.4 both show 1. The tooltip setting has a
// second effect besides its button: it enables or disables the window's tooltip control.
TEST_F(EditorWindowTest, SwitchSettingsShowOnTheirButtons) {
    auto* tip = static_cast<ZCtrlToolTip*>(window().findChildOfClass("ZCtrlToolTip"));
    ASSERT_NE(tip, nullptr);
    for (float v : {1.0f, 0.0f, 1.4f, 0.6f}) {
        const int shown = v >= 0.5f ? 1 : 0;
        effect->setParameter(toIndex(ParamId::RestoreGlobalsInPreset), v);
        EXPECT_EQ(button("~BTRestore")->value(), shown) << v;
        effect->setParameter(toIndex(ParamId::ToolTipEnable), v);
        EXPECT_EQ(button("~BTTooltip")->value(), shown) << v;
        EXPECT_EQ(tip->enabled(), shown != 0) << v;
    }
}

// A pushed value and the text its combo must then show.
struct ChoiceCase {
    float value;
    const char* text;
};

// The values are pushed to the window alone, out of their natural order, so each step has to move
// the combo to another row.
TEST_F(EditorWindowTest, TheLatencyModeShowsItsRow) {
    const ChoiceCase cases[] = {{0.0f, "High (0)"}, {2.0f, "Low (8k)"}, {1.0f, "Med (2k)"}};
    for (const ChoiceCase& c : cases) {
        window().updateParameter(toIndex(ParamId::LatencyMode), c.value);
        EXPECT_EQ(shownText(combo("~CPUcharge")), c.text) << c.value;
    }
}

TEST_F(EditorWindowTest, AuxAssignmentsRoundHalfAwayFromZeroAndMinusOneShowsNone) {
    // 0 is the empty caption (the combo shows no text); -1 and every index outside the table
    // is "none".
    const ChoiceCase cases[] = {
        {5.0f, "Spread"}, {-1.0f, "none"}, {9.0f, "High Time"}, {4.5f, "Spread"}, {-0.4f, ""},
        {-1.5f, "none"},  {1e10f, "none"}, {kNaN, ""},          {35.0f, "none"},
    };
    for (const ChoiceCase& c : cases) {
        window().updateParameter(toIndex(ParamId::AuxCtrl1Assignment), c.value);
        EXPECT_EQ(shownText(combo("~AuxCtrl1")), c.text) << c.value;
        // The knob has no caption for "none", so it shows an empty text there just as it does for
        // index 0.
        EXPECT_EQ(window().knobCaption(OROWindow::kAux1Caption).caption,
                  std::string(c.text) == "none" ? "" : c.text)
            << c.value;
    }
    window().updateParameter(toIndex(ParamId::AuxCtrl2Assignment), 10.0f);
    EXPECT_EQ(shownText(combo("~AuxCtrl2")), "High Freq");
}

// The setting has four values: 0 to 2 are modes of their own, and 3 takes the mode the host has
// set. The result is kept per window, not in the static mode that the knobs share.
TEST_F(EditorWindowTest, KnobModeIsThisWindowsAndFromHostFollowsTheHost) {
    ASSERT_EQ(effect->dispatcher(vst::effSetEditKnobMode, 0, 1, nullptr, 0.0f), 1);
    const ChoiceCase cases[] = {
        {0.0f, "Circular"}, {2.0f, "Linear"}, {3.0f, "from host"}, {1.0f, "RelCircular"}};
    // Both ones have different origins: the third is the host's mode set above, the fourth is the
    // setting RelCircular itself.
    const int modes[] = {0, 2, 1, 1};
    for (int i = 0; i < 4; ++i) {
        effect->setParameter(toIndex(ParamId::KnobMode), cases[i].value);
        EXPECT_EQ(shownText(combo("~KnobMode")), cases[i].text);
        EXPECT_TRUE(window().hasKnobMouseMode());
        EXPECT_EQ(window().knobMouseMode(), modes[i]) << cases[i].text;
    }
    EXPECT_EQ(ZCtrlPoti::sMouseMode, 0) << "other windows keep theirs";

    effect->setParameter(toIndex(ParamId::KnobMode), 3.0f);
    // The setting is back at "from host" here, so the host's new mode has to reach the window
    // without another parameter change.
    ASSERT_EQ(effect->dispatcher(vst::effSetEditKnobMode, 0, 2, nullptr, 0.0f), 1);
    EXPECT_EQ(window().knobMouseMode(), 2) << "a new host mode is followed at once";

    // A linear drag: up by 10 pixels turns the knob by 0.05.
    effect->setParameter(toIndex(ParamId::KnobMode), 2.0f);
    effect->setParameter(0, 0.5f);
    ZCtrlPoti* gain = knob("~InGain");
    const ZPoint p = centreOf(gain);
    CPWidget& w = window();
    // The drag is a full mouse sequence: hover, press, move with the button held, release. Moving
    // up means a smaller y, and 10 pixels at 0.005 each take the value from 0.5 to 0.55.
    w.onMouseMove(mouse(0, p.x, p.y));
    w.onLButtonDown(mouse(kButtonLeft, p.x, p.y));
    w.onMouseMove(mouse(kButtonLeft, p.x, p.y - 10));
    w.onLButtonUp(mouse(0, p.x, p.y - 10));
    EXPECT_NEAR(effect->getParameter(0), 0.55f, 1e-5);
}

// The knob names are listed in the order of parameters 0 to 3, so the index serves as both.
TEST_F(EditorWindowTest, MainKnobsShowTheirParameterText) {
    const char* knobs[4] = {"~InGain", "~InWidth", "~OutWidth", "~DWGain"};
    for (int id = 0; id < 4; ++id) {
        effect->setParameter(id, 0.25f);
        auto* text =
            static_cast<ZGraphicText*>(knob(knobs[id])->graphics().findChild("#Text", "ZGraphicText"));
        ASSERT_NE(text, nullptr) << knobs[id];
        // The expected text comes from the parameter's own formatter, so the test checks that the
        // knob shows it and not how it is written.
        EXPECT_EQ(text->text(), getParamDisplay(id, 0.25f)) << knobs[id];
        // A width above zero shows that the text has been given room and is not just stored.
        EXPECT_GT(text->width(), 0);
    }
}

// A file parameter, the path pushed for it, and the text that must appear.
struct FileTextCase {
    ParamId id;
    const char* path;
    const char* shown;
};

// Only the part after the last slash is shown, so "/data/irs/Big Hall.wav" gives "Big Hall.wav"
// and a name without a slash stays whole. The last case pushes an empty path after the first file
// has shown a name, so the old text has to be cleared.
TEST_F(EditorWindowTest, ImportFileTextsShowTheFileName) {
    ZCtrlBase* page = window().findChild("~PageImport", "ZCtrlPage");
    ASSERT_NE(page, nullptr);
    ZCtrlBase* sample = page->findChildOfClass("OROSampleControl");
    ASSERT_NE(sample, nullptr);
    const FileTextCase cases[] = {
        {ParamId::ImportIRWaveFile1, "/data/irs/Big Hall.wav", "Big Hall.wav"},
        {ParamId::ImportIRWaveFile1, "plain.wav", "plain.wav"},
        {ParamId::ImportIRWaveFile2, "/x/y/second.aiff", "second.aiff"},
        {ParamId::ImportIRWaveFile3, "/third.wav", "third.wav"},
        {ParamId::ImportIRWaveFile1, "", ""},
    };
    for (const FileTextCase& c : cases) {
        window().updateParameterText(toIndex(c.id), c.path);
        // The first file's text is a graphic of the sample view itself. The second and third sit
        // in a button that has the same name as its text, so the holder changes with the file.
        ZCtrlBase* holder = sample;
        const char* name = "~FileText1";
        if (c.id != ParamId::ImportIRWaveFile1) {
            name = c.id == ParamId::ImportIRWaveFile2 ? "~FileText2" : "~FileText3";
            holder = page->findChild(name, "ZCtrlButton");
        }
        ASSERT_NE(holder, nullptr) << name;
        auto* text = static_cast<ZGraphicText*>(holder->graphics().findChild(name, "ZGraphicText"));
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(text->text(), c.shown) << c.path;
    }
    // Its text was updated above all the same; hiding the button does not stop the push.
    EXPECT_FALSE(button("~FileText3")->isVisible()) << "the third file is not offered";
}

TEST_F(EditorWindowTest, PresetTextsShowInTheirControls) {
    window().updateParameterText(toIndex(ParamId::RoomTypeString), "Church");
    EXPECT_EQ(shownText(combo("~PresetType")), "Church");
    window().updateParameterText(toIndex(ParamId::RoomSizeString), "Tiny");
    EXPECT_EQ(shownText(combo("~PresetSize")), "Tiny");
    window().updateParameterText(toIndex(ParamId::ApplicationString), "Drums");
    EXPECT_EQ(control<ZCtrlTextEdit>("~PresetApplication", "ZCtrlTextEdit")->text(), "Drums");
    // A null text counts as empty. It follows "Drums", so the field has to be cleared and not
    // merely left alone.
    window().updateParameterText(toIndex(ParamId::ApplicationString), nullptr);
    EXPECT_EQ(control<ZCtrlTextEdit>("~PresetApplication", "ZCtrlTextEdit")->text(), "");

    // A writable array, because the call takes a plain char pointer and a string literal cannot be
    // passed as one.
    char name[] = "Small Room";
    effect->setProgramName(name);
    // The name is checked only after an idle call, which gives the effect the chance to pass it on
    // to the window.
    effect->fxIdle();
    EXPECT_EQ(control<ZCtrlTextEdit>("~PresetName", "ZCtrlTextEdit")->text(), "Small Room");
    window().setPresetName(nullptr);
    EXPECT_EQ(control<ZCtrlTextEdit>("~PresetName", "ZCtrlTextEdit")->text(), "");
}

// setProcessingVisible reports whether it changed anything: false when the box is already in the
// wanted state, true after a switch.
TEST_F(EditorWindowTest, TheProcessingBoxShowsAndHides) {
    ZCtrlBase* box = window().findChild("~Process", "ZCtrlGroup");
    ASSERT_NE(box, nullptr);
    // The start state is read and not assumed, so the first two calls are "no change" and "change"
    // either way.
    const bool shown = box->isVisible();
    EXPECT_FALSE(window().setProcessingVisible(shown)) << "already so";
    EXPECT_TRUE(window().setProcessingVisible(!shown));
    EXPECT_EQ(box->isVisible(), !shown);
    window().showProcessing(false);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(window().setProcessingVisible(false));
}

// A linear level and the meter position from 0 to 1 that it must give.
struct MeterCase {
    float level;
    float position;
};

// The scale has two straight parts. The lower one rises by 1/300 per dB from -60 dB, so -45 dB
// gives 15 / 300 = 0.05. The upper one rises by 0.03 per dB up to 1 at 0 dB, so -6 dB gives 0.82.
// Both give 0.1 at -30 dB, which is about the level 0.0316. Zero, negative levels and NaN give 0,
// and levels above 1 stay at 1.
TEST(LevelToMeter, MapsDecibelsOntoTheMeter) {
    const MeterCase cases[] = {
        {0.0f, 0.0f},
        {0.001f, 0.0f},
        {-0.5f, 0.0f},
        {kNaN, 0.0f},
        {0.0316f, 0.1f},
        {std::pow(10.0f, -45.0f / 20.0f), 0.05f},
        {std::pow(10.0f, -6.0f / 20.0f), 0.82f},
        {1.0f, 1.0f},
        {4.0f, 1.0f},
    };
    for (const MeterCase& c : cases)
        EXPECT_NEAR(levelToMeter(c.level), c.position, 2e-4) << c.level;
    // Around -60 dB the lower range starts at 0.
    EXPECT_NEAR(levelToMeter(0.0011f), (20.0f * std::log10(0.0011f) + 60.0f) / 300.0f, 1e-6);
}

// The dirty list tells whether a repaint has run, because a repaint done at once leaves it empty.
TEST_F(EditorWindowTest, MetersShowTheLevelsAndRepaintOnlyOnAChange) {
    const char* meters[4] = {"~VUInputL", "~VUInputR", "~VUOutputL", "~VUOutputR"};
    const float levels[4] = {0.0316f, 1.0f, kNaN, kInf};
    const float shown[4] = {0.1f, 1.0f, 0.0f, 1.0f}; // the effect stores NaN as 0 and limits to 1
    // The four meter parameters follow one another from VUinL, in the order of the names above.
    for (int i = 0; i < 4; ++i)
        effect->setParameter(toIndex(ParamId::VUinL) + i, levels[i]);
    window().updateMeters();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(control<ZCtrlFader>(meters[i], "ZCtrlFader")->value(), shown[i], 2e-4) << meters[i];
    EXPECT_TRUE(window().dirtyRects().empty()) << "a change repaints at once";

    // A marker: the rectangle stays in the list as long as nothing repaints, so the second
    // updateMeters call must leave it there.
    const ZRect elsewhere(5, 5, 10, 10);
    window().addDirtyRect(elsewhere);
    window().updateMeters();
    EXPECT_FALSE(window().dirtyRects().empty()) << "no change, no repaint";
    // The left output meter was at 0 from the NaN above, so 0.5 is a change. The repaint it causes
    // takes the marker away too.
    effect->setParameter(toIndex(ParamId::VUoutL), 0.5f);
    window().updateMeters();
    EXPECT_TRUE(window().dirtyRects().empty());
}

// While these values are set the second editor has not been opened, so its controls can only get
// them when the window is built or opened.
TEST_F(EditorWindowTest, ValuesSetBeforeTheFirstOpenShowAtTheBuild) {
    std::unique_ptr<ReverbEffect> other = makeEffectWithEditor();
    other->setParameter(0, 0.7f);
    other->setParameter(toIndex(ParamId::RestoreGlobalsInPreset), 1.0f);
    other->setParameter(toIndex(ParamId::ERPattern), 0.3f);
    PluginEditor& otherEditor = *editorOf(*other);
    ASSERT_TRUE(otherEditor.open(reinterpret_cast<void*>(hostWindow.window())));
    OROWindow& w = otherEditor.editorWindow();
    EXPECT_FLOAT_EQ(static_cast<ZCtrlPoti*>(w.findChild("~InGain", "ZCtrlPoti"))->value(), 0.7f);
    EXPECT_EQ(static_cast<ZCtrlButton*>(w.findChild("~BTRestore", "ZCtrlButton"))->value(), 1);
    // 0.3 / 0.05 is the sixth pattern, which is button 5.
    EXPECT_EQ(static_cast<ZCtrlButtonGroup*>(w.findChild("~PatternButtons", "ZCtrlButtonGroup"))->value(), 5);
    otherEditor.close();
}

// Carries a set of settings and the editor's view from one instance to another through the saved
// chunk. The receiving editor is already open, so the restore has to update existing controls and
// not just the next build.
TEST_F(EditorWindowTest, AChunkRestoreShowsEverySettingAndTheViewState) {
    effect->setParameter(toIndex(ParamId::RestoreGlobalsInPreset), 1.0f);
    effect->setParameter(toIndex(ParamId::ToolTipEnable), 0.0f);
    effect->setParameter(toIndex(ParamId::AuxCtrl1Assignment), 5.0f);
    effect->setParameter(toIndex(ParamId::InputMono2All), 1.0f);
    effect->setParameter(toIndex(ParamId::KnobMode), 2.0f);
    // The view is made of the open page, the edit section and the two channels. Top page 3 is the
    // setup page, as the last checks show.
    EditorViewState view;
    view.topPage = 3;
    view.editSection = 2;
    view.modelChannel = 1;
    view.importChannel = 0;
    window().setViewState(view);
    void* data = nullptr;
    // The call hands out a pointer to data the effect keeps. The false asks for the whole bank and
    // not for a single preset, and setChunk below must be given the same.
    const vst::VstInt32 size = effect->getChunk(&data, false);
    ASSERT_GT(size, 0);
    // Copies the bytes at once, so the restore does not depend on the first effect's buffer.
    const std::vector<std::uint8_t> chunk(static_cast<std::uint8_t*>(data),
                                          static_cast<std::uint8_t*>(data) + size);

    // Another instance, its editor open with the defaults, takes the chunk.
    std::unique_ptr<ReverbEffect> other = makeEffectWithEditor();
    PluginEditor& otherEditor = *editorOf(*other);
    ASSERT_TRUE(otherEditor.open(reinterpret_cast<void*>(hostWindow.window())));
    OROWindow& w = otherEditor.editorWindow();
    // The cast only satisfies the parameter type, which takes a non-const pointer.
    ASSERT_EQ(other->setChunk(const_cast<std::uint8_t*>(chunk.data()), size, false), 1);
    // The idle call comes before the checks, so updates the effect leaves for idle time have
    // reached the window.
    other->fxIdle();
    EXPECT_EQ(static_cast<ZCtrlButton*>(w.findChild("~BTRestore", "ZCtrlButton"))->value(), 1);
    EXPECT_EQ(static_cast<ZCtrlButton*>(w.findChild("~BTTooltip", "ZCtrlButton"))->value(), 0);
    EXPECT_EQ(static_cast<ZCtrlButton*>(w.findChild("~BTMonoIn", "ZCtrlButton"))->value(), 1);
    EXPECT_EQ(shownText(static_cast<ZCtrlComboBox*>(w.findChild("~AuxCtrl1", "ZCtrlComboBox"))), "Spread");
    EXPECT_EQ(shownText(static_cast<ZCtrlComboBox*>(w.findChild("~KnobMode", "ZCtrlComboBox"))), "Linear");
    EXPECT_EQ(w.knobMouseMode(), 2);
    const EditorViewState restored = w.getViewState();
    EXPECT_EQ(restored.topPage, 3);
    EXPECT_EQ(restored.editSection, 2);
    EXPECT_EQ(restored.modelChannel, 1);
    EXPECT_TRUE(w.findChild("~PageSetup", "ZCtrlPage")->isVisible()) << "the restored page is shown";
    EXPECT_FALSE(w.findChild("PagePresets", "ZCtrlPage")->isVisible());
    otherEditor.close();
}

// Writes pictures of the pages for a person to look at; nothing here compares their contents.
TEST_F(EditorWindowTest, PagesRenderForALook) {
    // The module's images loaded as at its attach, before the window is built.
    editor().close();
    // The old effect goes before the images are loaded, so the new window is the one built with
    // them.
    effect.reset();
    loadGuiResources();
    effect = makeEffectWithEditor();
    ASSERT_TRUE(editor().open(reinterpret_cast<void*>(hostWindow.window())));
    writeImage("EditorWindowPresets");
    click("~BTPageSetup");
    writeImage("EditorWindowSetup");
    click("~BTPageImport");
    // Gives the import page a file name to show, so the picture includes the text.
    window().updateParameterText(toIndex(ParamId::ImportIRWaveFile1), "/irs/Big Hall.wav");
    writeImage("EditorWindowImport");
    // Mode 2 turns on the early composer alone, and pattern 0.3 selects button 5, so the last
    // picture shows a composer with a choice made.
    effect->setParameter(toIndex(ParamId::RevMode), 0.25f);
    effect->setParameter(toIndex(ParamId::ERPattern), 0.3f);
    click("~BTPageEdit");
    click("~BTEarlyRef");
    writeImage("EditorWindowEarlyComposer");
    // The order matters: the window closes and the effect is destroyed first, so nothing still
    // uses the images when they are released.
    editor().close();
    effect.reset();
    releaseGuiResources();
}

} // namespace
