#pragma once

#include "OROParameterModel.h"

class ReverbEffect;

// The parameter model of the editor window, bound to its effect. Writes reach the effect as
// automated changes (the effect opens the host's edit of an automatable parameter once and
// reports the change); when the effect then holds a different value, every control linked to
// the index shows it.
class OROEffectParameterModel : public OROParameterModel {
public:
    explicit OROEffectParameterModel(ReverbEffect* effect) : _effect(effect) {}

    // Through the effect's typed entry (text to value, string actions); nothing for index < 0.
    void setParameterText(int index, const std::string& text) override;
    // The effect's setParameterAutomated; nothing for index < 0.
    void setParameter(int index, float value) override;
    // The effect's string of the index: the stored text of a string parameter, else the
    // display text (a single blank for an index without one).
    std::string getParameterText(int index) override;

    ReverbEffect* effect() const { return _effect; }

private:
    ReverbEffect* _effect;
};
