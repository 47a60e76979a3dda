/*
 * Carries a control's changes to the model, and keeps the control referenced for as long as the
 * link exists.
 */
#include "OROParameterLink.h"

#include "OROParameterModel.h"
#include "ZCtrlBase.h"

OROParameterLink::OROParameterLink(int index, ZCtrlBase* control) : _index(index), _control(control) {
    if (_control)
        _control->addRef();
}

OROParameterLink::~OROParameterLink() {
    // Disconnecting comes first: the signal belongs to the control, which the release below may
    // destroy.
    if (_signal)
        _signal->disconnect(this);
    ZGUIObject::release(_control);
}

void OROParameterLink::listen(CPSignal& signal, CPSignalCallback callback) {
    // Only one signal is remembered for the destructor, so a different earlier one is dropped
    // here.
    if (_signal && _signal != &signal)
        _signal->disconnect(this);
    _signal = &signal;
    signal.connect(this, callback);
}

void OROParameterLink::forward(float value) {
    if (_updating || !_model)
        return;
    _model->setParameter(_index, value);
}

void OROParameterLink::forwardControlValue(void* context, void*) {
    auto* self = static_cast<OROParameterLink*>(context);
    self->forward(self->controlValue());
}
