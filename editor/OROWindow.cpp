/*
 * Builds the editor window from its layout and switches its pages, edit sections and overlays. The
 * build fills the knob tables, loads the layout, has the effect show its state and then applies
 * the view state. The page handlers record the page in _topPage where they need to, switch import
 * playback on or off and choose the five knob slots. What the edit page shows is worked out in
 * applyEditSection from _editSection and RevMode, so a change of section stores the new value
 * first and then calls it.
 */
#include "OROWindow.h"

#include "OROEQControl.h"
#include "PluginEnvironment.h"
#include "ReverbEffect.h"
#include "SaturatingTrunc.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlFader.h"
#include "ZCtrlPageGroup.h"
#include "ZCtrlTextEdit.h"
#include "ZGraphicText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kVersionText = "1.0.0";
constexpr int kPatternButtonCount = 15;
// The view state's channels index the shown impulse-response channel: at most four are shown.
constexpr int kMaxShownChannels = 4;

// The main page group's pages.
enum TopPage { kPagePresets = 0, kPageEdit = 1, kPageImport = 2, kPageSetup = 3 };

const char* const kRoomTypes[] = {
    "Ambience",     "Amphitheatre", "Arena",         "Auditorium", "Bathroom", "Basement", "Booth",
    "Cabin",        "Canyon",       "Cave",          "Chamber",    "Church",   "Cinema",   "Club",
    "Concert Hall", "Dome",         "Echo",          "FX Device",  "Fan",      "Garage",   "Hall",
    "Horseshoe",    "Lounge",       "Opera",         "Outdoor",    "Pentagon", "Plate",    "Prism",
    "Room",         "Shoebox",      "Scoring Stage", "Special FX", "Spring",   "Stadium",  "Stairwell",
    "Studio",       "Tank",         "Theatre",       "Tunnel",     "User1",    "User2",
};
const char* const kRoomSizes[] = {"Tiny", "Small", "Medium", "Large", "Huge"};
const char* const kCpuLoads[] = {"High (0)", "Med (2k)", "Low (8k)"};
const char* const kKnobModes[] = {"Circular", "RelCircular", "Linear", "from host"};

// Appends the rows in array order without clearing the combo first, so it is meant to run once per
// layout. A missing combo is skipped.
template <std::size_t N> void fillCombo(ZCtrlBase* root, const char* name, const char* const (&rows)[N]) {
    if (auto* combo = dynamic_cast<ZCtrlComboBox*>(root->findChild(name, "ZCtrlComboBox")))
        for (const char* row : rows)
            combo->addItem(row);
}

// Emits a page group's pageChanged as a switch by its buttons does.
void emitPageChanged(ZCtrlPageGroup* group) {
    // Handlers get the address of a ZCtrlBase pointer, so the group is converted to its base
    // first; passing &group would hand them a pointer to another pointer type.
    ZCtrlBase* argument = group;
    group->pageChanged().emit(&argument);
}

void setVisibleIfFound(ZCtrlBase* control, bool visible) {
    if (control != nullptr)
        control->setVisibleAndInvalidate(visible);
}

} // namespace

void OROWindow::showText(ZGraphicText* text, const std::string& value) {
    if (text == nullptr)
        return;
    // Invalidated before and after the change: the first call covers the area of the old text, the
    // last one that of the resized and realigned text.
    text->invalidateAll();
    text->setTextAndSize(value);
    if (ZGraphicBase* parent = text->parentElement())
        text->realign(parent);
    text->getImage();
    text->invalidateAll();
}

void OROWindow::showFieldText(const char* name, const std::string& text) {
    if (ZCtrlBase* found = findChild(name, "ZCtrlTextEdit")) {
        auto* field = static_cast<ZCtrlTextEdit*>(found);
        field->setText(text);
        field->updateText();
    }
}

OROWindow::OROWindow(ReverbEffect* effect)
    : ZWindow(nullptr, nullptr, false), _effect(effect), _parameterModel(effect) {
    // Until fillKnobTables runs in build, no parameter belongs to a knob set.
    for (int& style : _knobStyles)
        style = kNone;
}

// Clears the eight control references that finishLoad assigns.
OROWindow::~OROWindow() {
    zguiAssignReference(_vuInputL, nullptr);
    zguiAssignReference(_vuInputR, nullptr);
    zguiAssignReference(_vuOutputL, nullptr);
    zguiAssignReference(_vuOutputR, nullptr);
    zguiAssignReference(_levelKnobs, nullptr);
    zguiAssignReference(_bipolarKnobs, nullptr);
    zguiAssignReference(_panKnobs, nullptr);
    zguiAssignReference(_parameterDisplay, nullptr);
}

bool OROWindow::build() {
    // The captions must be in place before the layout loads, because finishLoad lists them in the
    // aux combos. The effect's state and the view state come last, since they need the controls; a
    // failed load returns before both.
    fillKnobTables();
    if (!loadLayout())
        return false;
    _effect->refreshGUI();
    applyViewState();
    return true;
}

EditorViewState OROWindow::sanitizedViewState(const EditorViewState& state) {
    EditorViewState out = state;
    const int section = state.editSection & kEditPageMask;
    const int overlay = state.editSection & kEditOverlayMask;
    // Page and section stand or fall together. With top page 1, 0x402 (tail under the equaliser)
    // is kept, while 0x202 has another overlay and gives the presets page and the early section.
    const bool reachable = section >= kEditEarly && section <= kEditEnvelope &&
                           (overlay == 0 || overlay == kEditOverlayEQ) && state.topPage >= kPagePresets &&
                           state.topPage <= kPageSetup;
    if (!reachable) {
        out.topPage = kPagePresets;
        out.editSection = kEditEarly;
    }
    // Channels are checked apart from the pages: a channel of 4 becomes 0 and the page stays.
    if (out.modelChannel < 0 || out.modelChannel >= kMaxShownChannels)
        out.modelChannel = 0;
    if (out.importChannel < 0 || out.importChannel >= kMaxShownChannels)
        out.importChannel = 0;
    return out;
}

void OROWindow::applyViewState() {
    const EditorViewState state = sanitizedViewState(
        EditorViewState{_topPage.load(), _editSection.load(), _modelChannel.load(), _importChannel.load()});
    // The corrected values are stored back, so that getters and later handlers see what is really
    // shown.
    _topPage = state.topPage;
    _editSection = state.editSection;
    _modelChannel = state.modelChannel;
    _importChannel = state.importChannel;

    if (auto* editGroup = dynamic_cast<ZCtrlPageGroup*>(findChild("~PageEditGroup", "ZCtrlPageGroup"))) {
        const int section = _editSection & kEditPageMask;
        if (section >= kEditEarly && section <= kEditEnvelope) {
            // Sections count from 1 and pages from 0: the tail section, 2, is page 1.
            editGroup->setPage(section - kEditEarly);
            emitPageChanged(editGroup);
        }
    }
    applyEditSection();

    ZCtrlPageGroup* group = mainPageGroup();
    if (group == nullptr)
        return;
    // Import playback overrides the stored page. Any nonzero value counts here, and showImportPage
    // then raises one below 0.5 to 1.
    if (_effect->getParameter(toIndex(ParamId::PlayImportIR)) != 0.0f) {
        const int importPage = group->indexOfPage(group->findPage("~PageImport"));
        if (importPage >= 0)
            _topPage = importPage;
    }
    // The page is set before its handler runs, because takeCurrentTopPage reads it back from the
    // group.
    group->setPage(_topPage);
    emitPageChanged(group);
    switch (_topPage) {
    case kPageEdit:
        showEditPage();
        break;
    case kPageImport:
        showImportPage();
        break;
    case kPageSetup:
        showSetupPage();
        break;
    default:
        showPresetsPage();
        break;
    }
}

bool OROWindow::loadLayout() {
    return loadLayoutFile(guiLayoutPath());
}

void OROWindow::finishLoad() {
    ZCtrlBase::finishLoad();

    ZCtrlBase* potis = findChild("~ParameterPotis", "ZCtrlBase");
    // Without the "~ParameterPotis" group all three knob set references are null.
    zguiAssignReference(_levelKnobs,
                        potis != nullptr ? potis->findChild("~LevelPotis", "ZCtrlBase") : nullptr);
    zguiAssignReference(_bipolarKnobs,
                        potis != nullptr ? potis->findChild("~LevelBiPotis", "ZCtrlBase") : nullptr);
    zguiAssignReference(_panKnobs, potis != nullptr ? potis->findChild("~PanPotis", "ZCtrlBase") : nullptr);
    zguiAssignReference(_parameterDisplay, dynamic_cast<ZCtrlButtonGroup*>(
                                               findChild("~BTSParameterDisplay", "ZCtrlButtonGroup")));
    zguiAssignReference(_vuInputL, dynamic_cast<ZCtrlFader*>(findChild("~VUInputL", "ZCtrlFader")));
    zguiAssignReference(_vuInputR, dynamic_cast<ZCtrlFader*>(findChild("~VUInputR", "ZCtrlFader")));
    zguiAssignReference(_vuOutputL, dynamic_cast<ZCtrlFader*>(findChild("~VUOutputL", "ZCtrlFader")));
    zguiAssignReference(_vuOutputR, dynamic_cast<ZCtrlFader*>(findChild("~VUOutputR", "ZCtrlFader")));

    // Both composers start hidden; applyEditSection sets them again from RevMode.
    showEarlyComposer(false);
    showTailComposer(false);
    connectControls();
    setKnobSlots(1, 2, 3, kAux1Caption, kAux2Caption);

    for (const char* name : {"~AuxCtrl1", "~AuxCtrl2"}) {
        auto* combo = dynamic_cast<ZCtrlComboBox*>(findChild(name, "ZCtrlComboBox"));
        if (combo == nullptr)
            continue;
        // With "none" in front and the entries that are not auxSelectable left out, a row's
        // position is not its caption index.
        combo->addItem("none");
        for (const OROKnobCaption& entry : _knobCaptions)
            if (entry.auxSelectable)
                combo->addItem(entry.caption);
    }
    fillCombo(this, "~PresetType", kRoomTypes);
    fillCombo(this, "~PresetSize", kRoomSizes);
    fillCombo(this, "~CPUcharge", kCpuLoads);
    fillCombo(this, "~KnobMode", kKnobModes);

    if (ZCtrlBase* about = findChild("~AboutTextGroup", "ZCtrlGroup"))
        showText(dynamic_cast<ZGraphicText*>(about->graphics().findChild("~Version", "ZGraphicText")),
                 kVersionText);

    if (ZCtrlBase* composer = findChild("~ComposerGroup", "ZCtrlGroup")) {
        for (int i = 0; i < kPatternButtonCount; ++i) {
            ZCtrlBase* button = composer->findChild(std::to_string(i), "ZCtrlButton");
            if (button == nullptr)
                continue;
            // Button i stands for the pattern value (i + 1) * 0.05: button "0" gets the name at
            // 0.05, button "14" the one at 0.75.
            const char* name =
                getParamDisplay(toIndex(ParamId::ERPattern), static_cast<float>(i + 1) * 0.05f);
            showText(dynamic_cast<ZGraphicText*>(button->graphics().findChildOfClass("ZGraphicText")),
                     name != nullptr ? name : "");
        }
    }
}

void OROWindow::attachToParent(CPWidget* parent, bool child) {
    _parentWidget = parent;
    create(parent, child);
}

ZCtrlPageGroup* OROWindow::mainPageGroup() const {
    return dynamic_cast<ZCtrlPageGroup*>(childOfClass("ZCtrlPageGroup"));
}

int OROWindow::revMode() const {
    const float value = _effect->getParameter(toIndex(ParamId::RevMode));
    if (!std::isfinite(value))
        return 0;
    // Steps of 1/8, rounded: 0.125 gives 1, 0.25 gives 2 and 0.375 gives 3, while 1.0 gives 8 and
    // is clamped to 3. Callers test the result bit by bit: bit 1 is the early composer, bit 0 the
    // tail composer.
    return std::clamp(truncToInt(static_cast<double>(value) * 8.0 + 0.5), 0, 3);
}

// Writes only when playback is on, so an ordinary page change causes no parameter write. It goes
// straight to the effect, not through the parameter model as the user's edits do.
void OROWindow::leaveImportPlayback() {
    const int id = toIndex(ParamId::PlayImportIR);
    if (_effect->getParameter(id) >= 0.5f)
        _effect->setParameter(id, 0.0f);
}

void OROWindow::takeCurrentTopPage() {
    if (ZCtrlPageGroup* group = mainPageGroup())
        _topPage = group->page();
}

void OROWindow::showPresetsPage() {
    takeCurrentTopPage();
    leaveImportPlayback();
    setKnobSlots(1, 2, 3, kAux1Caption, kAux2Caption);
}

void OROWindow::showEditPage() {
    takeCurrentTopPage();
    leaveImportPlayback();
    applyEditSection();
}

// Leaves _topPage alone, unlike the other three page handlers; applyViewState finds the import
// page from PlayImportIR instead.
void OROWindow::showImportPage() {
    const int id = toIndex(ParamId::PlayImportIR);
    if (_effect->getParameter(id) < 0.5f)
        _effect->setParameter(id, 1.0f);
    setKnobSlots(0, 0, 26, 0, 0);
}

void OROWindow::showSetupPage() {
    takeCurrentTopPage();
    leaveImportPlayback();
    setKnobSlots(0, 0, 0, 0, 0);
}

// Works as a toggle: the first call remembers the current page and opens the about page, the next
// one goes back. _topPage is not written here.
void OROWindow::showAboutPage() {
    ZCtrlPageGroup* group = mainPageGroup();
    if (group == nullptr)
        return;
    ZCtrlBase* about = group->findPage("~PageAbout");
    if (about == nullptr)
        return;
    if (!about->isVisible()) {
        _aboutReturnPage = group->page();
        group->setPage(group->indexOfPage(about));
    } else {
        returnFromAboutPage(group);
    }
}

// Does not check that the about page is showing: the group goes to the remembered page, which is 0
// before the first opening.
void OROWindow::closeAboutPage() {
    if (ZCtrlPageGroup* group = mainPageGroup())
        returnFromAboutPage(group);
}

void OROWindow::returnFromAboutPage(ZCtrlPageGroup* group) {
    group->setPage(_aboutReturnPage);
    // Showing the edit page again hides its overlay: the section puts it back.
    if (_aboutReturnPage == group->indexOfPage(group->findPage("~PageEdit")))
        applyEditSection();
}

// Replaces the whole value, overlay bits included, so a plain section number also closes an open
// overlay.
void OROWindow::selectEditSection(int section) {
    _editSection = section;
    applyEditSection();
}

void OROWindow::showEQSection() {
    // The sub-page bits are kept for the way back: tail, 2, becomes 0x402, and leaveEQSection
    // makes it 2 again.
    _editSection = (_editSection & kEditPageMask) | kEditOverlayEQ;
    applyEditSection();
}

void OROWindow::leaveEQSection() {
    _editSection = _editSection & kEditPageMask;
    applyEditSection();
}

void OROWindow::applyEditSection() {
    const int section = _editSection & kEditPageMask;
    const int overlay = _editSection & kEditOverlayMask;
    // At most one of these four pages is visible; with overlay 0x300 or 0x500 all of them are
    // hidden.
    setVisibleIfFound(findChild("~PageEdit", "ZCtrlBase"), overlay == 0);
    setVisibleIfFound(findChild("~PageEditERComposer", "ZCtrlBase"), overlay == 0x100);
    setVisibleIfFound(findChild("~PageEditTComposer", "ZCtrlBase"), overlay == 0x200);
    setVisibleIfFound(findChild("~PageEditEQ", "ZCtrlBase"), overlay == kEditOverlayEQ);

    const int mode = revMode();
    showEarlyComposer((mode & 2) != 0);
    showTailComposer((mode & 1) != 0);

    switch (overlay) {
    case 0:
        // The first and last slots depend on RevMode: mode 0 gives 31, 1, 4, 5, 32, mode 1 gives
        // 31, 1, 4, 5, 0, and modes 2 and 3, with the early composer on, give 0, 1, 4, 5, 0.
        if (section == kEditEarly)
            setKnobSlots(mode <= 1 ? 31 : 0, 1, 4, 5, mode == 0 ? 32 : 0);
        else if (section == kEditTail)
            setKnobSlots(6, 7, 8, 9, 10);
        else if (section == kEditEnvelope)
            setKnobSlots(11, 12, 13, 14, 15);
        break;
    // sanitizedViewState replaces this overlay and the next three by the defaults, so a restored
    // state does not lead here.
    case 0x100:
        setKnobSlots(0, 1, 4, 5, 0);
        break;
    case 0x200:
        setKnobSlots(6, 7, 8, 9, 10);
        break;
    case 0x300:
    case 0x500:
        setKnobSlots(0, 0, 0, 0, 0);
        break;
    case kEditOverlayEQ:
        // The slots follow the selected band; without an equaliser control they stay as they were.
        selectEQBand(dynamic_cast<OROEQControl*>(findChildOfClass("OROEQControl")));
        break;
    default:
        break;
    }
}

// Swaps the waveform and the preset browser for the composer group, or back. Parts missing from
// the layout are skipped.
void OROWindow::showEarlyComposer(bool on) {
    ZCtrlBase* page = findPage("~PageEditEarly");
    if (page == nullptr)
        return;
    setVisibleIfFound(page->findChildOfClass("OROSampleControl"), !on);
    setVisibleIfFound(page->findChild("~ComposerGroup", "ZCtrlGroup"), on);
    setVisibleIfFound(page->findChildOfClass("OROPresetBrowser"), !on);
}

void OROWindow::showTailComposer(bool on) {
    ZCtrlBase* page = findPage("~PageEditTail");
    if (page == nullptr)
        return;
    setVisibleIfFound(page->findChildOfClass("OROSampleControl"), !on);
    setVisibleIfFound(page->findChild("~TailRenderGroup", "ZCtrlGroup"), on);
    // This page has two preset browsers that take turns, so they are found by name; a search by
    // class, as on the early page, could not tell them apart.
    setVisibleIfFound(page->findChild("~IRTailPresetList", "OROPresetBrowser"), !on);
    setVisibleIfFound(page->findChild("~RenderTailPresetList", "OROPresetBrowser"), on);
}
