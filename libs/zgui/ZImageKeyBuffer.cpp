/*
 * Builds a cache key as zero-terminated text in a fixed array. The other append methods end in the
 * byte-wise append, which alone checks the room and sets the overflow flag.
 */
#include "ZImageKeyBuffer.h"

#include <charconv>
#include <cstring>

void ZImageKeyBuffer::append(const void* bytes, int n) {
    // The >= keeps one byte for the terminator: at length 1020, three more bytes fit and four are
    // refused whole.
    if (n < 0 || length + n >= kCapacity) {
        overflow = true;
        return;
    }
    std::memcpy(text + length, bytes, static_cast<std::size_t>(n));
    length += n;
    text[length] = 0;
}

void ZImageKeyBuffer::append(const char* textToAppend) {
    if (textToAppend)
        append(textToAppend, static_cast<int>(std::strlen(textToAppend)));
}

void ZImageKeyBuffer::appendChar(char c) {
    append(&c, 1);
}

void ZImageKeyBuffer::appendUnsigned(uint32_t v) {
    char digits[10];
    int n = 0;
    // Digits come out lowest first and are appended in reverse; the do loop lets 0 give "0".
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        appendChar(digits[--n]);
}

void ZImageKeyBuffer::appendInt(int32_t v) {
    if (v < 0) {
        appendChar('-');
        // Negating as unsigned also works for the smallest int, which gives 2147483648.
        appendUnsigned(0u - static_cast<uint32_t>(v));
    } else {
        appendUnsigned(static_cast<uint32_t>(v));
    }
}

void ZImageKeyBuffer::appendDouble(double v) {
    // "%lg" in the C locale: six significant digits.
    char number[64];
    const std::to_chars_result r = std::to_chars(number, number + sizeof number, v, std::chars_format::general, 6);
    append(number, static_cast<int>(r.ptr - number));
}

bool ZImageKeyBuffer::equals(const ZImageKeyBuffer& other) const {
    if (overflow || other.overflow)
        return false;
    return length == other.length && std::memcmp(text, other.text, static_cast<std::size_t>(length)) == 0;
}
