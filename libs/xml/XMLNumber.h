// Number conversions of the XML library in the C locale.
#pragma once

// Number conversions in the C locale, whatever locale the process has set.

long xmlStrtol(const char* text, int base);
unsigned long xmlStrtoul(const char* text, int base);
double xmlStrtod(const char* text);
// Narrows like the hardware does (out-of-range values become infinities) without the undefined
// behaviour of a plain cast.
float xmlNarrowToFloat(double value);
