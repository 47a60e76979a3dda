/*
 * Turns the effect's parameter values, strings and signal levels into what the window's controls
 * show. updateParameter hands a change first to _parameterModel, whose links serve the knobs bound
 * to the slots, then does the extra display work that certain ids need; updateParameterText covers
 * the strings. Both do nothing unless called on the thread held in _windowThread, and both count
 * the accepted calls in _updates. Apart from the meters, controls are looked up by name or class
 * at each change instead of being kept.
 */
#include "OROWindow.h"

#include "AEffGUIEditor.h"
#include "CPFileInfo.h"
#include "OROEnvelope.h"
#include "OROShownValue.h"
#include "ReverbEffect.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlFader.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"
#include "ZCtrlToolTip.h"
#include "ZGraphicText.h"

#include <algorithm>
#include <cmath>

namespace {

// Same order as the meters array in updateMeters, which pairs the two by index.
constexpr int kMeterIds[4] = {toIndex(ParamId::VUinL), toIndex(ParamId::VUinR), toIndex(ParamId::VUoutL),
                              toIndex(ParamId::VUoutR)};
// Indexed directly by parameter id in updateParameter, so the order must follow ids 0 to 3.
constexpr const char* kMainKnobs[4] = {"~InGain", "~InWidth", "~OutWidth", "~DWGain"};

// The button's state without a signal (nothing when it is missing).
void setButtonState(ZCtrlBase* button, int state) {
    if (button != nullptr && button->isKindOf("ZCtrlButton"))
        static_cast<ZCtrlButton*>(button)->setValue(state);
}

// The first text graphic of that name among a control's graphics.
ZGraphicText* textGraphic(ZCtrlBase* control, const char* name) {
    if (control == nullptr)
        return nullptr;
    // The class name given to findChild is what makes the static_cast valid.
    return static_cast<ZGraphicText*>(control->graphics().findChild(name, "ZGraphicText"));
}

// The ER pattern button of a pattern value: 0.05 the first, 0.75 the fifteenth.
int patternButton(float value) {
    // The added half makes the truncating cast round to the nearest button: 0.05 gives 0.5 and so
    // index 0, 0.75 gives 14.5 and so 14. A value of 0 gives -0.5, which also truncates to 0. The
    // clamp comes before the cast because converting an out-of-range float to int is undefined.
    const float index = displayValue(value) * 20.0f - 1.0f + 0.5f;
    return static_cast<int>(std::clamp(index, -1.0f, 1000.0f));
}

} // namespace

// Maps a linear level to a meter position from 0 to 1 in two straight pieces over dB. The lower
// half of the 60 dB range gets only a tenth of the meter, the upper half the rest.
float levelToMeter(float level) {
    if (!(level > 0.001f))
        return 0.0f; // also NaN
    if (level >= 1.0f)
        return 1.0f;
    const float dB = 20.0f * std::log10(level);
    // From -60 to -30 dB the position runs from 0 to 0.1: a level of 0.01 is -40 dB and gives
    // about 0.067.
    if (dB < -30.0f)
        return (dB + 60.0f) * 0.0033333334f;
    // From -30 to 0 dB it runs from 0.1 to 1, so the pieces meet at -30 dB: a level of 0.1 is -20
    // dB and gives 0.4.
    return (dB + 30.0f) * 0.03f + 0.1f;
}

void OROWindow::updateMeters() {
    ZCtrlFader* const meters[4] = {_vuInputL, _vuInputR, _vuOutputL, _vuOutputR};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        ZCtrlFader* meter = meters[i];
        if (meter == nullptr)
            continue;
        // Compared with the value read back from the fader, not with the computed one, so a change
        // the fader doesn't take up causes no redraw.
        const float before = meter->value();
        meter->setValue(levelToMeter(displayValue(_effect->getParameter(kMeterIds[i]))));
        changed |= meter->value() != before;
    }
    // One update for all four meters, and none while they stand still.
    if (changed)
        update();
}

// A default-constructed id stands for no thread, so this is false for every caller while no window
// thread is recorded.
bool OROWindow::onWindowThread() const {
    const std::thread::id thread = _windowThread.load();
    return thread != std::thread::id() && thread == std::this_thread::get_id();
}

void OROWindow::updateParameter(int id, float value) {
    if (id < 0 || id > kLastParamId || !onWindowThread())
        return;
    ++_updates;
    // Runs for every valid id, before the early return below, so linked knobs and text fields also
    // follow parameters that have no case in the switch.
    _parameterModel.notify(id, value);
    if (id >= toIndex(ParamId::InputMute))
        return;
    const int iv = choiceIndex(value);
    switch (id) {
    case 0:
    case 1:
    case 2:
    case 3:
        updateKnobText(id, value, kMainKnobs[id]);
        break;
    case toIndex(ParamId::RevMode): {
        // The mode is read through revMode(), not taken from value. Bit 0 drives ~BTTComposer and
        // bit 1 ~BTERComposer: mode 2 turns the first off and the second on.
        const int mode = revMode();
        setButtonState(findChild("~BTTComposer", "ZCtrlButton"), mode & 1);
        setButtonState(findChild("~BTERComposer", "ZCtrlButton"), (mode >> 1) & 1);
        showModeButtons(mode);
        updateIRInfo();
        // The reversed display needs mode 0 as well as the switch, so a mode change has to
        // evaluate it again, just as the IRReverse case does.
        showReversed(mode == 0 && _effect->getParameter(toIndex(ParamId::IRReverse)) >= 0.5f);
        // A caption can stand for a different parameter in each mode, so the slots must be bound
        // again even though their captions stay.
        bindKnobs();
        break;
    }
    case toIndex(ParamId::ERPattern):
        if (ZCtrlBase* group = findChild("~PatternButtons", "ZCtrlButtonGroup"))
            static_cast<ZCtrlButtonGroup*>(group)->setValue(patternButton(value));
        break;
    case toIndex(ParamId::IRStereoMode):
        updateModelIRViews();
        break;
    case toIndex(ParamId::IRReverse):
        showReversed(revMode() == 0 && displayValue(value) >= 0.5f);
        break;
    case toIndex(ParamId::AttackTime):
    case toIndex(ParamId::AttackSlope):
    case toIndex(ParamId::DecayTime):
    case toIndex(ParamId::DecaySlope):
    case toIndex(ParamId::Length):
        // Shown only: the envelope draws an attack beyond the decay as it is.
        if (ZCtrlBase* envelope = findChildOfClass("OROEnvelope"))
            static_cast<OROEnvelope*>(envelope)->showParameter(id, value);
        break;
    case toIndex(ParamId::ImportStereoSwitch):
        updateImportIRViews();
        break;
    case toIndex(ParamId::RestoreGlobalsInPreset):
        setButtonState(findChild("~BTRestore", "ZCtrlButton"), iv);
        break;
    case toIndex(ParamId::AuxCtrl1Assignment):
        // Besides the combo box this rewrites the aux caption entry, and rebinds the knobs when
        // that entry changes.
        setAuxAssignment(iv, kAux1Caption, "~AuxCtrl1");
        break;
    case toIndex(ParamId::AuxCtrl2Assignment):
        setAuxAssignment(iv, kAux2Caption, "~AuxCtrl2");
        break;
    case toIndex(ParamId::LatencyMode):
        if (ZCtrlBase* combo = findChild("~CPUcharge", "ZCtrlComboBox"))
            static_cast<ZCtrlComboBox*>(combo)->setSelectedIndex(iv);
        break;
    case toIndex(ParamId::ToolTipEnable):
        setButtonState(findChild("~BTTooltip", "ZCtrlButton"), iv);
        if (ZCtrlBase* tip = findChildOfClass("ZCtrlToolTip"))
            static_cast<ZCtrlToolTip*>(tip)->setEnabled(iv != 0);
        break;
    case toIndex(ParamId::KnobMode):
        if (ZCtrlBase* combo = findChild("~KnobMode", "ZCtrlComboBox"))
            static_cast<ZCtrlComboBox*>(combo)->setSelectedIndex(iv);
        // Choices 0 to 2 are used as they are; any other index falls back to the mode the host's
        // editor reports.
        setKnobMouseMode(iv >= 0 && iv <= 2 ? iv : hostKnobMode());
        break;
    default:
        break;
    }
}

// The cast yields null both for no editor and for one of another class; either way the result is
// 0.
int OROWindow::hostKnobMode() const {
    const auto* editor = dynamic_cast<const AEffGUIEditor*>(_effect->getEditor());
    return editor != nullptr ? editor->getKnobMode() : 0;
}

void OROWindow::updateParameterText(int id, const char* text) {
    if (!onWindowThread())
        return;
    ++_updates;
    // A null text is shown as an empty one, so the cases below need no null test.
    const std::string shown = text != nullptr ? text : "";
    switch (id) {
    case toIndex(ParamId::ModFileName):
        // Must come before updateIRInfo: it stores _modelIRSeconds, from which the length texts
        // are made.
        updateModelIRViews();
        updateIRInfo();
        bindKnobs();
        break;
    case toIndex(ParamId::RoomTypeString):
    case toIndex(ParamId::RoomSizeString):
        if (ZCtrlBase* combo = findChild(
                id == toIndex(ParamId::RoomTypeString) ? "~PresetType" : "~PresetSize", "ZCtrlComboBox"))
            static_cast<ZCtrlComboBox*>(combo)->setSelectedText(shown);
        break;
    case toIndex(ParamId::ApplicationString):
        if (ZCtrlBase* field = findChild("~PresetApplication", "ZCtrlTextEdit"))
            static_cast<ZCtrlTextEdit*>(field)->setText(shown);
        break;
    case toIndex(ParamId::ImportIRWaveFile1):
    case toIndex(ParamId::ImportIRWaveFile2):
    case toIndex(ParamId::ImportIRWaveFile3): {
        // The first file's text belongs to the page's sample control, the other two to buttons
        // that carry the same name as their text graphic.
        ZCtrlBase* holder = nullptr;
        const char* name = nullptr;
        if (id == toIndex(ParamId::ImportIRWaveFile1)) {
            holder = findIn(nullptr, "OROSampleControl", "~PageImport", "ZCtrlPage");
            name = "~FileText1";
        } else {
            name = id == toIndex(ParamId::ImportIRWaveFile2) ? "~FileText2" : "~FileText3";
            holder = findIn(name, "ZCtrlButton", "~PageImport", "ZCtrlPage");
        }
        // Only the name part of the path is shown.
        if (ZGraphicText* t = textGraphic(holder, name))
            t->setText(CPFileInfo(shown).name());
        updateImportIRViews();
        break;
    }
    default:
        break;
    }
}

void OROWindow::setPresetName(const char* name) {
    if (onWindowThread())
        showFieldText("~PresetName", name != nullptr ? name : "");
}

void OROWindow::showProcessing(bool busy) {
    if (onWindowThread())
        setProcessingVisible(busy);
}

// Returns true only when the visibility really changed; a missing box or a repeated request gives
// false and invalidates nothing.
bool OROWindow::setProcessingVisible(bool visible) {
    ZCtrlBase* box = findChild("~Process", "ZCtrlGroup");
    if (box == nullptr || box->isVisible() == visible)
        return false;
    box->setVisibleAndInvalidate(visible);
    return true;
}

void OROWindow::setViewState(const EditorViewState& state) {
    // The members receive only sanitized values, so getViewState may return something other than
    // what was passed in.
    const EditorViewState shown = sanitizedViewState(state);
    _topPage = shown.topPage;
    _editSection = shown.editSection;
    _modelChannel = shown.modelChannel;
    _importChannel = shown.importChannel;
    // A restored state shows at once once there is a layout; the build shows it otherwise.
    if (mainPageGroup() != nullptr)
        applyViewState();
}

EditorViewState OROWindow::getViewState() const {
    EditorViewState state;
    state.topPage = _topPage;
    state.editSection = _editSection;
    state.modelChannel = _modelChannel;
    state.importChannel = _importChannel;
    return state;
}

// Mode 0 shows all eight buttons, mode 1 the four Dir and First buttons, mode 2 only ~BTEnvelope,
// and mode 3 none.
void OROWindow::showModeButtons(int mode) {
    struct Shown {
        const char* name;
        bool visible;
    };
    const Shown buttons[] = {
        {"~BTRTReverse", mode == 0},
        {"~BTERReverse", mode == 0},
        {"~BTEnvReverse", mode == 0},
        {"~BTEnvelope", mode == 0 || mode == 2},
        {"~BTRTDir", mode == 0 || mode == 1},
        {"~BTERDir", mode == 0 || mode == 1},
        {"~BTRTFirst", mode == 0 || mode == 1},
        {"~BTERFirst", mode == 0 || mode == 1},
    };
    for (const Shown& b : buttons) {
        if (ZCtrlBase* button = findChild(b.name, "ZCtrlButton"))
            button->setVisibleAndInvalidate(b.visible);
    }
}

// The index selects how the value is formatted and knobName the knob whose "#Text" graphic
// receives it; the knob's position is not touched here.
void OROWindow::updateKnobText(int index, float value, const char* knobName) {
    ZCtrlBase* knob = findChild(knobName, "ZCtrlPoti");
    showText(textGraphic(knob, "#Text"), getParamDisplay(index, displayValue(value)));
}
