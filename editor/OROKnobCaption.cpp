/*
 * Resolves a caption entry to its parameter for a mode and to its image name.
 */
#include "OROKnobCaption.h"

#include <cstring>

int OROKnobCaption::parameterForMode(int mode) const {
    if (mode < 0 || mode > 3)
        return -1;
    // With {5, -1, -1, 9}, mode 2 walks down to 5 and mode 3 gives 9.
    for (; mode >= 0; --mode)
        if (parameter[mode] >= 0)
            return parameter[mode];
    return -1;
}

std::string OROKnobCaption::imageName() const {
    if (caption.empty())
        return std::string();
    std::string name = "TParam";
    for (char c : caption)
        if (std::strchr("/\\><|\":", c) == nullptr && c != ' ')
            name += c;
    return name;
}
