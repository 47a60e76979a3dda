/*
 * Decodes UTF-8 held in a std::string, one code point at a time. cpUtf8Next is the single step
 * that moves a byte position forward; decoding, counting, index-to-offset conversion and
 * truncation are loops over it, so they agree on where a character starts, even in malformed text.
 */
#include "CPUtf8.h"

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed sequence at pos, 0 when there is none.
std::size_t sequenceLength(const std::string& text, std::size_t pos, char32_t& value) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    std::size_t length;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - pos < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(c))
            return 0;
        value = (value << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the Unicode range. C0 80 decodes to 0,
    // which is below the two-byte minimum 0x80, so it counts as malformed.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

char32_t cpUtf8Next(const std::string& text, std::size_t& pos) {
    char32_t value = 0;
    const std::size_t length = sequenceLength(text, pos, value);
    if (length == 0) {
        // Skipping a single byte on failure keeps the loops below moving and lets decoding resume
        // at the next possible lead byte. E2 82 at the end of a text gives two replacement
        // characters.
        ++pos;
        return kReplacement;
    }
    pos += length;
    return value;
}

std::u32string cpUtf8Decode(const std::string& text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();)
        out += cpUtf8Next(text, pos);
    return out;
}

int cpUtf8Length(const std::string& text) {
    int count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        cpUtf8Next(text, pos);
    return count;
}

std::size_t cpUtf8Offset(const std::string& text, int index) {
    std::size_t pos = 0;
    for (int i = 0; i < index && pos < text.size(); ++i)
        cpUtf8Next(text, pos);
    return pos;
}

std::string cpUtf8Truncate(const std::string& text, std::size_t maxBytes) {
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        cpUtf8Next(text, pos);
        if (pos > maxBytes)
            break;
        // end follows pos only while the whole character fits: with maxBytes 4, two three-byte
        // characters are cut to 3 bytes.
        end = pos;
    }
    return text.substr(0, end);
}
