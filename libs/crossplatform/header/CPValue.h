// A typed value (bool, integers, floats, string) with text conversion, used for registry settings.
#pragma once

#include <string>

// Numbers are converted in the C locale whatever locale the process has set.
enum CPValueType {
    kCPValueUndefined = 0,
    kCPValueBool = 1,
    kCPValueChar = 2,
    kCPValueByte = 3,
    kCPValueInt = 4,
    kCPValueUInt = 5,
    kCPValueFloat = 6,
    kCPValueDouble = 7,
    kCPValueLong = 8,
    kCPValueULong = 9,
    kCPValueString = 10,
};

// A typed value with text conversion (the form in which settings are stored).
class CPValue {
public:
    CPValue();
    CPValue(bool value);
    CPValue(int value);
    CPValue(long value);
    CPValue(double value);
    CPValue(const std::string& value);
    CPValue(const char* value) : CPValue(std::string(value ? value : "")) {}
    CPValue(const CPValue& other);
    CPValue& operator=(const CPValue& other);
    ~CPValue();

    int type() const { return _type; }
    // Frees a string payload, clears the payload and sets the type.
    void reset(int type = kCPValueUndefined);
    void setString(const std::string& text);

    // Parses into the current type; false for an undefined value or an unknown type.
    bool fromString(const std::string& text);
    std::string toString() const;
    // Converts other into this value's type through text (an undefined value takes other's
    // type first).
    void assign(const CPValue& other);

    bool asBool() const { return _payload.b; }
    char asChar() const { return _payload.c; }
    unsigned char asByte() const { return _payload.uc; }
    int asInt() const { return _payload.i; }
    unsigned int asUInt() const { return _payload.ui; }
    float asFloat() const { return _payload.f; }
    double asDouble() const { return _payload.d; }
    long asLong() const { return _payload.l; }
    unsigned long asULong() const { return _payload.ul; }
    // The string payload; empty for a null payload or another type.
    std::string asString() const;

    static std::string longToString(long value);
    static std::string doubleToString(double value);

private:
    int _type = kCPValueUndefined;
    union Payload {
        bool b;
        char c;
        unsigned char uc;
        int i;
        unsigned int ui;
        float f;
        double d;
        long l;
        unsigned long ul;
        std::string* s;
        unsigned long long raw;
    } _payload;
};
