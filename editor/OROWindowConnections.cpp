/*
 * Connects the window's controls to their handlers and ties parameter numbers to knobs, faders,
 * buttons and text fields. Constant tables hold one row per signal or link, and connectControls
 * walks them once, looking up each control by name and class. A signal carries only an untyped
 * context and argument, so small trampolines restore the types and call the window's handler. The
 * handlers then read the control's present state and write it either through the parameter model
 * or straight to the effect. Signal connections come first, then the parameter links, and last the
 * generic knobs.
 */
#include "OROWindow.h"

#include "CPDialogs.h"
#include "OROAudioFileBrowser.h"
#include "OROControlLinks.h"
#include "OROEQControl.h"
#include "OROEQLinks.h"
#include "OROEnvelope.h"
#include "OROFileEvent.h"
#include "OROFolderEvent.h"
#include "OROPresetBrowser.h"
#include "OROSampleControl.h"
#include "OROShownValue.h"
#include "PluginEnvironment.h"
#include "ProductRegistry.h"
#include "ReverbEffect.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlFader.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"

namespace {

// Shown by onCpuLoadChanged after the new choice has been written, and only when it differs from
// the stored one.
constexpr char kCpuLoadMessage[] =
    "Changing the CPU load setting requires reloading\nof all instances of this plugin for proper delay "
    "adjustment. Depending\non the host application you might need to reload the project, restart the\n"
    "application or rescan the plugins!";
constexpr char kSettingsNotSavedMessage[] = "The default settings could not be saved.";

// Valid only for callbacks whose connect() call was given the window as context. Rows with
// Receiver::kControl or kOtherControl pass a control instead, so their callbacks must not use
// this.
OROWindow* windowOf(void* context) {
    return static_cast<OROWindow*>(context);
}

// The control a control's signal passes (the address of a variable holding it).
ZCtrlBase* emitter(void* argument) {
    // One dereference is needed because the argument points at the emitter's pointer, not at the
    // control. A null argument becomes a null control, which buttonState, comboOf and
    // onPatternChosen all accept.
    return argument != nullptr ? *static_cast<ZCtrlBase**>(argument) : nullptr;
}

// The trampolines from a signal to a handler of the window.
template <void (OROWindow::*Handler)()> void callPlain(void* context, void*) {
    (windowOf(context)->*Handler)();
}

// For handlers that read the state of the control that was used. The pointer may be null and has
// only the base type, so the handler checks the class before it casts.
template <void (OROWindow::*Handler)(ZCtrlBase*)> void callWithControl(void* context, void* argument) {
    (windowOf(context)->*Handler)(emitter(argument));
}

template <void (OROWindow::*Handler)(const OROFileEvent&)> void callWithFile(void* context, void* argument) {
    // The handler takes a reference, so a signal without an event has to be dropped here.
    if (argument != nullptr)
        (windowOf(context)->*Handler)(*static_cast<const OROFileEvent*>(argument));
}

// Needs its own trampoline because callWithFile would read the argument as an OROFileEvent, while
// this signal passes an OROFolderEvent.
void callFolderChanged(void* context, void* argument) {
    if (argument != nullptr)
        windowOf(context)->onAudioFolderChanged(*static_cast<const OROFolderEvent*>(argument));
}

// The section is a template argument because a callback has no room for extra data. Each section
// button thus gets a function of its own, such as callEditSection<kEditTail>.
template <int Section> void callEditSection(void* context, void*) {
    windowOf(context)->selectEditSection(Section);
}

// A composer button's click also shows the edit section for the new mode.
template <void (OROWindow::*Handler)(ZCtrlBase*)> void callComposer(void* context, void* argument) {
    OROWindow* window = windowOf(context);
    (window->*Handler)(emitter(argument));
    // Must follow the handler: before it has run, the mode still lacks the button's new bit and
    // the section would be chosen from the old state.
    window->applyEditSection();
}

void callEQNodeSelected(void* context, void* argument) {
    OROWindow* window = windowOf(context);
    // The event names its control by the base class ZCtrlEQ, while selectEQBand wants an
    // OROEQControl, hence the class check before the downcast.
    const auto* event = static_cast<const ZCtrlEQEvent*>(argument);
    ZCtrlEQ* control = event != nullptr ? event->control : nullptr;
    // A missing event or a control of another class is passed on as null instead of ending the
    // call, so the window still hears of it.
    window->selectEQBand(control != nullptr && control->isKindOf("OROEQControl")
                             ? static_cast<OROEQControl*>(control)
                             : nullptr);
    // Runs after the band is selected, and also when the selection was null, so that the knobs are
    // bound according to the new selection.
    window->bindKnobs();
}

// A generic knob "~P1".."~P5" turned: the caption button above it lights up.
void callKnobTurned(void* context, void* argument) {
    const ZCtrlBase* knob = emitter(argument);
    if (knob == nullptr || knob->name().empty())
        return;
    // Only the last character of the name counts: "~P3" gives '3' and so display 2. A knob
    // connected to this callback must therefore keep a final digit from 1 to 5; other names are
    // ignored.
    const char digit = knob->name().back();
    if (digit >= '1' && digit <= '5')
        windowOf(context)->selectParameterDisplay(digit - '1');
}

// One model list's folder buttons switch the other list as well.
void callShowUserFolder(void* context, void*) {
    // The context is the list named by the row's receiverName, not the window and not the list
    // that holds the clicked button.
    static_cast<OROPresetBrowser*>(context)->showUserFolder();
}

void callShowHDirFolder(void* context, void*) {
    static_cast<OROPresetBrowser*>(context)->showHDirFolder();
}

// The signals of the controls in the table: an accessor or a member of the control's class.
template <class C, CPSignal& (C::*Accessor)()> CPSignal& signalOf(ZCtrlBase* c) {
    // The cast is unchecked. It holds because the control was looked up by the class name in its
    // row, so a row's class name and its signal function must be changed together.
    return (static_cast<C*>(c)->*Accessor)();
}
// The counterpart of signalOf for classes that expose the signal as a public data member instead
// of an accessor method.
template <class C, CPSignal C::*Member> CPSignal& memberOf(ZCtrlBase* c) {
    return static_cast<C*>(c)->*Member;
}
// These constants give every control signal the same plain function type, which lets rows for
// buttons, combos, browsers and envelopes share one table.
constexpr auto clickedOf = &signalOf<ZCtrlButton, &ZCtrlButton::clicked>;
constexpr auto selectionChangedOf = &signalOf<ZCtrlButtonGroup, &ZCtrlButtonGroup::selectionChanged>;
constexpr auto itemChosenOf = &memberOf<ZCtrlComboBox, &ZCtrlComboBox::itemChosen>;
constexpr auto presetChosenOf = &memberOf<OROPresetBrowser, &OROPresetBrowser::fileChosen>;
constexpr auto saveRequestedOf = &memberOf<OROPresetBrowser, &OROPresetBrowser::saveRequested>;
constexpr auto deleteRequestedOf = &memberOf<OROPresetBrowser, &OROPresetBrowser::deleteRequested>;
constexpr auto audioFileChosenOf = &memberOf<OROAudioFileBrowser, &OROAudioFileBrowser::fileChosen>;
constexpr auto folderChangedOf = &memberOf<OROAudioFileBrowser, &OROAudioFileBrowser::folderChanged>;
constexpr auto attackTimeChangedOf = &signalOf<OROEnvelope, &OROEnvelope::attackTimeChanged>;
constexpr auto decayTimeChangedOf = &signalOf<OROEnvelope, &OROEnvelope::decayTimeChanged>;
constexpr auto lengthChangedOf = &signalOf<OROEnvelope, &OROEnvelope::lengthChanged>;
constexpr auto attackSlopeChangedOf = &signalOf<OROEnvelope, &OROEnvelope::attackSlopeChanged>;
constexpr auto decaySlopeChangedOf = &signalOf<OROEnvelope, &OROEnvelope::decaySlopeChanged>;
// Goes through the base class ZCtrlEQ, although its row looks for an OROEQControl, because the
// signal's accessor is taken from the base.
constexpr auto nodeSelectedOf = &signalOf<ZCtrlEQ, &ZCtrlEQ::nodeSelected>;
// Wraps the window's accessor in a plain function so that it fits the windowSignal field; a
// control signal takes a ZCtrlBase* and would not fit there.
CPSignal& modelIRChangedOf(OROWindow& w) {
    return w.modelIRChanged();
}
CPSignal& importIRChangedOf(OROWindow& w) {
    return w.importIRChanged();
}

// Who receives a row's signal.
enum class Receiver {
    kWindow,       // the control's signal calls a handler of the window
    kControl,      // a signal of the window calls the control (the context)
    kOtherControl, // the control's signal calls the control named by `receiverName`
};

// One connection of the table. A null name takes the first control of the class; a row with
// `inName` looks inside that control (of class `inClass`) instead of the whole window.
struct OROControlName {
    // Null selects by class alone, which suits controls that are the only one of their class
    // within the searched area.
    const char* name;
    const char* className;
    // When this names a container that isn't found, the whole row is skipped; the search does not
    // fall back to the window.
    const char* inName;
    const char* inClass;
    Receiver receiver;
    // Null in kControl rows, where windowSignal is used instead. connectControls calls one of the
    // two according to receiver without testing it, so receiver and the filled field must agree.
    CPSignal& (*signal)(ZCtrlBase*);
    CPSignal& (*windowSignal)(OROWindow&);
    // Its context depends on receiver: the window for kWindow, the found control for kControl, the
    // control named by receiverName for kOtherControl.
    CPSignalCallback callback;
    // Set only in kOtherControl rows and looked up in the whole window as an OROPresetBrowser.
    const char* receiverName;
};

// Searches the whole window, so the name must be unique there for its class; otherwise use rowIn.
constexpr OROControlName row(const char* name, const char* cls, CPSignal& (*signal)(ZCtrlBase*),
                             CPSignalCallback callback) {
    return {name, cls, nullptr, nullptr, Receiver::kWindow, signal, nullptr, callback, nullptr};
}

// Limits the search to one container, for controls without a name or with a name that only has to
// be unique inside that container.
constexpr OROControlName rowIn(const char* name, const char* cls, const char* inName, const char* inClass,
                               CPSignal& (*signal)(ZCtrlBase*), CPSignalCallback callback) {
    return {name, cls, inName, inClass, Receiver::kWindow, signal, nullptr, callback, nullptr};
}

// A view that follows one of the window's impulse-response signals.
constexpr OROControlName viewIn(const char* name, const char* cls, const char* inName,
                                CPSignal& (*windowSignal)(OROWindow&)) {
    // The direction is reversed here: the window emits and the control listens. The callback is
    // fixed to OROSampleControl::showIR, so cls has to name that class or one derived from it.
    return {name,
            cls,
            inName,
            "ZCtrlPage",
            Receiver::kControl,
            nullptr,
            windowSignal,
            &OROSampleControl::showIR,
            nullptr};
}

// The button is sought inside its own list because both model lists use the names "~UserButton"
// and "~HDIRButton". Four rows cover two buttons in each of two lists, every one pointing at the
// opposite list.
constexpr OROControlName folderButton(const char* name, const char* inName, const char* receiverName,
                                      CPSignalCallback callback) {
    return {name,      "ZCtrlButton", inName,   "OROPresetBrowser", Receiver::kOtherControl,
            clickedOf, nullptr,       callback, receiverName};
}

// The signal connections, in the order they are made. The model lists' own "Save" is left
// unconnected: its handler writes a tail preset, which would land in the model folder.
const OROControlName OROControlNames[] = {
    row("~BTPagePresets", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::showPresetsPage>),
    row("~BTPageEdit", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::showEditPage>),
    row("~BTPageImport", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::showImportPage>),
    row("~BTPageSetup", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::showSetupPage>),
    row("~MainPresetList", "OROPresetBrowser", saveRequestedOf, &callWithFile<&OROWindow::savePreset>),
    row("~MainPresetList", "OROPresetBrowser", deleteRequestedOf, &callWithFile<&OROWindow::deletePreset>),
    row("~MainPresetList", "OROPresetBrowser", presetChosenOf, &callWithFile<&OROWindow::onPresetChosen>),
    row("~BTEarlyRef", "ZCtrlButton", clickedOf, &callEditSection<kEditEarly>),
    row("~BTTail", "ZCtrlButton", clickedOf, &callEditSection<kEditTail>),
    row("~BTEnvelope", "ZCtrlButton", clickedOf, &callEditSection<kEditEnvelope>),
    row("~BTPageEQ", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::showEQSection>),
    row("~ERPresetList", "OROPresetBrowser", presetChosenOf, &callWithFile<&OROWindow::onModelChosen>),
    row("~ERPresetList", "OROPresetBrowser", deleteRequestedOf, &callWithFile<&OROWindow::deleteModelPreset>),
    row("~IRTailPresetList", "OROPresetBrowser", presetChosenOf, &callWithFile<&OROWindow::onModelChosen>),
    row("~IRTailPresetList", "OROPresetBrowser", deleteRequestedOf,
        &callWithFile<&OROWindow::deleteModelPreset>),
    row("~BTERChannel", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::cycleModelChannel>),
    row("~BTERComposer", "ZCtrlButton", clickedOf, &callComposer<&OROWindow::onERComposer>),
    row("~PatternButtons", "ZCtrlButtonGroup", selectionChangedOf,
        &callWithControl<&OROWindow::onPatternChosen>),
    viewIn(nullptr, "OROSampleControl", "~PageEditEarly", &modelIRChangedOf),
    row("~RenderTailPresetList", "OROPresetBrowser", saveRequestedOf,
        &callWithFile<&OROWindow::saveRenderTailPreset>),
    row("~RenderTailPresetList", "OROPresetBrowser", presetChosenOf,
        &callWithFile<&OROWindow::onRenderTailPresetChosen>),
    row("~RenderTailPresetList", "OROPresetBrowser", deleteRequestedOf,
        &callWithFile<&OROWindow::deleteRenderTailPreset>),
    row("~BTRTChannel", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::cycleModelChannel>),
    row("~BTTComposer", "ZCtrlButton", clickedOf, &callComposer<&OROWindow::onTailComposer>),
    viewIn(nullptr, "OROSampleControl", "~PageEditTail", &modelIRChangedOf),
    folderButton("~UserButton", "~ERPresetList", "~IRTailPresetList", &callShowUserFolder),
    folderButton("~HDIRButton", "~ERPresetList", "~IRTailPresetList", &callShowHDirFolder),
    folderButton("~UserButton", "~IRTailPresetList", "~ERPresetList", &callShowUserFolder),
    folderButton("~HDIRButton", "~IRTailPresetList", "~ERPresetList", &callShowHDirFolder),
    viewIn(nullptr, "OROSampleControl", "~PageEditEnvelope", &modelIRChangedOf),
    rowIn(nullptr, "OROEnvelope", "~PageEditEnvelope", "ZCtrlPage", attackTimeChangedOf,
          &callPlain<&OROWindow::onAttackTime>),
    rowIn(nullptr, "OROEnvelope", "~PageEditEnvelope", "ZCtrlPage", decayTimeChangedOf,
          &callPlain<&OROWindow::onDecayTime>),
    rowIn(nullptr, "OROEnvelope", "~PageEditEnvelope", "ZCtrlPage", lengthChangedOf,
          &callPlain<&OROWindow::onLength>),
    rowIn(nullptr, "OROEnvelope", "~PageEditEnvelope", "ZCtrlPage", attackSlopeChangedOf,
          &callPlain<&OROWindow::onAttackSlope>),
    rowIn(nullptr, "OROEnvelope", "~PageEditEnvelope", "ZCtrlPage", decaySlopeChangedOf,
          &callPlain<&OROWindow::onDecaySlope>),
    rowIn("~BTEnvChannel", "ZCtrlButton", "~PageEditEnvelope", "ZCtrlPage", clickedOf,
          &callPlain<&OROWindow::cycleModelChannel>),
    row("~BTEQBack", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::leaveEQSection>),
    row(nullptr, "OROEQControl", nodeSelectedOf, &callEQNodeSelected),
    row("~EQPresetList", "OROPresetBrowser", saveRequestedOf, &callWithFile<&OROWindow::saveEQPreset>),
    row("~EQPresetList", "OROPresetBrowser", deleteRequestedOf, &callWithFile<&OROWindow::deleteEQPreset>),
    row("~EQPresetList", "OROPresetBrowser", presetChosenOf, &callWithFile<&OROWindow::onEQPresetChosen>),
    rowIn("~ImportAudioFileBrowser", "OROAudioFileBrowser", "~PageImport", "ZCtrlPage", audioFileChosenOf,
          &callWithFile<&OROWindow::onImportFileChosen>),
    rowIn("~ImportAudioFileBrowser", "OROAudioFileBrowser", "~PageImport", "ZCtrlPage", folderChangedOf,
          &callFolderChanged),
    rowIn("~BTRemoveSilence", "ZCtrlButton", "~PageImport", "ZCtrlPage", clickedOf,
          &callWithControl<&OROWindow::onRemoveSilence>),
    rowIn("~BTRemoveDirect", "ZCtrlButton", "~PageImport", "ZCtrlPage", clickedOf,
          &callWithControl<&OROWindow::onRemoveDirect>),
    rowIn("~BTSaveModell", "ZCtrlButton", "~PageImport", "ZCtrlPage", clickedOf,
          &callPlain<&OROWindow::saveModel>),
    rowIn("~BTClear", "ZCtrlButton", "~PageImport", "ZCtrlPage", clickedOf,
          &callPlain<&OROWindow::clearImportFiles>),
    rowIn("~BTPIChannel", "ZCtrlButton", "~PageImport", "ZCtrlPage", clickedOf,
          &callPlain<&OROWindow::cycleImportChannel>),
    viewIn("~Group", "OROSampleControl", "~PageImport", &importIRChangedOf),
    row("~BTAbout", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::showAboutPage>),
    row("~BTCloseAbout", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::closeAboutPage>),
    row("~AuxCtrl1", "ZCtrlComboBox", itemChosenOf, &callWithControl<&OROWindow::onAux1Chosen>),
    row("~AuxCtrl2", "ZCtrlComboBox", itemChosenOf, &callWithControl<&OROWindow::onAux2Chosen>),
    row("~KnobMode", "ZCtrlComboBox", itemChosenOf, &callWithControl<&OROWindow::onKnobModeChosen>),
    row("~CPUcharge", "ZCtrlComboBox", itemChosenOf, &callWithControl<&OROWindow::onCpuLoadChanged>),
    row("~BTDefault", "ZCtrlButton", clickedOf, &callPlain<&OROWindow::saveDefaultSettings>),
    row("~BTRestore", "ZCtrlButton", clickedOf, &callWithControl<&OROWindow::onRestoreGlobals>),
    row("~BTTooltip", "ZCtrlButton", clickedOf, &callWithControl<&OROWindow::onToolTipSwitch>),
};

enum class LinkKind { kPoti, kButton, kFader, kTextEdit, kPresetSize, kPresetType };

// One link (or, for the two preset-text combos, one connection) of the table.
struct OROLinkRow {
    const char* name;
    LinkKind kind;
    // The parameter number handed to the link. The two combo kinds don't read it, since their
    // handlers name the parameter themselves.
    int index;
};

// A name may stand here twice with different kinds: "~TailDelay" is both a fader and a text field,
// told apart by the class in the lookup, and both are linked to parameter 9.
const OROLinkRow kControlLinks[] = {
    {"~InGain", LinkKind::kPoti, 0},
    {"~InWidth", LinkKind::kPoti, 1},
    {"~OutWidth", LinkKind::kPoti, 2},
    {"~DWGain", LinkKind::kPoti, 3},
    {"~BTMuteIn", LinkKind::kButton, 111},
    {"~BTMonoIn", LinkKind::kButton, 112},
    {"~PresetSize", LinkKind::kPresetSize, 95},
    {"~PresetType", LinkKind::kPresetType, 94},
    {"~PresetApplication", LinkKind::kTextEdit, 96},
    {"~TailDelay", LinkKind::kFader, 9},
    {"~RoomSize", LinkKind::kFader, 11},
    {"~Ambience", LinkKind::kFader, 12},
    {"~Density", LinkKind::kFader, 10},
    {"~Color", LinkKind::kFader, 18},
    {"~TailDelay", LinkKind::kTextEdit, 9},
    {"~RoomSize", LinkKind::kTextEdit, 11},
    {"~Ambience", LinkKind::kTextEdit, 12},
    {"~Density", LinkKind::kTextEdit, 10},
    {"~Color", LinkKind::kTextEdit, 18},
};

// After the EQ links.
const OROLinkRow kButtonLinks[] = {
    {"~EQBTOn1", LinkKind::kButton, 55},         {"~EQBTOn2", LinkKind::kButton, 56},
    {"~EQBTOn3", LinkKind::kButton, 57},         {"~EQBTOn4", LinkKind::kButton, 58},
    {"~EQBTActive", LinkKind::kButton, 59},      {"~BTRemoveDirect", LinkKind::kButton, 102},
    {"~BTTrim", LinkKind::kButton, 103},         {"~BTERFirst", LinkKind::kButton, 30},
    {"~BTRTFirst", LinkKind::kButton, 30},       {"~BTERReverse", LinkKind::kButton, 23},
    {"~BTRTReverse", LinkKind::kButton, 23},     {"~BTPIReverse", LinkKind::kButton, 23},
    {"~BTEnvReverse", LinkKind::kButton, 23},    {"~BTERStereoMode", LinkKind::kButton, 22},
    {"~BTRTStereoMode", LinkKind::kButton, 22},  {"~BTEnvStereoMode", LinkKind::kButton, 22},
    {"~BTPIStereoMode", LinkKind::kButton, 101}, {"~FileText2", LinkKind::kButton, 101},
};

// The EQ nodes: 0 high shelf, 1 mid 1, 2 mid 2, 3 low shelf.
constexpr int kEQGainIds[4] = {46, 48, 51, 54};
// Has no entry for the shelves, so it is indexed by node - 1: node 1 uses 49 and node 2 uses 52.
constexpr int kEQQualityIds[2] = {49, 52}; // nodes 1 and 2
constexpr int kEQFrequencyIds[4] = {45, 47, 50, 53};
// The same numbers are linked to "~EQBTOn1" to "~EQBTOn4" in kButtonLinks, so each switch
// parameter has both a curve node and a button. A change of number has to be made in both places.
constexpr int kEQSwitchIds[4] = {55, 56, 57, 58};

// Null and controls of another class count as 0, that is as switched off.
int buttonState(ZCtrlBase* control) {
    return control != nullptr && control->isKindOf("ZCtrlButton")
               ? static_cast<ZCtrlButton*>(control)->value()
               : 0;
}

// The checked downcast used by the combo handlers; null means there is nothing to read, and they
// then write nothing.
ZCtrlComboBox* comboOf(ZCtrlBase* control) {
    return control != nullptr && control->isKindOf("ZCtrlComboBox") ? static_cast<ZCtrlComboBox*>(control)
                                                                    : nullptr;
}

// Files the link of one row (or, for the two preset-text combos, connects the window).
void fileLink(OROWindow& window, const OROLinkRow& row) {
    OROParameterModel& model = window.parameterModel();
    const char* name = row.name;
    // The kind decides both the class searched for and the link created, and the two must match
    // because the casts below are unchecked.
    switch (row.kind) {
    case LinkKind::kPoti:
        model.addLink(
            new OROPotiLink(row.index, static_cast<ZCtrlPoti*>(window.findChild(name, "ZCtrlPoti"))));
        break;
    case LinkKind::kButton:
        model.addLink(
            new OROButtonLink(row.index, static_cast<ZCtrlButton*>(window.findChild(name, "ZCtrlButton"))));
        break;
    case LinkKind::kFader:
        model.addLink(
            new OROFaderLink(row.index, static_cast<ZCtrlFader*>(window.findChild(name, "ZCtrlFader"))));
        break;
    case LinkKind::kTextEdit:
        model.addLink(new OROTextEditLink(
            row.index, static_cast<ZCtrlTextEdit*>(window.findChild(name, "ZCtrlTextEdit"))));
        break;
    case LinkKind::kPresetSize:
        // The result is tested here because a member of the combo is used at once. These combos
        // get a handler and no link, since their parameters are written as text.
        if (ZCtrlComboBox* combo = comboOf(window.findChild(name, "ZCtrlComboBox")))
            combo->itemChosen.connect(&window, &callWithControl<&OROWindow::onPresetSizeChosen>);
        break;
    case LinkKind::kPresetType:
        if (ZCtrlComboBox* combo = comboOf(window.findChild(name, "ZCtrlComboBox")))
            combo->itemChosen.connect(&window, &callWithControl<&OROWindow::onPresetTypeChosen>);
        break;
    }
}

} // namespace

// Looks up a control in two steps: first the container, if one is named, then the control inside
// it, by name and class or by class alone.
ZCtrlBase* OROWindow::findIn(const char* name, const char* cls, const char* inName,
                             const char* inClass) const {
    const ZCtrlBase* scope = this;
    if (inName != nullptr) {
        scope = findChild(inName, inClass);
        // A missing container ends the search. Searching the window instead could return a control
        // of the same name from another page, such as the other list's "~UserButton".
        if (scope == nullptr)
            return nullptr;
    }
    return name != nullptr ? scope->findChild(name, cls) : scope->findChildOfClass(cls);
}

// Expects the controls to exist already, since every lookup happens here and a control added later
// stays unconnected. Nothing guards against a second call, which would go through all the
// connections and links again.
void OROWindow::connectControls() {
    for (const OROControlName& r : OROControlNames) {
        ZCtrlBase* control = findIn(r.name, r.className, r.inName, r.inClass);
        // An absent control is skipped silently, so a misspelled name in the table shows only as a
        // control that does nothing.
        if (control == nullptr)
            continue;
        switch (r.receiver) {
        case Receiver::kWindow:
            r.signal(control).connect(this, r.callback);
            break;
        case Receiver::kControl:
            r.windowSignal(*this).connect(control, r.callback);
            break;
        case Receiver::kOtherControl:
            // The receiving list is looked up separately and may be missing even when the button
            // was found; the row is then skipped.
            if (ZCtrlBase* receiver = findChild(r.receiverName, "OROPresetBrowser"))
                r.signal(control).connect(receiver, r.callback);
            break;
        }
    }

    if (ZCtrlBase* found =
            findIn("~ImportAudioFileBrowser", "OROAudioFileBrowser", "~PageImport", "ZCtrlPage")) {
        std::string folder;
        // Reads the entry that onAudioFolderChanged writes, with the content folder as the
        // fallback. Section and value name must stay the same in both places.
        readRegistryString(getPluginEnvironment().registryKeyPath, folder, "Settings", "AudioDir",
                           contentFolder());
        // The table's connections already stand at this point, so a folderChanged signal emitted
        // while the folder is set would reach onAudioFolderChanged.
        static_cast<OROAudioFileBrowser*>(found)->setFolder(folder);
    }

    for (const OROLinkRow& link : kControlLinks)
        fileLink(*this, link);
    // Without an EQ control no node links are made, while the EQ buttons in kButtonLinks are still
    // handled below.
    if (ZCtrlBase* found = findChildOfClass("OROEQControl")) {
        auto* eq = static_cast<ZCtrlEQ*>(found);
        for (int node = 0; node < 4; ++node)
            _parameterModel.addLink(new OROEQGainLink(kEQGainIds[node], eq, node));
        // Only the two mid bands have a quality parameter, hence nodes 1 and 2 and the shifted
        // index.
        for (int node = 1; node <= 2; ++node)
            _parameterModel.addLink(new OROEQQualityLink(kEQQualityIds[node - 1], eq, node));
        for (int node = 0; node < 4; ++node)
            _parameterModel.addLink(new OROEQFrequencyLink(kEQFrequencyIds[node], eq, node));
        for (int node = 0; node < 4; ++node)
            _parameterModel.addLink(new OROEQSwitchLink(kEQSwitchIds[node], eq, node));
    }
    for (const OROLinkRow& link : kButtonLinks)
        fileLink(*this, link);

    if (ZCtrlBase* fileText3 = findChild("~FileText3", "ZCtrlButton"))
        fileText3->setVisibleAndInvalidate(false);

    // The three group pointers are read here, so they must be set before this method runs; a null
    // group is skipped and its knobs stay unconnected.
    for (ZCtrlBase* group : {_levelKnobs, _bipolarKnobs, _panKnobs}) {
        if (group == nullptr)
            continue;
        // The groups reuse the same five names, so the search starts at the group and not at the
        // window, which could return another group's knob.
        for (const char* name : {"~P1", "~P2", "~P3", "~P4", "~P5"}) {
            if (ZCtrlBase* knob = group->findChild(name, "ZCtrlPoti"))
                static_cast<ZCtrlPoti*>(knob)->valueChanged().connect(this, &callKnobTurned);
        }
    }
}

// The envelope's signal only says that something changed. The value is fetched here through the
// given getter, from the envelope found with the same lookup as in the table.
void OROWindow::writeEnvelopeValue(int id, float (OROEnvelope::*value)() const) {
    if (ZCtrlBase* envelope = findIn(nullptr, "OROEnvelope", "~PageEditEnvelope", "ZCtrlPage"))
        writeAutomated(id, (static_cast<OROEnvelope*>(envelope)->*value)());
}

// The handlers for the envelope, the pattern and the reverb mode write through the parameter model
// by way of this method; the other handlers in this group call the effect directly.
void OROWindow::writeAutomated(int id, float value) {
    _parameterModel.setParameter(id, value);
}

void OROWindow::onPatternChosen(ZCtrlBase* control) {
    if (control == nullptr || !control->isKindOf("ZCtrlButtonGroup"))
        return;
    const int selected = static_cast<ZCtrlButtonGroup*>(control)->value();
    // A negative value means no button is selected and nothing is written. Otherwise the buttons
    // map to steps of 0.05 starting above zero: button 0 writes 0.05 and button 3 writes 0.2.
    if (selected >= 0)
        writeAutomated(toIndex(ParamId::ERPattern), static_cast<float>(selected + 1) * 0.05f);
}

// The five envelope handlers differ only in the parameter and the getter, which must be kept as
// matching pairs.
void OROWindow::onAttackTime() {
    writeEnvelopeValue(toIndex(ParamId::AttackTime), &OROEnvelope::attackTime);
}

void OROWindow::onDecayTime() {
    writeEnvelopeValue(toIndex(ParamId::DecayTime), &OROEnvelope::decayTime);
}

void OROWindow::onLength() {
    writeEnvelopeValue(toIndex(ParamId::Length), &OROEnvelope::length);
}

void OROWindow::onAttackSlope() {
    writeEnvelopeValue(toIndex(ParamId::AttackSlope), &OROEnvelope::attackSlope);
}

void OROWindow::onDecaySlope() {
    writeEnvelopeValue(toIndex(ParamId::DecaySlope), &OROEnvelope::decaySlope);
}

void OROWindow::onRemoveSilence(ZCtrlBase* button) {
    // Any nonzero button value is written as exactly 1.0, unlike onRestoreGlobals and
    // onToolTipSwitch, which pass the button's value on as it is.
    _effect->setParameter(toIndex(ParamId::IRRemoveSilence), buttonState(button) != 0 ? 1.0f : 0.0f);
}

// "~BTRemoveDirect" also has an entry in kButtonLinks, so this button is served by a handler and
// by a link; consider both when changing either.
void OROWindow::onRemoveDirect(ZCtrlBase* button) {
    _effect->setParameter(toIndex(ParamId::IRDirectSwitch), buttonState(button) != 0 ? 1.0f : 0.0f);
}

void OROWindow::clearImportFiles() {
    // Includes the third import file, although onImportFileChosen sets only the first or, with the
    // control key, the second.
    for (ParamId id : {ParamId::ImportIRWaveFile1, ParamId::ImportIRWaveFile2, ParamId::ImportIRWaveFile3})
        _effect->setParameterFromText(toIndex(id), "");
}

void OROWindow::onAux1Chosen(ZCtrlBase* combo) {
    // The assignment is derived from the chosen text and not from the row number, so the combo's
    // entries need not be in caption order, but their texts must match the captions.
    if (ZCtrlComboBox* c = comboOf(combo))
        _effect->setParameter(toIndex(ParamId::AuxCtrl1Assignment),
                              static_cast<float>(findCaptionIndex(c->selectedText())));
}

void OROWindow::onAux2Chosen(ZCtrlBase* combo) {
    if (ZCtrlComboBox* c = comboOf(combo))
        _effect->setParameter(toIndex(ParamId::AuxCtrl2Assignment),
                              static_cast<float>(findCaptionIndex(c->selectedText())));
}

void OROWindow::onKnobModeChosen(ZCtrlBase* combo) {
    ZCtrlComboBox* c = comboOf(combo);
    // Here the row number itself is the stored value, so reordering the combo's entries would
    // change what a stored mode means. A negative index is no selection and is ignored.
    if (c != nullptr && c->selectedIndex() >= 0)
        _effect->setParameter(toIndex(ParamId::KnobMode), static_cast<float>(c->selectedIndex()));
}

void OROWindow::onCpuLoadChanged(ZCtrlBase* combo) {
    ZCtrlComboBox* c = comboOf(combo);
    if (c == nullptr || c->selectedIndex() < 0)
        return;
    const int chosen = c->selectedIndex();
    const int id = toIndex(ParamId::LatencyMode);
    // Choosing the current entry again ends here, which spares the user the message when nothing
    // has changed. The stored value is turned into an index by choiceIndex before the comparison.
    if (chosen == choiceIndex(_effect->getParameter(id)))
        return;
    // Written as the plain index, not scaled to 0..1, and before the message, so the setting is
    // already in place while the user reads it.
    _effect->setParameter(id, static_cast<float>(chosen));
    messageBox(productName, kCpuLoadMessage, kButtonOK);
}

void OROWindow::saveDefaultSettings() {
    // Success is silent; only a failed save is reported.
    if (!_effect->getSettingsStore().saveToRegistry())
        messageBox(productName, kSettingsNotSavedMessage, kButtonOK);
}

void OROWindow::onRestoreGlobals(ZCtrlBase* button) {
    _effect->setParameter(toIndex(ParamId::RestoreGlobalsInPreset), static_cast<float>(buttonState(button)));
}

void OROWindow::onToolTipSwitch(ZCtrlBase* button) {
    _effect->setParameter(toIndex(ParamId::ToolTipEnable), static_cast<float>(buttonState(button)));
}

void OROWindow::onPresetSizeChosen(ZCtrlBase* combo) {
    // Passes the text of the chosen entry, so the stored string is exactly what the combo shows,
    // whatever the entry's position.
    if (ZCtrlComboBox* c = comboOf(combo))
        _effect->setParameterFromText(toIndex(ParamId::RoomSizeString), c->selectedText().c_str());
}

void OROWindow::onPresetTypeChosen(ZCtrlBase* combo) {
    if (ZCtrlComboBox* c = comboOf(combo))
        _effect->setParameterFromText(toIndex(ParamId::RoomTypeString), c->selectedText().c_str());
}

// Changes one bit of the mode and leaves the others alone, so the two composer buttons can be
// switched independently. A null button reads as off and clears the bit.
void OROWindow::setRevModeBit(int bit, ZCtrlBase* button) {
    int mode = revMode();
    if (buttonState(button) != 0)
        mode |= bit;
    else
        mode &= ~bit;
    // The mode is stored in eighths: with mode 1, switching on bit 2 gives 3 and writes 0.375;
    // then clearing bit 1 gives 2 and writes 0.25. Eighths are exact in a float, so no rounding
    // creeps in.
    writeAutomated(toIndex(ParamId::RevMode), static_cast<float>(mode) * 0.125f);
    // Uses the mode just computed instead of reading the parameter back, so the buttons show what
    // was requested.
    showModeButtons(mode);
}

void OROWindow::onERComposer(ZCtrlBase* button) {
    // Bit 2 belongs to this button and bit 1 to onTailComposer; both are masks, not bit positions.
    setRevModeBit(2, button);
}

void OROWindow::onTailComposer(ZCtrlBase* button) {
    setRevModeBit(1, button);
}

// The channel buttons of the early, tail and envelope pages all come here and share _modelChannel,
// so a step on one page holds for the others.
void OROWindow::cycleModelChannel() {
    int channel = _modelChannel + 1;
    // With two channels the order is 0, 1, 0. The >= also returns to 0 when the count is zero or
    // has shrunk below the remembered channel.
    if (channel >= modelChannelCount())
        channel = 0;
    _modelChannel = channel;
    // Called after the new channel is stored, so that the views are not refreshed with the old
    // one.
    updateModelIRViews();
}

// Steps like cycleModelChannel but with its own channel and count, so browsing the imported
// response leaves the model's channel as it was.
void OROWindow::cycleImportChannel() {
    int channel = _importChannel + 1;
    if (channel >= importChannelCount())
        channel = 0;
    _importChannel = channel;
    updateImportIRViews();
}

// Takes a zero-based knob number, 0 to 4 when it comes from callKnobTurned. The display may be
// absent, and the call then has no effect.
void OROWindow::selectParameterDisplay(int knob) {
    if (_parameterDisplay != nullptr)
        _parameterDisplay->setValue(knob);
}
