/*
 * Decides which parameter each of the window's knob slots controls. A slot holds a caption index;
 * the caption and the current reverb mode give a parameter, and the parameter's style picks the
 * knob group that shows it. fillKnobTables has to run first, since binding reads its caption and
 * style tables. Selecting an equaliser band, assigning an aux control or changing the mode all end
 * in bindKnobs, which replaces the links in _parameterModel slot by slot. _boundParameters
 * remembers what each slot was linked to, so that the old links can be found and removed.
 */
#include "OROWindow.h"

#include "OROControlLinks.h"
#include "OROEQControl.h"
#include "ReverbEffect.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"
#include "ZGraphicText.h"

#include <string>

namespace {

// One knob caption: its index in _knobCaptions, the parameter id for each of the reverb modes 0 to
// 3, and whether an aux control may be assigned to it.
struct CaptionRow {
    int index;
    const char* caption;
    int parameter[4];
    bool aux;
};

// What the knob slots can show. A row with one parameter stands for every reverb mode; the tail
// captions name the algorithmic tail's parameters in the modes with one (1 and 3).
constexpr int kAny = -1;
// The index is written out because equaliser bands and slots refer to it, so renumbering a row
// breaks them. No row has index 0, which leaves that entry blank for empty slots. "Size" is
// parameter 27 in modes 0 and 2 but 60 in modes 1 and 3, while "Spread" changes between modes 1
// and 2.
const CaptionRow kCaptionRows[] = {
    {1, "Pre-Delay", {4, kAny, kAny, kAny}, false},
    {2, "Size", {27, 60, 27, 60}, false},
    {3, "Main Time", {33, 13, 33, 13}, false},
    {4, "ER/Tail Balance", {5, kAny, kAny, kAny}, true},
    {5, "Spread", {26, 26, 8, 8}, true},
    {6, "Low Freq", {36, 16, 36, 16}, true},
    {7, "Low Time", {34, 14, 34, 14}, true},
    {8, "Main Time", {33, 13, 33, 13}, false},
    {9, "High Time", {35, 15, 35, 15}, true},
    {10, "High Freq", {37, 17, 37, 17}, true},
    {11, "Attack Slope", {39, kAny, kAny, kAny}, false},
    {12, "Attack Time", {38, kAny, kAny, kAny}, false},
    {13, "Length", {42, kAny, kAny, kAny}, false},
    {14, "Decay Time", {40, kAny, kAny, kAny}, false},
    {15, "Decay Slope", {41, kAny, kAny, kAny}, false},
    {16, "HS Freq", {45, kAny, kAny, kAny}, true},
    {17, "Mid1 Freq", {47, kAny, kAny, kAny}, true},
    {18, "Mid2 Freq", {50, kAny, kAny, kAny}, true},
    {19, "LS Freq", {53, kAny, kAny, kAny}, true},
    {20, "HS Gain", {46, kAny, kAny, kAny}, true},
    {21, "Mid1 Gain", {48, kAny, kAny, kAny}, true},
    {22, "Mid2 Gain", {51, kAny, kAny, kAny}, true},
    {23, "LS Gain", {54, kAny, kAny, kAny}, true},
    {24, "Mid1 Q", {49, kAny, kAny, kAny}, true},
    {25, "Mid2 Q", {52, kAny, kAny, kAny}, true},
    {26, "Gain", {104, kAny, kAny, kAny}, false},
    {27, "Offset", {28, kAny, kAny, kAny}, false},
    {28, "Direct", {29, kAny, kAny, kAny}, false},
    {29, "ER Start", {31, kAny, kAny, kAny}, false},
    {30, "ER End", {32, kAny, kAny, kAny}, false},
    {31, "Directivity", {43, kAny, kAny, kAny}, false},
    {32, "ER/Tail-Cross", {44, kAny, kAny, kAny}, false},
};

// The parameters shown by a bipolar knob (the import gain among them). Every other host parameter
// but the ER Pattern (a choice, no knob) and Directivity (inverted) shows on a level knob.
constexpr int kBipolarIds[] = {5, 14, 15, 34, 35, 39, 41, 46, 48, 51, 54, toIndex(ParamId::IRImportGain)};

// The slots of each equaliser band: 0 high shelf, 1 mid 1, 2 mid 2, 3 low shelf.
constexpr int kBandSlots[4][OROWindow::kKnobSlotCount] = {
    {0, 16, 20, 0, 0},
    {0, 17, 21, 24, 0},
    {0, 18, 22, 25, 0},
    {0, 19, 23, 0, 0},
};

// Size of the buffer that getParameterDisplay writes into.
constexpr int kParameterTextSize = 256;

} // namespace

// Rebuilds both tables from scratch.
void OROWindow::fillKnobTables() {
    // Clears every entry, including any that setAuxAssignment has written.
    for (OROKnobCaption& entry : _knobCaptions)
        entry = OROKnobCaption();
    for (const CaptionRow& row : kCaptionRows) {
        OROKnobCaption& entry = _knobCaptions[row.index];
        entry.caption = row.caption;
        for (int mode = 0; mode < 4; ++mode)
            entry.parameter[mode] = row.parameter[mode];
        entry.auxSelectable = row.aux;
    }

    // The general rule is set first and the exceptions after it; in the other order this loop
    // would overwrite them.
    for (int id = 0; id < kKnobStyleCount; ++id)
        _knobStyles[id] = id < kNumHostParams ? kLevel : kNone;
    for (int id : kBipolarIds)
        _knobStyles[id] = kBipolar;
    _knobStyles[toIndex(ParamId::Directivity)] = kInvertedLevel;
    _knobStyles[toIndex(ParamId::ERPattern)] = kNone;
}

// Takes caption indices, not parameter ids; 0 leaves a slot blank.
void OROWindow::setKnobSlots(int slot1, int slot2, int slot3, int slot4, int slot5) {
    _knobSlots[0] = slot1;
    _knobSlots[1] = slot2;
    _knobSlots[2] = slot3;
    _knobSlots[3] = slot4;
    _knobSlots[4] = slot5;
    bindKnobs();
}

// Reads mode, values and texts afresh, so it is also the way to refresh the slots when their
// captions have not changed.
void OROWindow::bindKnobs() {
    // Sets the button group to -1, which is no button's index, before the buttons get new
    // meanings.
    if (_parameterDisplay != nullptr)
        _parameterDisplay->setValue(-1);
    const int mode = revMode();
    for (int slot = 0; slot < kKnobSlotCount; ++slot)
        bindSlot(slot, mode);
}

void OROWindow::bindSlot(int slot, int mode) {
    // An index outside the caption table is treated as the blank entry 0.
    const int captionIndex = _knobSlots[slot] >= 0 && _knobSlots[slot] < kCaptionCount ? _knobSlots[slot] : 0;
    const OROKnobCaption& entry = _knobCaptions[captionIndex];
    const int parameter = entry.parameterForMode(mode);
    // A slot without a parameter still gets a level knob, standing at 0.
    const int style = parameter >= 0 ? knobStyle(parameter) : kLevel;
    const float value = parameter >= 0 ? _effect->getParameter(parameter) : 0.0f;
    const int previous = _boundParameters[slot];
    const std::string digit = std::to_string(slot + 1);

    ZCtrlBase* button =
        _parameterDisplay != nullptr ? _parameterDisplay->findChild("~BTP" + digit, "ZCtrlButton") : nullptr;
    if (button != nullptr) {
        if (auto* caption =
                dynamic_cast<ZGraphicText*>(button->graphics().findChild("~Caption", "ZGraphicText"))) {
            caption->invalidateAll();
            caption->setImage(entry.imageName());
            showText(caption, entry.caption);
        }
        if (auto* field = dynamic_cast<ZCtrlTextEdit*>(button->findChildOfClass("ZCtrlTextEdit"))) {
            // Removed under the previous parameter before the new link is added. This also matters
            // when the parameter stays the same, or each rebinding would leave one more link on
            // the field.
            _parameterModel.removeLink(previous, field);
            _parameterModel.addLink(new OROTextEditLink(parameter, field));
            // Starts out empty, so a slot without a parameter clears its field.
            char text[kParameterTextSize] = {};
            if (parameter >= 0)
                _effect->getParameterDisplay(parameter, text);
            field->setText(text);
            field->invalidateAll();
        }
    }

    // At most one knob of the slot shows: the one of the parameter's style.
    bindKnobGroup(_levelKnobs, slot, style == kLevel || style == kInvertedLevel, style == kInvertedLevel,
                  parameter, value);
    // The groups that don't match are called too: that is how their knobs get hidden and lose the
    // old link.
    bindKnobGroup(_bipolarKnobs, slot, style == kBipolar, false, parameter, value);
    bindKnobGroup(_panKnobs, slot, style == kPan, false, parameter, value);
    // Must stay last, since bindKnobGroup reads the old value to remove the previous links.
    _boundParameters[slot] = parameter;
}

// Binds or hides this slot's knob in one group. The knobs are named "~P1" and so on, one above the
// slot number. A missing group or knob is skipped.
void OROWindow::bindKnobGroup(ZCtrlBase* group, int slot, bool shown, bool inverted, int parameter,
                              float value) {
    if (group == nullptr)
        return;
    auto* knob = dynamic_cast<ZCtrlPoti*>(group->findChild("~P" + std::to_string(slot + 1), "ZCtrlPoti"));
    if (knob == nullptr)
        return;
    // Done before the test for shown, so a hidden knob no longer follows its former parameter.
    _parameterModel.removeLink(_boundParameters[slot], knob);
    if (!shown) {
        knob->setVisibleAndInvalidate(false);
        return;
    }
    if (inverted) {
        // The knob runs against the parameter: a value of 0.25 puts it at 0.75. The inverted link
        // goes with it, because a plain one would set later changes the wrong way round.
        knob->setValue(1.0f - value);
        _parameterModel.addLink(new OROInvertedPotiLink(parameter, knob));
    } else {
        knob->setValue(value);
        _parameterModel.addLink(new OROPotiLink(parameter, knob));
    }
    // Shown only after its value is set, so it doesn't appear at the old position.
    knob->setVisibleAndInvalidate(true);
}

// Puts the band's parameters on the slots. Band 1 gives 0, 17, 21, 24, 0: Mid1 Freq, Gain and Q in
// the middle, with the outer slots blank. A null control or a band outside 0 to 3 leaves the slots
// as they are.
void OROWindow::selectEQBand(OROEQControl* eq) {
    if (eq == nullptr)
        return;
    const int band = eq->band();
    if (band < 0 || band > 3)
        return;
    const int* slots = kBandSlots[band];
    setKnobSlots(slots[0], slots[1], slots[2], slots[3], slots[4]);
}

// Makes the caption entry auxEntry a copy of the chosen one, so a slot that holds auxEntry shows
// the chosen parameter. A captionIndex outside the table clears the assignment.
void OROWindow::setAuxAssignment(int captionIndex, int auxEntry, const char* comboName) {
    if (auxEntry < 0 || auxEntry >= kCaptionCount)
        return;
    auto* combo =
        comboName != nullptr ? dynamic_cast<ZCtrlComboBox*>(findChild(comboName, "ZCtrlComboBox")) : nullptr;
    OROKnobCaption& aux = _knobCaptions[auxEntry];
    if (captionIndex >= 0 && captionIndex < kCaptionCount) {
        const OROKnobCaption& chosen = _knobCaptions[captionIndex];
        // The combo box is set even if the assignment is unchanged, so that it agrees with the
        // parameter.
        if (combo != nullptr)
            combo->setSelectedText(chosen.caption);
        // Equal captions mean there is nothing to rebind. Entries 3 and 8 are both "Main Time",
        // but they also have the same parameters.
        if (aux.caption == chosen.caption)
            return;
        aux = chosen;
    } else {
        if (combo != nullptr)
            combo->setSelectedText("none");
        if (aux.caption.empty())
            return;
        aux = OROKnobCaption();
    }
    bindKnobs();
}

// The lowest index wins for a repeated caption, so "Main Time" gives 3, not 8. The -1 for an
// unknown text is a value that setAuxAssignment takes as no assignment.
int OROWindow::findCaptionIndex(const std::string& text) const {
    for (int i = 0; i < kCaptionCount; ++i)
        if (_knobCaptions[i].caption == text)
            return i;
    return -1;
}
