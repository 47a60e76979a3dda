#pragma once

#include <cstdint>

// The text under which a rendered image is cached: at most 1023 characters. A piece that does
// not fit is refused and flags the buffer as overflowed until it is reset; an overflowed key
// never equals another.
struct ZImageKeyBuffer {
    enum { kCapacity = 1024 };

    char text[kCapacity];
    int length;
    bool overflow;

    ZImageKeyBuffer() { reset(); }
    void reset() {
        length = 0;
        overflow = false;
        text[0] = 0;
    }
    bool overFlown() const { return overflow; }

    void append(const void* bytes, int n);
    void append(const char* textToAppend);
    void appendChar(char c);
    void appendUnsigned(uint32_t v);
    void appendInt(int32_t v);
    // As printf "%lg".
    void appendDouble(double v);
    bool equals(const ZImageKeyBuffer& other) const;
};
