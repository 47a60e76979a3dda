/*
 * Holds one value of a type chosen at run time and converts it to and from text. _type says which
 * member of _payload is in use; for strings that is an owned heap pointer, so changes of type go
 * through reset, which frees it. assign and the copy constructor pass the value through toString
 * and fromString, while operator= copies the payload itself. Number formatting and parsing both
 * run inside a CPOSCLocaleScope.
 */
#include "CPValue.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CPUtilities.h"
#include "os/CPOSLocale.h"

namespace {
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* fmt, ...) {
    // 64 bytes hold the longest result asked for here: a 64-bit long needs at most 20 characters,
    // and %g stays shorter.
    char buffer[64];
    va_list args;
    va_start(args, fmt);
    {
        CPOSCLocaleScope cLocale;
        std::vsnprintf(buffer, sizeof buffer, fmt, args);
    }
    va_end(args);
    return buffer;
}

bool equalsNoCase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (cpAsciiLower(a[i]) != cpAsciiLower(b[i]))
            return false;
    return true;
}

// Skips leading blanks as strtoul does, so that the sign is looked for where strtoul finds it.
bool startsNegative(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i < text.size() && text[i] == '-';
}
} // namespace

CPValue::CPValue() {
    _payload.raw = 0;
}

CPValue::CPValue(bool value) : _type(kCPValueBool) {
    _payload.raw = 0;
    _payload.b = value;
}

CPValue::CPValue(int value) : _type(kCPValueInt) {
    _payload.raw = 0;
    _payload.i = value;
}

CPValue::CPValue(long value) : _type(kCPValueLong) {
    _payload.raw = 0;
    _payload.l = value;
}

CPValue::CPValue(double value) : _type(kCPValueDouble) {
    _payload.raw = 0;
    _payload.d = value;
}

CPValue::CPValue(const std::string& value) : _type(kCPValueString) {
    _payload.raw = 0;
    _payload.s = new std::string(value);
}

CPValue::CPValue(const CPValue& other) {
    _payload.raw = 0;
    assign(other);
}

// Unlike assign, this takes over the type of other and gives a string its own copy. The self test
// matters: reset would free the string before it could be copied.
CPValue& CPValue::operator=(const CPValue& other) {
    if (this == &other)
        return *this;
    reset(other._type);
    if (other._type == kCPValueString)
        _payload.s = other._payload.s ? new std::string(*other._payload.s) : nullptr;
    else
        _payload = other._payload;
    return *this;
}

CPValue::~CPValue() {
    if (_type == kCPValueString)
        delete _payload.s;
}

void CPValue::reset(int type) {
    // The old type decides whether a string has to be freed, so this runs before _type changes.
    if (_type == kCPValueString)
        delete _payload.s;
    _payload.raw = 0;
    _type = type;
}

void CPValue::setString(const std::string& text) {
    reset(kCPValueString);
    _payload.s = new std::string(text);
}

std::string CPValue::asString() const {
    return (_type == kCPValueString && _payload.s) ? *_payload.s : std::string();
}

// Parses into the current type without changing it. Text that holds no number gives zero and still
// returns true; false comes only from a type without a case here, such as undefined.
bool CPValue::fromString(const std::string& text) {
    CPOSCLocaleScope cLocale;
    const char* s = text.c_str();
    switch (_type) {
    case kCPValueBool:
        _payload.b = equalsNoCase(text, "true") || text == "1";
        return true;
    case kCPValueChar: {
        int v = 0;
        std::sscanf(s, "%i", &v);
        _payload.c = static_cast<char>(v);
        return true;
    }
    case kCPValueByte: {
        unsigned int v = 0;
        std::sscanf(s, "%u", &v);
        _payload.uc = static_cast<unsigned char>(v);
        return true;
    }
    case kCPValueInt: {
        // Base 0 takes the base from the prefix: "0x1F" gives 31 and "010" gives 8.
        long v = std::strtol(s, nullptr, 0);
        // Saturate as a 32-bit strtol does.
        _payload.i = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        return true;
    }
    case kCPValueLong:
        _payload.l = std::strtol(s, nullptr, 0);
        return true;
    case kCPValueUInt: {
        unsigned long v = std::strtoul(s, nullptr, 0);
        // strtoul wraps a negative number instead of failing. With a 64-bit long, "-1" becomes
        // ULONG_MAX and the cast keeps its low 32 bits, 4294967295, while a plain "5000000000" is
        // capped at UINT_MAX.
        _payload.ui = (v > UINT_MAX && !startsNegative(text)) ? UINT_MAX : static_cast<unsigned int>(v);
        return true;
    }
    case kCPValueULong:
        _payload.ul = std::strtoul(s, nullptr, 0);
        return true;
    case kCPValueFloat: {
        float v = 0.0f;
        std::sscanf(s, "%g", &v);
        _payload.f = v;
        return true;
    }
    case kCPValueDouble: {
        // Read at single precision, then widened.
        float v = 0.0f;
        std::sscanf(s, "%g", &v);
        _payload.d = v;
        return true;
    }
    case kCPValueString:
        setString(text);
        return true;
    default:
        return false;
    }
}

std::string CPValue::toString() const {
    switch (_type) {
    case kCPValueUndefined:
        return "<undefined, type not handled>";
    case kCPValueBool:
        return _payload.b ? "true" : "false";
    case kCPValueChar:
        // Going through signed char makes the byte 0xFF print as -1 whether or not plain char is
        // signed on the platform.
        return format("%i", static_cast<int>(static_cast<signed char>(_payload.c)));
    case kCPValueByte:
        return format("%u", static_cast<unsigned int>(_payload.uc));
    case kCPValueInt:
        return format("%i", _payload.i);
    case kCPValueUInt:
        return format("%u", _payload.ui);
    case kCPValueFloat:
        return format("%g", static_cast<double>(_payload.f));
    case kCPValueDouble:
        return format("%g", _payload.d);
    case kCPValueLong:
        return format("%li", _payload.l);
    case kCPValueULong:
        return format("%lu", _payload.ul);
    case kCPValueString:
        return _payload.s ? *_payload.s : std::string();
    default:
        return "<unknown, type not handled>";
    }
}

// Converts other to the type this value already has; an undefined value first takes the type of
// other. An int that is assigned the double 2.7 goes through the text "2.7" and ends as 2.
void CPValue::assign(const CPValue& other) {
    if (this == &other)
        return;
    if (_type == kCPValueUndefined)
        reset(other._type);
    fromString(other.toString());
}

std::string CPValue::longToString(long value) {
    return CPValue(value).toString();
}

std::string CPValue::doubleToString(double value) {
    return CPValue(value).toString();
}
