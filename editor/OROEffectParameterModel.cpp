/*
 * Passes parameter writes to the effect and notifies the linked controls when its value really
 * moved.
 */
#include "OROEffectParameterModel.h"

#include "ReverbEffect.h"

void OROEffectParameterModel::setParameterText(int index, const std::string& text) {
    if (index < 0 || !_effect)
        return;
    const float old = _effect->getParameter(index);
    _effect->setParameterFromText(index, text.c_str());
    // Read back because the effect may store something other than what was asked; the stored value
    // is the one compared and sent on.
    const float now = _effect->getParameter(index);
    if (now != old)
        notify(index, now);
}

void OROEffectParameterModel::setParameter(int index, float value) {
    if (index < 0 || !_effect)
        return;
    const float old = _effect->getParameter(index);
    _effect->setParameterAutomated(index, value);
    const float now = _effect->getParameter(index);
    if (now != old)
        notify(index, now);
}

std::string OROEffectParameterModel::getParameterText(int index) {
    if (!_effect)
        return " ";
    // A null string from the effect becomes an empty one, since std::string cannot be built from
    // null.
    const char* text = _effect->getParameterString(index);
    return text ? std::string(text) : std::string();
}
