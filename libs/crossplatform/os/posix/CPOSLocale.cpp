/*
 * Puts the calling thread in the "C" locale while a scope object lives, then restores the previous
 * locale on that thread.
 */
#include "os/CPOSLocale.h"

#include <locale.h>

namespace {
locale_t cLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}
} // namespace

CPOSCLocaleScope::CPOSCLocaleScope() : _previous(nullptr) {
    locale_t c = cLocale();
    if (c)
        _previous = uselocale(c);
}

CPOSCLocaleScope::~CPOSCLocaleScope() {
    if (_previous)
        uselocale(static_cast<locale_t>(_previous));
}
