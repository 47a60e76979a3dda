#include "XMLNumber.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// The C locale, made once; glibc's _l conversions take it explicitly, so the process locale (a
// host may set one with a decimal comma) never changes how layouts read.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

long xmlStrtol(const char* text, int base) {
    return strtol_l(text, nullptr, base, cLocale());
}

unsigned long xmlStrtoul(const char* text, int base) {
    return strtoul_l(text, nullptr, base, cLocale());
}

double xmlStrtod(const char* text) {
    return strtod_l(text, nullptr, cLocale());
}

float xmlNarrowToFloat(double value) {
    // Halfway between FLT_MAX and the next power of two; from there on, rounding gives infinity.
    const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (value >= overflow)
        return HUGE_VALF;
    if (value <= -overflow)
        return -HUGE_VALF;
    return static_cast<float>(value);
}
