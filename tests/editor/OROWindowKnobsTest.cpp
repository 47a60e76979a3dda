// The knob slots of the editor window: the caption table, the knob styles, the binding per page
// and reverb mode (which knob shows, which parameter it writes), the value fields and the aux
// assignments, on the real layout with a real effect.
#include "PagesWindowFixture.h"

#include "OROEQControl.h"
#include "OROParameterLink.h"
#include "ZCtrlComboBox.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

using Slots = std::array<int, 5>;
// The order must match the values of Shown, because shownGroup() returns an index into this array
// and the tests use that index to fetch the knob.
constexpr const char* kGroups[3] = {"~LevelPotis", "~LevelBiPotis", "~PanPotis"};
// L, B and P are the indexes of the level, bipolar and pan groups. None lies one past the last
// group and must not be used as an index.
enum Shown { L = 0, B = 1, P = 2, None = 3 };

// Each of the five slots has one knob in each group, at the same number, and binding a slot
// decides which of them is visible. The helpers look a slot up by that visibility, so the tests
// act on what a user would see. Slots are counted from 1 in these helpers but from 0 in
// boundParameter(), so boundParameter(3) belongs to slot 4.
class WindowKnobs : public PagesWindow {
protected:
    // Which group's knob of slot i (1-5) is visible; None when no knob is.
    int shownGroup(int i) {
        int shown = None;
        // The search goes on after a visible knob is found, as this is how a second visible one is
        // noticed. In that case the later group is returned.
        for (int g = 0; g < 3; ++g) {
            ZCtrlPoti* k = knob(kGroups[g], i);
            EXPECT_NE(k, nullptr) << kGroups[g] << " " << i;
            if (k != nullptr && k->isVisible()) {
                EXPECT_EQ(shown, None) << "two knobs of slot " << i;
                shown = g;
            }
        }
        return shown;
    }
    // Turns the visible knob of slot i by wheel steps, as the user does over it.
    void turn(int i, int steps) {
        ZCtrlPoti* k = nullptr;
        for (const char* g : kGroups)
            if (ZCtrlPoti* candidate = knob(g, i); candidate != nullptr && candidate->isVisible())
                k = candidate;
        // ASSERT macros return from the function they stand in, which is possible only in a
        // function without a result. This is why turn() gives nothing back.
        ASSERT_NE(k, nullptr) << "slot " << i;
        ZRect r = k->windowRect();
        CPMouseEvent e;
        e.x = (r.left + r.right) / 2;
        e.y = (r.top + r.bottom) / 2;
        CPWidget& os = window();
        // The move has to come before the wheel, because it makes the knob the hovered control.
        // The check after it shows that the point in the middle of the knob really hits it and is
        // not covered by another control.
        os.onMouseMove(e);
        ASSERT_EQ(window().hovered(), k);
        e.wheelSteps = steps;
        os.onMouseWheel(e);
    }
    std::string fieldText(int i) {
        ZCtrlTextEdit* f = valueField(i);
        EXPECT_NE(f, nullptr);
        return f != nullptr ? f->text() : std::string();
    }
    std::string display(int id) {
        // The buffer starts zeroed, so the result is an empty string if the effect writes nothing.
        char text[256] = {};
        effect->getParameterDisplay(id, text);
        return text;
    }
};

TEST(KnobCaption, ParameterForModeWalksDownToTheNextLowerMode) {
    struct Row {
        int parameter[4];
        int mode;
        int expected;
    };
    // The search starts at the given mode and goes down to the first entry that is not -1. {4, -1,
    // -1, -1} in mode 3 thus passes three empty entries and gives 4. It does not go up: {-1, 5,
    // -1, -1} has nothing for mode 0, though mode 1 has 5. Modes outside 0 to 3 give -1.
    const Row rows[] = {
        {{4, -1, -1, -1}, 0, 4},   {{4, -1, -1, -1}, 3, 4},   {{27, 60, 27, 60}, 1, 60},
        {{27, 60, 27, 60}, 2, 27}, {{26, 26, 8, 8}, 3, 8},    {{-1, 5, -1, -1}, 0, -1},
        {{-1, 5, -1, -1}, 2, 5},   {{-1, -1, -1, -1}, 3, -1}, {{4, -1, -1, -1}, -1, -1},
        {{4, -1, -1, -1}, 4, -1},
    };
    for (const Row& row : rows) {
        OROKnobCaption caption;
        std::copy(std::begin(row.parameter), std::end(row.parameter), caption.parameter);
        EXPECT_EQ(caption.parameterForMode(row.mode), row.expected)
            << row.parameter[0] << " mode " << row.mode;
    }
}

TEST(KnobCaption, ImageNamesDropTheCharactersFileNamesCannotHold) {
    // Slashes, backslashes, angle brackets, bars, quotes, colons and spaces are dropped, while
    // hyphens stay. An empty caption gives no image name at all, but a caption of one space is not
    // empty and leaves the bare prefix.
    const std::pair<const char*, const char*> rows[] = {
        {"Pre-Delay", "TParamPre-Delay"},
        {"ER/Tail Balance", "TParamERTailBalance"},
        {"ER/Tail-Cross", "TParamERTail-Cross"},
        {"Mid1 Q", "TParamMid1Q"},
        {"a\\b>c<d|e\"f:g h", "TParamabcdefgh"},
        {"", ""},
        {" ", "TParam"},
    };
    for (const auto& [caption, name] : rows) {
        OROKnobCaption entry;
        entry.caption = caption;
        EXPECT_EQ(entry.imageName(), name) << caption;
    }
}

TEST_F(WindowKnobs, TheCaptionTableAndTheKnobStyles) {
    // Entry 0 is the empty caption, used for slots that have no parameter.
    EXPECT_EQ(window().knobCaption(0).caption, "");
    EXPECT_EQ(window().knobCaption(1).caption, "Pre-Delay");
    EXPECT_EQ(window().knobCaption(32).caption, "ER/Tail-Cross");
    EXPECT_EQ(window().knobCaption(33).caption, "High Time") << "the default aux assignments";
    EXPECT_EQ(window().knobCaption(34).caption, "High Freq");
    int auxCount = 0;
    // The count stops before entries 33 and 34, since these are copies of other entries made by
    // the aux assignments and would be counted twice.
    for (int i = 0; i < 33; ++i)
        auxCount += window().knobCaption(i).auxSelectable ? 1 : 0;
    EXPECT_EQ(auxCount, 16);

    struct Row {
        int id;
        int style;
    };
    // The style chooses the knob group, and 43 is the one parameter in these rows that is shown
    // inverted. The id -1, for no parameter, has the style kNone; such a slot still gets a visible
    // level knob.
    const Row rows[] = {{0, kLevel},    {4, kLevel},     {5, kBipolar},        {6, kLevel},    {7, kNone},
                        {14, kBipolar}, {15, kBipolar},  {33, kLevel},         {34, kBipolar}, {35, kBipolar},
                        {39, kBipolar}, {41, kBipolar},  {43, kInvertedLevel}, {46, kBipolar}, {48, kBipolar},
                        {51, kBipolar}, {54, kBipolar},  {60, kLevel},         {61, kNone},    {93, kNone},
                        {103, kNone},   {104, kBipolar}, {105, kNone},         {112, kNone},   {113, kNone},
                        {-1, kNone}};
    for (const Row& row : rows)
        EXPECT_EQ(window().knobStyle(row.id), row.style) << row.id;
}

TEST_F(WindowKnobs, FindCaptionIndexTakesTheFirstExactCaption) {
    EXPECT_EQ(window().findCaptionIndex("Pre-Delay"), 1);
    EXPECT_EQ(window().findCaptionIndex("Main Time"), 3);
    // The caption exists twice, at 9 and as the aux copy at 33. Taking the first gives the
    // original entry, which does not change when the aux slot is assigned anew.
    EXPECT_EQ(window().findCaptionIndex("High Time"), 9) << "before its aux copy";
    // "none" is the text the aux boxes show for an empty slot. It is no caption, so the result is
    // -1, the value that clears an assignment.
    EXPECT_EQ(window().findCaptionIndex("none"), -1);
    EXPECT_EQ(window().findCaptionIndex("pre-delay"), -1);
    EXPECT_EQ(window().findCaptionIndex(""), 0);
}

TEST_F(WindowKnobs, BindingsPerPageAndRevMode) {
    struct Row {
        const char* what;
        int mode;
        Slots slots;
        Slots parameters;
        std::array<int, 5> shown;
    };
    // The slots are caption numbers, and the caption's entry for the mode gives the parameter.
    // Caption 3 in the third slot leads to parameter 33 in mode 0 but to 13 in modes 1 and 3. The
    // first three rows keep the same captions, so the parameters must change with the mode alone.
    const Row rows[] = {
        {"presets", 0, {1, 2, 3, 33, 34}, {4, 27, 33, 35, 37}, {L, L, L, B, L}},
        {"presets", 1, {1, 2, 3, 33, 34}, {4, 60, 13, 15, 17}, {L, L, L, B, L}},
        {"presets", 3, {1, 2, 3, 33, 34}, {4, 60, 13, 15, 17}, {L, L, L, B, L}},
        {"early", 0, {31, 1, 4, 5, 32}, {43, 4, 5, 26, 44}, {L, L, B, L, L}},
        {"early", 2, {0, 1, 4, 5, 0}, {-1, 4, 5, 8, -1}, {L, L, B, L, L}},
        {"tail", 0, {6, 7, 8, 9, 10}, {36, 34, 33, 35, 37}, {L, B, L, B, L}},
        {"tail", 1, {6, 7, 8, 9, 10}, {16, 14, 13, 15, 17}, {L, B, L, B, L}},
        {"envelope", 0, {11, 12, 13, 14, 15}, {39, 38, 42, 40, 41}, {B, L, L, L, B}},
        {"import", 0, {0, 0, 26, 0, 0}, {-1, -1, 104, -1, -1}, {L, L, B, L, L}},
        {"setup", 0, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, {L, L, L, L, L}},
        {"eq high shelf", 0, {0, 16, 20, 0, 0}, {-1, 45, 46, -1, -1}, {L, L, B, L, L}},
        {"eq mid 1", 0, {0, 17, 21, 24, 0}, {-1, 47, 48, 49, -1}, {L, L, B, L, L}},
        {"eq mid 2", 0, {0, 18, 22, 25, 0}, {-1, 50, 51, 52, -1}, {L, L, B, L, L}},
        {"eq low shelf", 0, {0, 19, 23, 0, 0}, {-1, 53, 54, -1, -1}, {L, L, B, L, L}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " in RevMode " + std::to_string(row.mode));
        // The mode is set before the slots, because the binding picks its parameters by the mode
        // that holds at that moment.
        setRevMode(row.mode);
        const Slots& s = row.slots;
        window().setKnobSlots(s[0], s[1], s[2], s[3], s[4]);
        EXPECT_EQ(bound(), row.parameters);
        for (int i = 1; i <= 5; ++i) {
            SCOPED_TRACE("slot " + std::to_string(i));
            const std::size_t at = static_cast<std::size_t>(i - 1);
            const int p = row.parameters[at];
            const int shown = shownGroup(i);
            // This has to stop the test on failure, as the value is used next as an index into
            // kGroups and None would read past its end.
            ASSERT_EQ(shown, row.shown[at]);
            ZCtrlPoti* k = knob(kGroups[shown], i);
            EXPECT_NE(window().parameterModel().findLink(p, k), nullptr) << "the visible knob is linked";
            // The hidden knobs of the slot must have no link to the same parameter, or a knob from
            // an earlier binding would stay attached to it.
            for (int g = 0; g < 3; ++g) {
                if (g != shown) {
                    EXPECT_EQ(window().parameterModel().findLink(p, knob(kGroups[g], i)), nullptr);
                }
            }
            const float value = p >= 0 ? effect->getParameter(p) : 0.0f;
            // Parameter 43 is shown inverted, so its knob stands at one minus the value. A slot
            // without a parameter stands at 0.
            EXPECT_FLOAT_EQ(k->value(), p == 43 ? 1.0f - value : value);
            EXPECT_NE(window().parameterModel().findLink(p, valueField(i)), nullptr);
            EXPECT_EQ(fieldText(i), p >= 0 ? display(p) : "");
            // Slots with caption 0 pass through the same checks: their text and image name must be
            // empty, so nothing of the previous binding stays visible.
            const OROKnobCaption& entry = window().knobCaption(s[at]);
            ASSERT_NE(caption(i), nullptr);
            EXPECT_EQ(caption(i)->text(), entry.caption);
            EXPECT_EQ(caption(i)->image(), entry.imageName());
        }
    }
    // Rebinding removes the old links: each knob and field has one link at most.
    EXPECT_LE(window().parameterModel().linkCount(-1), 5 + 5);
}

TEST_F(WindowKnobs, TheEQOverlayBindsTheSelectedBand) {
    auto* eq = dynamic_cast<OROEQControl*>(window().findChildOfClass("OROEQControl"));
    ASSERT_NE(eq, nullptr);
    // The null call comes first, while the slots still hold their starting values, so that a
    // change made by it would be seen.
    window().selectEQBand(nullptr);
    EXPECT_EQ(slots(), (Slots{1, 2, 3, 33, 34})) << "no control changes nothing";
    window().selectEQBand(eq);
    // The control starts with the high shelf selected, which gives the same slots as the high
    // shelf row of the binding test.
    EXPECT_EQ(slots(), (Slots{0, 16, 20, 0, 0}));
    EXPECT_EQ(shownGroup(3), B) << "HS Gain shows on its bipolar knob only";
}

TEST_F(WindowKnobs, TurningABoundKnobWritesItsParameterAsAnEdit) {
    setRevMode(0);
    window().setKnobSlots(1, 2, 3, 33, 34);
    const float before = effect->getParameter(4);
    // Binding may have left entries in the log. Clearing it here makes the first entry below the
    // first one caused by the turn.
    gEditorHost.log.clear();
    turn(1, 3);
    // One wheel step moves the value by 0.02, so three steps add 0.06. The sum is limited to 1,
    // the top of the parameter range.
    EXPECT_NEAR(effect->getParameter(4), std::min(1.0f, before + 0.06f), 1e-5f);
    EXPECT_NE(std::find(gEditorHost.log.begin(), gEditorHost.log.end(), "automate 4"), gEditorHost.log.end());
    // The host must hear that an edit begins before it gets the first value, so "begin" has to be
    // the very first entry.
    EXPECT_EQ(gEditorHost.log.front(), "begin 4");
    EXPECT_EQ(fieldText(1), display(4)) << "the value field follows";
}

TEST_F(WindowKnobs, TheDirectivityKnobIsTurnedTheOtherWay) {
    setRevMode(0);
    window().setKnobSlots(31, 1, 4, 5, 32);
    effect->setParameter(43, 0.75f);
    // The effect is written directly here, so the knobs are bound again to make the knob take the
    // new value: 1 - 0.75 = 0.25.
    window().bindKnobs();
    ZCtrlPoti* k = knob("~LevelPotis", 1);
    ASSERT_NE(k, nullptr);
    EXPECT_FLOAT_EQ(k->value(), 0.25f);
    turn(1, 5);
    // Five steps of 0.02 raise the knob from 0.25 to 0.35, and the parameter falls by the same
    // amount, from 0.75 to 0.65.
    EXPECT_NEAR(k->value(), 0.35f, 1e-5f);
    EXPECT_NEAR(effect->getParameter(43), 0.65f, 1e-5f) << "turning up lowers the parameter";
}

TEST_F(WindowKnobs, ASlotWithoutParameterShowsALevelKnobThatWritesNothing) {
    window().setKnobSlots(0, 0, 26, 0, 0);
    ZCtrlPoti* k = knob("~LevelPotis", 1);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->isVisible());
    EXPECT_FLOAT_EQ(k->value(), 0.0f);
    // A slot without a parameter is linked too, under the id -1. The knob is thus handled like the
    // others, and writing is what must not happen.
    EXPECT_NE(window().parameterModel().findLink(-1, k), nullptr);
    EXPECT_EQ(caption(1)->text(), "");
    EXPECT_EQ(caption(1)->image(), "");
    EXPECT_EQ(fieldText(1), "");
    std::vector<float> values;
    // The values of all parameters are kept so that a write to a wrong one is found as well. They
    // are compared exactly, since an untouched value has no rounding.
    for (int id = 0; id <= kLastParamId; ++id)
        values.push_back(effect->getParameter(id));
    gEditorHost.log.clear();
    turn(1, 4);
    EXPECT_TRUE(gEditorHost.log.empty());
    for (int id = 0; id <= kLastParamId; ++id)
        EXPECT_EQ(effect->getParameter(id), values[static_cast<std::size_t>(id)]) << id;
}

TEST_F(WindowKnobs, TypingIntoAValueFieldSetsItsParameter) {
    setRevMode(0);
    window().setKnobSlots(1, 2, 3, 33, 34);
    ZCtrlTextEdit* field = valueField(1);
    ASSERT_NE(field, nullptr);
    field->setText("100");
    // The signal passes the address of a ZCtrlBase pointer to its sender. The field is held as a
    // pointer to the derived class, so a separate variable of the base pointer type is needed.
    ZCtrlBase* argument = field;
    field->textEntered.emit(&argument);
    // After the entry the field shows the effect's own text for the value, which need not be the
    // characters that were typed.
    EXPECT_EQ(fieldText(1), display(4));
    EXPECT_FLOAT_EQ(knob("~LevelPotis", 1)->value(), effect->getParameter(4));
}

TEST_F(WindowKnobs, AuxAssignmentsFillTheAuxSlotsAndAreNotReboundWhenUnchanged) {
    window().setKnobSlots(1, 2, 3, 33, 34);
    setRevMode(0);
    // The mode was set after the slots, so the knobs are bound once more to be sure that they use
    // the parameters of mode 0.
    window().bindKnobs();
    // The local variable hides the fixture's method of the same name, so the call needs "this".
    ZCtrlComboBox* combo = this->combo("~AuxCtrl1");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(shownText(combo), "High Time");
    EXPECT_EQ(window().boundParameter(3), 35);

    // The link's address is kept as a mark: a new binding would replace the link, while an
    // assignment that changes nothing must leave this one in place.
    OROParameterLink* link = window().parameterModel().findLink(35, knob("~LevelBiPotis", 4));
    ASSERT_NE(link, nullptr);
    window().setAuxAssignment(9, OROWindow::kAux1Caption, "~AuxCtrl1");
    EXPECT_EQ(window().parameterModel().findLink(35, knob("~LevelBiPotis", 4)), link) << "not rebound";

    // Caption 20 belongs to parameter 46. The slot follows at once, with no call to bindKnobs()
    // here.
    window().setAuxAssignment(20, OROWindow::kAux1Caption, "~AuxCtrl1");
    EXPECT_EQ(shownText(combo), "HS Gain");
    EXPECT_EQ(window().knobCaption(OROWindow::kAux1Caption).caption, "HS Gain");
    EXPECT_EQ(window().boundParameter(3), 46);
    EXPECT_EQ(shownGroup(4), B);

    // A negative index clears the slot. The caption entry is emptied as a whole, including its
    // auxSelectable flag, and the binding goes to -1.
    window().setAuxAssignment(-1, OROWindow::kAux1Caption, "~AuxCtrl1");
    EXPECT_EQ(shownText(combo), "none");
    EXPECT_EQ(window().knobCaption(OROWindow::kAux1Caption).caption, "");
    EXPECT_FALSE(window().knobCaption(OROWindow::kAux1Caption).auxSelectable);
    EXPECT_EQ(window().boundParameter(3), -1);
    EXPECT_EQ(caption(4)->text(), "");

    // An empty slot shows its level knob, so the link is now looked for in that group and under
    // -1, no longer on the bipolar knob.
    link = window().parameterModel().findLink(-1, knob("~LevelPotis", 4));
    ASSERT_NE(link, nullptr);
    // An index that names no caption counts as empty, just like -1. The slot is empty already, so
    // the link must survive this call too.
    window().setAuxAssignment(99, OROWindow::kAux1Caption, "~AuxCtrl1");
    EXPECT_EQ(window().parameterModel().findLink(-1, knob("~LevelPotis", 4)), link) << "already empty";

    window().setAuxAssignment(10, OROWindow::kAux2Caption, "~AuxCtrl2");
    EXPECT_EQ(window().boundParameter(4), 37);
}

TEST_F(WindowKnobs, ALayoutWithoutTheKnobGroupsGetsNoKnobLinks) {
    TempDir folder;
    const std::string path = folder.file("KnobsOnly.xml");
    // The stream is a temporary and closes at the end of this statement, so the whole text is on
    // disk before the window loads it. The knob group stands directly under the window here,
    // outside the group in which the knobs are looked for.
    std::ofstream(path) << R"(<?xml version="1.0" encoding="US-ASCII"?>
<OROWindow>
  <Size width="200" height="60"/>
  <ZCtrlButtonGroup Name="~BTSParameterDisplay">
    <Size width="200" height="30"/>
    <ZCtrlButton Name="~BTP1">
      <Size width="40" height="30"/>
      <ZGraphicText Name="~Caption"/>
      <ZCtrlTextEdit><Size width="40" height="14"/><ZGraphicText Name="Text"/></ZCtrlTextEdit>
    </ZCtrlButton>
  </ZCtrlButtonGroup>
  <ZCtrlGroup Name="~LevelPotis">
    <Size width="200" height="30"/>
    <ZCtrlPoti Name="~P1"><Size width="30" height="30"/></ZCtrlPoti>
  </ZCtrlGroup>
</OROWindow>
)";
    OROWindow bare(effect.get());
    // The tables are filled before the layout is loaded, because loading binds the slots right
    // away: the checks below find parameter 4 bound without a further call.
    bare.fillKnobTables();
    ASSERT_TRUE(bare.loadLayoutFile(path));
    EXPECT_EQ(bare.boundParameter(0), 4) << "the presets page's first slot";
    EXPECT_EQ(bare.parameterModel().linkCount(4), 1) << "only the value field of the first caption button";
    auto* field = dynamic_cast<ZCtrlTextEdit*>(bare.findChildOfClass("ZCtrlTextEdit"));
    ASSERT_NE(field, nullptr);
    EXPECT_NE(bare.parameterModel().findLink(4, field), nullptr);
    EXPECT_EQ(field->text(), display(4));
    // The knob is there and has a name used for slots, so the missing link is due to its place in
    // the layout and not to a failed search.
    ZCtrlBase* loose = bare.findChild("~P1", "ZCtrlPoti");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(bare.parameterModel().findLink(4, loose), nullptr)
        << "a knob outside ~ParameterPotis stays unbound";
}

TEST_F(WindowKnobs, ChangingTheRevModeAndRebindingSwapsTheTailParameters) {
    window().setKnobSlots(1, 2, 3, 33, 34);
    setRevMode(2);
    window().bindKnobs();
    // Mode 2 uses the same parameters for these slots as mode 0, while mode 3 uses those of mode
    // 1. Going from 2 to 3 therefore exchanges four of the five, and just the first slot keeps its
    // parameter 4.
    EXPECT_EQ(bound(), (Slots{4, 27, 33, 35, 37}));
    setRevMode(3);
    window().bindKnobs();
    EXPECT_EQ(bound(), (Slots{4, 60, 13, 15, 17}));
    writeImage("Knobs-presets-mode3");
}

} // namespace
