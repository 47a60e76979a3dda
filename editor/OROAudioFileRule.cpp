/*
 * Filters file entries by extension alone, once the base rule has accepted them.
 */
#include "OROAudioFileRule.h"

#include <cctype>
#include <string>

bool OROAudioFileRule::accept(CPFileInfo* entry) {
    if (!CPFindFileRule::accept(entry))
        return false;
    std::string extension = entry->extension();
    // tolower is undefined for negative values, which a plain char can hold, hence the unsigned
    // cast.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "wav" || extension == "aif" || extension == "aiff";
}
