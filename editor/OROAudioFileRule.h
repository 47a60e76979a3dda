#pragma once

#include "CPFind.h"

// Admits the files whose extension is wav, aif or aiff, in any case.
class OROAudioFileRule : public CPFindFileRule {
public:
    OROAudioFileRule() : CPFindFileRule("*") {}
    ~OROAudioFileRule() override = default;
    bool accept(CPFileInfo* entry) override;
};
