/*
 * Ties plain controls to model parameters in both directions. A constructor connects one signal of
 * the control, which sends edits towards the model with controlValue as the reading, while update
 * puts a parameter value on the control. Updates run inside guarded, so a signal the control emits
 * meanwhile is not taken for an edit. The text field goes its own way and exchanges strings with
 * the model.
 */
#include "OROControlLinks.h"

#include "OROParameterModel.h"
#include "ZCtrlButton.h"
#include "ZCtrlFader.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"

OROFaderLink::OROFaderLink(int index, ZCtrlFader* fader) : OROParameterLink(index, fader), _fader(fader) {
    if (_fader)
        listen(_fader->valueChanged(), &OROParameterLink::forwardControlValue);
}

// Compares the fader's value before and after, so a request that leaves the fader where it was
// returns false.
bool OROFaderLink::update(float value) {
    if (!_fader)
        return false;
    return guarded([&] {
        const float before = _fader->value();
        _fader->setValue(displayValue(value));
        return _fader->value() != before;
    });
}

// Has no null check: the constructor connects the signal only when there is a fader.
float OROFaderLink::controlValue() const {
    return _fader->value();
}

OROButtonLink::OROButtonLink(int index, ZCtrlButton* button)
    : OROParameterLink(index, button), _button(button) {
    if (_button)
        listen(_button->clicked(), &OROParameterLink::forwardControlValue);
}

bool OROButtonLink::update(float value) {
    if (!_button)
        return false;
    return guarded([&] { return _button->setValue(displayValue(value) >= 0.5f ? 1 : 0); });
}

float OROButtonLink::controlValue() const {
    return static_cast<float>(_button->value());
}

OROPotiLink::OROPotiLink(int index, ZCtrlPoti* knob) : OROParameterLink(index, knob), _knob(knob) {
    if (_knob)
        listen(_knob->valueChanged(), &OROParameterLink::forwardControlValue);
}

bool OROPotiLink::update(float value) {
    if (!_knob)
        return false;
    return guarded([&] { return _knob->setValue(displayValue(value)); });
}

float OROPotiLink::controlValue() const {
    return _knob->value();
}

// Mirrors in the same way as controlValue: a displayed 0.25 puts the knob at 0.75, and a knob at
// 0.75 reads as 0.25. Changing one side alone would make an edit come back as another value.
bool OROInvertedPotiLink::update(float value) {
    if (!knob())
        return false;
    return guarded([&] { return knob()->setValue(1.0f - displayValue(value)); });
}

float OROInvertedPotiLink::controlValue() const {
    return 1.0f - knob()->value();
}

OROTextEditLink::OROTextEditLink(int index, ZCtrlTextEdit* field)
    : OROParameterLink(index, field), _field(field) {
    if (_field)
        listen(_field->textEntered, &OROTextEditLink::onTextEntered);
}

// The field is left alone when it already shows the model's text.
bool OROTextEditLink::update(float) {
    if (!_field || !model())
        return false;
    const std::string text = model()->getParameterText(index());
    if (text == _field->text())
        return false;
    guarded([&] {
        _field->setText(text);
        return true;
    });
    return true;
}

void OROTextEditLink::onTextEntered(void* context, void*) {
    auto* self = static_cast<OROTextEditLink*>(context);
    OROParameterModel* model = self->model();
    if (!model || self->updating())
        return;
    // An entry that leaves the shown text as it was writes nothing: entering it again would
    // re-quantise the value to the precision of its display.
    const int index = self->index();
    // Index, field and model are copied to locals because setParameterText may delete this link;
    // self must not be used after that call.
    ZCtrlTextEdit* field = self->_field;
    const std::string text = field->text();
    if (text != model->getParameterText(index))
        model->setParameterText(index, text);
    // The entry may have re-bound the field (this link deleted, another filed in its place).
    if (OROParameterLink* link = model->findLink(index, field))
        link->update(0.0f);
}
