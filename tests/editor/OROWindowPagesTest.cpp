// The editor window's build, pages, edit sections, composer views, about page and view state,
// on the real layout with a real effect.
#include "PagesWindowFixture.h"

#include "OROEQControl.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlList.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Slots = std::array<int, 5>;
constexpr int kPlayImportIR = toIndex(ParamId::PlayImportIR);

// Adds to the shared window fixture what these tests read again and again: the PlayImportIR
// parameter straight from the effect, and the texts of a combo box. PlayImportIR is read from the
// effect rather than the window, so a page click is checked by what reached the parameter.
class WindowPages : public PagesWindow {
protected:
    float playImportIR() { return effect->getParameter(kPlayImportIR); }
    // Collects the first text of each row in list order. A missing combo or list gives an empty
    // vector, so the caller's comparison fails with a message instead of crashing on a null
    // pointer.
    std::vector<std::string> comboRows(const char* name) {
        std::vector<std::string> rows;
        ZCtrlComboBox* combo = this->combo(name);
        if (combo == nullptr || combo->list() == nullptr)
            return rows;
        for (int i = 0; i < combo->list()->model().rowCount(); ++i)
            rows.push_back(combo->list()->model().rowAt(i)->firstText());
        return rows;
    }
};

// Nothing is clicked here: the expectations describe the window as the fixture opened it. Page
// numbers count from 0 while edit sections count from 1, so section kEditEarly goes with sub-page
// 0.
TEST_F(WindowPages, TheFirstBuildShowsThePresetsPageAndTheEarlySection) {
    EXPECT_EQ(mainPages()->page(), 0);
    EXPECT_EQ(window().topPage(), 0);
    EXPECT_EQ(window().editSection(), kEditEarly);
    EXPECT_EQ(editPages()->page(), 0);
    EXPECT_EQ(slots(), (Slots{1, 2, 3, 33, 34}));
    EXPECT_TRUE(visible("PagePresets", "ZCtrlPage"));
    EXPECT_FALSE(visible("~PageEditEQ", "ZCtrlPage"));
    EXPECT_FALSE(visible("~PageAbout", "ZCtrlPage"));
}

TEST_F(WindowPages, WithPlayImportIROnTheFirstOpenShowsTheImportPage) {
    // PlayImportIR has to be on before the window is built, and the fixture's own window is
    // already open, so a second effect with its own editor is opened on the same host window.
    std::unique_ptr<ReverbEffect> other = makeEffectWithEditor();
    other->setParameter(kPlayImportIR, 1.0f);
    PluginEditor& otherEditor = *editorOf(*other);
    ASSERT_TRUE(otherEditor.open(reinterpret_cast<void*>(hostWindow.window())));
    OROWindow& w = otherEditor.editorWindow();
    EXPECT_EQ(dynamic_cast<ZCtrlPageGroup*>(w.childOfClass("ZCtrlPageGroup"))->page(), 2);
    // Opening on the import page makes 2 the top page, whereas a click on the import button leaves
    // the top page as it was.
    EXPECT_EQ(w.topPage(), 2);
    EXPECT_TRUE(w.findPage("~PageImport")->isVisible());
    EXPECT_EQ(w.knobSlot(2), 26);
    EXPECT_FLOAT_EQ(other->getParameter(kPlayImportIR), 1.0f);
    otherEditor.close();
}

TEST_F(WindowPages, PageButtonsShowTheirPageSetTopPagePlayImportIRAndTheSlots) {
    // The edit page's slots depend on RevMode: the expected {31, 1, 4, 5, 32} holds in mode 0 and
    // loses its outer slots in other modes.
    setRevMode(0);
    struct Row {
        const char* button;
        const char* page;
        int index;
        int topPage; // -1: as before
        float playImportIR;
        Slots slots;
    };
    const Row rows[] = {
        {"~BTPagePresets", "PagePresets", 0, 0, 0.0f, {1, 2, 3, 33, 34}},
        {"~BTPageEdit", "~PageEdit", 1, 1, 0.0f, {31, 1, 4, 5, 32}},
        {"~BTPageImport", "~PageImport", 2, -1, 1.0f, {0, 0, 26, 0, 0}},
        {"~BTPageSetup", "~PageSetup", 3, 3, 0.0f, {0, 0, 0, 0, 0}},
    };
    // Runs the 16 ordered pairs of buttons, a button followed by itself included, so a page is
    // also checked when it is already showing and PlayImportIR is seen to return to 0 whichever
    // page follows the import page.
    for (const Row& from : rows) {
        for (const Row& to : rows) {
            click(from.button);
            // Read after the first click and before the second, as the import row expects this
            // value to survive. For presets to import it is 0 and stays 0 although the page group
            // moves to page 2.
            const int before = window().topPage();
            click(to.button);
            SCOPED_TRACE(std::string(from.button) + " -> " + to.button);
            EXPECT_EQ(mainPages()->page(), to.index);
            EXPECT_TRUE(visible(to.page, "ZCtrlPage"));
            EXPECT_EQ(window().topPage(), to.topPage < 0 ? before : to.topPage);
            EXPECT_FLOAT_EQ(playImportIR(), to.playImportIR);
            EXPECT_EQ(slots(), to.slots);
        }
    }
}

// The sub-page is the section less one, and the slots come from section and mode together. In the
// early section slot 31 appears in modes 0 and 1 and slot 32 in mode 0, while the tail section
// gives the same five slots in modes 0 and 3.
TEST_F(WindowPages, EditSectionsSetTheSubPageAndTheSlotsForEachRevMode) {
    click("~BTPageEdit");
    struct Row {
        const char* button;
        int section;
        int mode;
        int subPage;
        Slots slots;
    };
    const Row rows[] = {
        {"~BTEarlyRef", 1, 0, 0, {31, 1, 4, 5, 32}},    {"~BTEarlyRef", 1, 1, 0, {31, 1, 4, 5, 0}},
        {"~BTEarlyRef", 1, 2, 0, {0, 1, 4, 5, 0}},      {"~BTEarlyRef", 1, 3, 0, {0, 1, 4, 5, 0}},
        {"~BTTail", 2, 0, 1, {6, 7, 8, 9, 10}},         {"~BTTail", 2, 3, 1, {6, 7, 8, 9, 10}},
        {"~BTEnvelope", 3, 0, 2, {11, 12, 13, 14, 15}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.button) + " in RevMode " + std::to_string(row.mode));
        // The mode is set before the click, so that the slots the click lays out are those of the
        // new mode.
        setRevMode(row.mode);
        click(row.button);
        EXPECT_EQ(window().editSection(), row.section);
        EXPECT_EQ(editPages()->page(), row.subPage);
        EXPECT_TRUE(visible("~PageEdit", "ZCtrlPage"));
        EXPECT_FALSE(visible("~PageEditEQ", "ZCtrlPage"));
        EXPECT_EQ(slots(), row.slots);
    }
}

TEST_F(WindowPages, TheEQOverlayReplacesTheEditPageAndItsBackButtonReturnsToTheSection) {
    click("~BTPageEdit");
    click("~BTTail");
    click("~BTPageEQ");
    // The section value holds two things: the section in the low byte and the overlay above it.
    // 0x402 is the EQ overlay 0x400 over section 2, the tail, which is how the back button knows
    // where to return.
    EXPECT_EQ(window().editSection(), 0x402);
    EXPECT_FALSE(visible("~PageEdit", "ZCtrlPage"));
    EXPECT_TRUE(visible("~PageEditEQ", "ZCtrlPage"));
    auto* eq = dynamic_cast<OROEQControl*>(window().findChildOfClass("OROEQControl"));
    ASSERT_NE(eq, nullptr);
    // The slots expected next belong to band 0, so another selected band would make that
    // comparison meaningless; the test stops here in that case.
    ASSERT_EQ(eq->band(), 0);
    EXPECT_EQ(slots(), (Slots{0, 16, 20, 0, 0})) << "the high shelf's frequency and gain";
    writeImage("Pages-edit-eq");

    click("~BTEQBack");
    EXPECT_EQ(window().editSection(), kEditTail);
    EXPECT_TRUE(visible("~PageEdit", "ZCtrlPage"));
    EXPECT_FALSE(visible("~PageEditEQ", "ZCtrlPage"));
    EXPECT_EQ(slots(), (Slots{6, 7, 8, 9, 10}));
}

TEST_F(WindowPages, ARestoredEQOverlayOpensOnTheEQPageWithTheBandsSlots) {
    // The members are top page, edit section, model channel and import channel. This state asks
    // for the edit page with the EQ overlay over the tail section.
    window().setViewState(EditorViewState{1, 0x402, 0, 0});
    window().applyViewState();
    EXPECT_EQ(mainPages()->page(), 1);
    // The sub-page beneath the overlay is set as well, to 1 for the tail, so that leaving the
    // overlay finds the right section already in place.
    EXPECT_EQ(editPages()->page(), 1);
    EXPECT_FALSE(visible("~PageEdit", "ZCtrlPage"));
    EXPECT_TRUE(visible("~PageEditEQ", "ZCtrlPage"));
    EXPECT_EQ(slots(), (Slots{0, 16, 20, 0, 0}));
    click("~BTEQBack");
    EXPECT_EQ(window().editSection(), kEditTail);
    EXPECT_EQ(slots(), (Slots{6, 7, 8, 9, 10}));
}

// RevMode is read as two independent bits: 2 swaps the early page's sample view for the composer,
// 1 swaps the tail page's for the render group. Mode 2, for example, shows the early composer
// beside an ordinary tail page, and mode 3 shows both replacements.
TEST_F(WindowPages, TheComposerViewsFollowTheRevModeBits) {
    click("~BTPageEdit");
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE("RevMode " + std::to_string(mode));
        setRevMode(mode);
        // Applies the section again after the parameter change, so the visibilities below are
        // those of the new mode without a click on a section button.
        window().applyEditSection();
        const bool early = (mode & 2) != 0;
        const bool tail = (mode & 1) != 0;
        // The two pages are fetched first and searched separately, because each has an
        // OROSampleControl and a search by class from the window could not tell them apart.
        ZCtrlBase* earlyPage = window().findPage("~PageEditEarly");
        ZCtrlBase* tailPage = window().findPage("~PageEditTail");
        ASSERT_NE(earlyPage, nullptr);
        ASSERT_NE(tailPage, nullptr);
        EXPECT_EQ(earlyPage->findChild("~ComposerGroup", "ZCtrlGroup")->isVisible(), early);
        EXPECT_EQ(earlyPage->findChildOfClass("OROSampleControl")->isVisible(), !early);
        EXPECT_EQ(earlyPage->findChild("~ERPresetList", "OROPresetBrowser")->isVisible(), !early);
        EXPECT_EQ(tailPage->findChild("~TailRenderGroup", "ZCtrlGroup")->isVisible(), tail);
        EXPECT_EQ(tailPage->findChildOfClass("OROSampleControl")->isVisible(), !tail);
        EXPECT_EQ(tailPage->findChild("~IRTailPresetList", "OROPresetBrowser")->isVisible(), !tail);
        EXPECT_EQ(tailPage->findChild("~RenderTailPresetList", "OROPresetBrowser")->isVisible(), tail);
    }
    // Mode 2 is set again for the picture, since the loop ends in mode 3.
    setRevMode(2);
    window().applyEditSection();
    writeImage("Pages-edit-early-composer");
}

// The composer button flips the early bit of RevMode, from 0 to 2 and back to 0. The outer slots
// 31 and 32 go away with the preset list and return with it.
TEST_F(WindowPages, TheEarlyComposerButtonShowsThePatternsAndTheirSlots) {
    setRevMode(0);
    click("~BTPageEdit");
    click("~BTEarlyRef");
    ASSERT_EQ(slots(), (Slots{31, 1, 4, 5, 32}));
    click("~BTERComposer");
    EXPECT_EQ(window().revMode(), 2);
    EXPECT_TRUE(visible("~ComposerGroup", "ZCtrlGroup"));
    EXPECT_FALSE(visible("~ERPresetList", "OROPresetBrowser"));
    EXPECT_EQ(slots(), (Slots{0, 1, 4, 5, 0}));
    // An empty slot 0 is bound to no parameter and reads -1; slots 1, 4 and 5 are bound to
    // parameters 4, 5 and 8.
    EXPECT_EQ(bound(), (Slots{-1, 4, 5, 8, -1})) << "the spread of the early reflections";
    click("~BTERComposer");
    EXPECT_EQ(window().revMode(), 0);
    EXPECT_FALSE(visible("~ComposerGroup", "ZCtrlGroup"));
    EXPECT_EQ(slots(), (Slots{31, 1, 4, 5, 32}));
}

TEST_F(WindowPages, TheAboutButtonTogglesAndTheCloseButtonReturns) {
    // Starts from the setup page so that the page to return to is 3, which a window falling back
    // to the presets page 0 could not match by accident.
    click("~BTPageSetup");
    click("~BTAbout");
    EXPECT_EQ(mainPages()->page(), 4);
    EXPECT_TRUE(visible("~PageAbout", "ZCtrlPage"));
    EXPECT_EQ(window().aboutReturnPage(), 3);
    EXPECT_EQ(window().topPage(), 3) << "the about page is not a top page";
    writeImage("Pages-about");
    click("~BTAbout");
    EXPECT_EQ(mainPages()->page(), 3);
    EXPECT_FALSE(visible("~PageAbout", "ZCtrlPage"));

    // Opened a second time to leave by the close button, which has to reach the same page as the
    // toggle did.
    click("~BTAbout");
    click("~BTCloseAbout");
    EXPECT_EQ(mainPages()->page(), 3);
    EXPECT_EQ(window().topPage(), 3);
}

TEST_F(WindowPages, LeavingTheAboutPageForTheEditPageKeepsTheEQOverlay) {
    click("~BTPageEdit");
    click("~BTPageEQ");
    click("~BTAbout");
    // The overlay is hidden while the about page shows, although the edit section still carries
    // it; the checks after the second click show that it comes back instead of the plain edit
    // page.
    EXPECT_FALSE(visible("~PageEditEQ", "ZCtrlPage"));
    click("~BTAbout");
    EXPECT_EQ(mainPages()->page(), 1);
    EXPECT_FALSE(visible("~PageEdit", "ZCtrlPage"));
    EXPECT_TRUE(visible("~PageEditEQ", "ZCtrlPage"));
}

TEST_F(WindowPages, FinishLoadFillsTheCombosTheVersionAndThePatternButtons) {
    const std::vector<std::string> aux = {
        "none",      "ER/Tail Balance", "Spread",    "Low Freq",  "Low Time", "High Time",
        "High Freq", "HS Freq",         "Mid1 Freq", "Mid2 Freq", "LS Freq",  "HS Gain",
        "Mid1 Gain", "Mid2 Gain",       "LS Gain",   "Mid1 Q",    "Mid2 Q"};
    EXPECT_EQ(comboRows("~AuxCtrl1"), aux);
    EXPECT_EQ(comboRows("~AuxCtrl2"), aux);
    EXPECT_EQ(comboRows("~PresetSize"),
              (std::vector<std::string>{"Tiny", "Small", "Medium", "Large", "Huge"}));
    EXPECT_EQ(comboRows("~CPUcharge"), (std::vector<std::string>{"High (0)", "Med (2k)", "Low (8k)"}));
    EXPECT_EQ(comboRows("~KnobMode"),
              (std::vector<std::string>{"Circular", "RelCircular", "Linear", "from host"}));
    // The list of types is long, so its length, both ends and two rows in between stand for the
    // whole; an inserted, dropped or shifted row upsets the count or one of the indices.
    const std::vector<std::string> types = comboRows("~PresetType");
    ASSERT_EQ(types.size(), 41u);
    EXPECT_EQ(types.front(), "Ambience");
    EXPECT_EQ(types[14], "Concert Hall");
    EXPECT_EQ(types[30], "Scoring Stage");
    EXPECT_EQ(types.back(), "User2");

    ZCtrlBase* about = window().findChild("~AboutTextGroup", "ZCtrlGroup");
    ASSERT_NE(about, nullptr);
    // The version is a graphic of the group and not a child control, so it is looked up through
    // graphics().
    auto* version = dynamic_cast<ZGraphicText*>(about->graphics().findChild("~Version", "ZGraphicText"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "1.0.0");
    EXPECT_GT(version->width(), 0);

    ZCtrlBase* composer = window().findChild("~ComposerGroup", "ZCtrlGroup");
    ASSERT_NE(composer, nullptr);
    // The buttons are named by the numbers 0 to 14 and each shows the pattern name one further on:
    // button 0 shows kERPatternNames[1], button 14 shows kERPatternNames[15]. Entry 0 of the table
    // has no button.
    for (int i = 0; i < 15; ++i) {
        ZCtrlBase* b = composer->findChild(std::to_string(i), "ZCtrlButton");
        ASSERT_NE(b, nullptr) << i;
        auto* text = dynamic_cast<ZGraphicText*>(b->graphics().findChildOfClass("ZGraphicText"));
        ASSERT_NE(text, nullptr) << i;
        EXPECT_EQ(text->text(), kERPatternNames[i + 1]) << i;
    }
}

// A mode covers a step of 0.125 and the value is rounded to the nearest one: 0.06 is 0.48 steps
// and gives mode 0, 0.07 is 0.56 steps and gives mode 1. Results above 3 are held at 3, and
// negative values give 0.
TEST_F(WindowPages, RevModeIsClampedToItsFourModes) {
    struct Row {
        float value;
        int mode;
    };
    // The effect keeps host values in 0..1 (NaN as 0), so 0.5 and above read mode 4 and more.
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {{0.0f, 0},   {0.06f, 0},   {0.07f, 1}, {0.125f, 1},       {0.25f, 2},
                        {0.375f, 3}, {0.4375f, 3}, {0.5f, 3},  {1.0f, 3},         {-0.5f, 0},
                        {8.0f, 3},   {inf, 3},     {-inf, 0},  {std::nanf(""), 0}};
    for (const Row& row : rows) {
        effect->setParameter(toIndex(ParamId::RevMode), row.value);
        EXPECT_EQ(window().revMode(), row.mode) << row.value;
    }
}

struct ViewRow {
    EditorViewState in;
    EditorViewState out;
};

// The rule is static and needs no window. A top page outside 0 to 3, a low byte outside sections 1
// to 3, or an overlay other than none or 0x400 resets page and section together to 0 and 1.
// Channels are judged on their own: {0, 2, -1, 4} keeps page 0 and section 2 and zeroes both
// channels.
TEST(WindowViewState, StatesThatHideEveryWayBackFallBackToTheDefaults) {
    const ViewRow rows[] = {
        {{0, 1, 0, 0}, {0, 1, 0, 0}},         {{3, 3, 1, 1}, {3, 3, 1, 1}},
        {{1, 0x402, 2, 3}, {1, 0x402, 2, 3}}, {{2, 0x401, 0, 0}, {2, 0x401, 0, 0}},
        {{1, 0, 0, 0}, {0, 1, 0, 0}},         {{1, 4, 0, 0}, {0, 1, 0, 0}},
        {{1, 0x102, 0, 0}, {0, 1, 0, 0}},     {{1, 0x202, 0, 0}, {0, 1, 0, 0}},
        {{1, 0x302, 0, 0}, {0, 1, 0, 0}},     {{1, 0x502, 0, 0}, {0, 1, 0, 0}},
        {{1, 0x400, 0, 0}, {0, 1, 0, 0}},     {{4, 2, 0, 0}, {0, 1, 0, 0}},
        {{-1, 2, 0, 0}, {0, 1, 0, 0}},        {{0, 2, -1, 4}, {0, 2, 0, 0}},
        {{3, 1, 1000000, -7}, {3, 1, 0, 0}},  {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX}, {0, 1, 0, 0}},
    };
    for (const ViewRow& row : rows) {
        const EditorViewState out = OROWindow::sanitizedViewState(row.in);
        SCOPED_TRACE("in " + std::to_string(row.in.topPage) + " " + std::to_string(row.in.editSection) + " " +
                     std::to_string(row.in.modelChannel) + " " + std::to_string(row.in.importChannel));
        EXPECT_EQ(out.topPage, row.out.topPage);
        EXPECT_EQ(out.editSection, row.out.editSection);
        EXPECT_EQ(out.modelChannel, row.out.modelChannel);
        EXPECT_EQ(out.importChannel, row.out.importChannel);
    }
}

TEST_F(WindowPages, AnUnreachableRestoredStateShowsThePresetsPage) {
    // Leaves the presets page first; otherwise the fallback to page 0 would look the same as a
    // restore that did nothing.
    click("~BTPageSetup");
    // Section 0x302 names an overlay that is not the EQ page, and both channels are out of range,
    // so page, section and channels are expected to fall back in one go.
    window().setViewState(EditorViewState{2, 0x302, 9, 9});
    window().applyViewState();
    EXPECT_EQ(window().topPage(), 0);
    EXPECT_EQ(window().editSection(), kEditEarly);
    EXPECT_EQ(window().modelChannel(), 0);
    EXPECT_EQ(window().importChannel(), 0);
    EXPECT_EQ(mainPages()->page(), 0);
    EXPECT_EQ(slots(), (Slots{1, 2, 3, 33, 34}));
    click("~BTPageEdit");
    EXPECT_TRUE(visible("~PageEdit", "ZCtrlPage")) << "the edit page is reachable again";
}

TEST_F(WindowPages, ARestoredViewStateIsShownByTheNextApply) {
    // Setting the state and showing it are two steps; the checks follow applyViewState, which
    // moves the pages and slots.
    window().setViewState(EditorViewState{1, kEditEnvelope, 0, 0});
    window().applyViewState();
    EXPECT_EQ(mainPages()->page(), 1);
    EXPECT_EQ(editPages()->page(), 2);
    EXPECT_TRUE(visible("~PageEditEnvelope", "ZCtrlPage"));
    EXPECT_EQ(slots(), (Slots{11, 12, 13, 14, 15}));
    writeImage("Pages-edit-envelope");
}

TEST_F(WindowPages, AChunkRestoreShowsItsViewStateOrTheDefaultsWhenItCannotBeShown) {
    click("~BTPageEdit");
    click("~BTPageEQ");
    ASSERT_EQ(window().editSection(), 0x401);
    void* data = nullptr;
    const vst::VstInt32 size = effect->getChunk(&data, false);
    ASSERT_GT(size, 0);
    // getChunk hands out a pointer instead of filling a buffer of the caller, so the bytes are
    // copied before anything else is asked of this effect.
    const std::vector<std::uint8_t> chunk(static_cast<std::uint8_t*>(data),
                                          static_cast<std::uint8_t*>(data) + size);
    // The view state closes the stream: top page, edit section, the two channels.
    std::vector<std::uint8_t> unreachable = chunk;
    // Four 32-bit values end the chunk, 16 bytes in all, so the edit section begins 12 bytes
    // before the end. Stored low byte first, 0x401 reads 01 04, and changing the second byte to 03
    // makes it 0x301. The two assertions catch a changed stream layout before a wrong byte is
    // altered.
    const std::size_t section = unreachable.size() - 12;
    ASSERT_EQ(unreachable[section], 0x01);
    ASSERT_EQ(unreachable[section + 1], 0x04);
    unreachable[section + 1] = 0x03;

    struct Row {
        const char* what;
        std::vector<std::uint8_t> chunk;
        int topPage;
        int editSection;
        bool eqShown;
    };
    const Row rows[] = {{"as saved", chunk, 1, 0x401, true}, {"overlay 0x300", unreachable, 0, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<ReverbEffect> other = makeEffectWithEditor();
        PluginEditor& otherEditor = *editorOf(*other);
        ASSERT_TRUE(otherEditor.open(reinterpret_cast<void*>(hostWindow.window())));
        OROWindow& w = otherEditor.editorWindow();
        // Moves the new window to the setup page, so that both expected pages, 1 and 0, differ
        // from the one showing before the restore.
        dynamic_cast<ZCtrlButton*>(w.findButton("~BTPageSetup"))->click();
        std::vector<std::uint8_t> bytes = row.chunk;
        ASSERT_EQ(other->setChunk(bytes.data(), static_cast<vst::VstInt32>(bytes.size()), false), 1);
        // One idle call lies between the restore and the checks; the window has to show the
        // restored state by then.
        other->fxIdle();
        EXPECT_EQ(w.topPage(), row.topPage);
        EXPECT_EQ(w.editSection(), row.editSection);
        auto* pages = dynamic_cast<ZCtrlPageGroup*>(w.childOfClass("ZCtrlPageGroup"));
        EXPECT_EQ(pages->page(), row.topPage);
        EXPECT_EQ(w.findPage("~PageEditEQ")->isVisible(), row.eqShown);
        dynamic_cast<ZCtrlButton*>(w.findButton("~BTPageEdit"))->click();
        // The edit page and the EQ page exclude each other. The saved state brings back the
        // overlay, so the edit page stays hidden after the click; the altered one has lost it, so
        // the edit page shows.
        EXPECT_NE(w.findPage("~PageEdit")->isVisible(), row.eqShown) << "one of the two shows";
        otherEditor.close();
    }
}

// Writes pictures without expectations of its own. The presets picture comes first because the
// window opens on that page.
TEST_F(WindowPages, RendersThePages) {
    writeImage("Pages-presets");
    click("~BTPageEdit");
    writeImage("Pages-edit-early");
    click("~BTPageImport");
    writeImage("Pages-import");
    click("~BTPageSetup");
    writeImage("Pages-setup");
}

} // namespace
