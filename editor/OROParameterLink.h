#pragma once

#include "CPSignal.h"
#include "OROShownValue.h"

class OROParameterModel;
class ZCtrlBase;

// Binds one parameter index to one control. The control's signal writes the parameter through
// the model; update shows a value the model reports in the control. The link holds a counted
// reference to its control and listens to one of its signals with itself as the context.
class OROParameterLink {
public:
    // index -1 stands for no parameter; control may be null (such a link is never filed).
    OROParameterLink(int index, ZCtrlBase* control);
    OROParameterLink(const OROParameterLink&) = delete;
    OROParameterLink& operator=(const OROParameterLink&) = delete;
    // Disconnects from the control's signal, then releases the control.
    virtual ~OROParameterLink();

    // Shows value in the control; true when the control changed. While it runs, the control's
    // own signal writes nothing back, so a shown value never returns as an edit.
    virtual bool update(float value) = 0;

    int index() const { return _index; }
    OROParameterModel* model() const { return _model; }
    ZCtrlBase* control() const { return _control; }
    // Set by the model that files the link.
    void setModel(OROParameterModel* model) { _model = model; }

protected:
    // Connects callback to signal (a signal of the control) with the link as context.
    void listen(CPSignal& signal, CPSignalCallback callback);
    // Writes value through the model: nothing without a model or while update runs.
    void forward(float value);
    // Runs show with the echo guard raised; its answer.
    template <class F> bool guarded(F show) {
        const bool outer = _updating;
        _updating = true;
        const bool changed = show();
        _updating = outer;
        return changed;
    }
    bool updating() const { return _updating; }

    // The callback of the kinds that write what controlValue reads.
    static void forwardControlValue(void* context, void* argument);
    // The parameter value the control stands for now.
    virtual float controlValue() const { return 0.0f; }

private:
    int _index;
    OROParameterModel* _model = nullptr;
    ZCtrlBase* _control;
    CPSignal* _signal = nullptr;
    bool _updating = false;
};
