#pragma once

#include "OROParameterLink.h"

class ZCtrlButton;
class ZCtrlFader;
class ZCtrlPoti;
class ZCtrlTextEdit;

// The links of the plain controls. Each takes (index, control) and listens to one signal of the
// control: a fader's and a knob's valueChanged, a button's clicked, a field's textEntered.

// A fader: writes its value; shows a value with setValue (which emits, so the link's guard keeps
// the shown value from coming back as an edit).
class OROFaderLink : public OROParameterLink {
public:
    OROFaderLink(int index, ZCtrlFader* fader);
    bool update(float value) override;

protected:
    float controlValue() const override;

private:
    ZCtrlFader* _fader;
};

// A button: writes its state as a float; shows 1 for values >= 0.5, else 0.
class OROButtonLink : public OROParameterLink {
public:
    OROButtonLink(int index, ZCtrlButton* button);
    bool update(float value) override;

protected:
    float controlValue() const override;

private:
    ZCtrlButton* _button;
};

// A knob: writes and shows its value.
class OROPotiLink : public OROParameterLink {
public:
    OROPotiLink(int index, ZCtrlPoti* knob);
    bool update(float value) override;

protected:
    float controlValue() const override;
    ZCtrlPoti* knob() const { return _knob; }

private:
    ZCtrlPoti* _knob;
};

// A knob turned the other way: writes 1 - its value and shows 1 - the parameter.
class OROInvertedPotiLink : public OROPotiLink {
public:
    OROInvertedPotiLink(int index, ZCtrlPoti* knob) : OROPotiLink(index, knob) {}
    bool update(float value) override;

protected:
    float controlValue() const override;
};

// A value field: an entered text goes to the model as text when it differs from what the
// parameter shows, and the field then shows the effect's text of the parameter. update shows
// that text; the value itself is not read.
class OROTextEditLink : public OROParameterLink {
public:
    OROTextEditLink(int index, ZCtrlTextEdit* field);
    bool update(float value) override;

private:
    static void onTextEntered(void* context, void* argument);

    ZCtrlTextEdit* _field;
};
