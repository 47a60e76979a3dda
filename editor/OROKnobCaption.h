// One entry of the knob caption table: what a generic knob slot shows and which parameter it
// stands for in each reverb mode.
#pragma once

#include <string>

struct OROKnobCaption {
    std::string caption;
    // The parameter id for reverb modes 0-3; -1 takes the entry of the next lower mode.
    int parameter[4] = {-1, -1, -1, -1};
    // Offered in the aux combo boxes.
    bool auxSelectable = false;

    // -1 outside modes 0-3; else the mode's parameter, walking down while it is negative.
    int parameterForMode(int mode) const;
    // "TParam" and the caption without / \ > < | " : and blanks; empty for an empty caption.
    std::string imageName() const;
};
