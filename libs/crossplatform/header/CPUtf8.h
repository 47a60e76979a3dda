// UTF-8 decoding, character counts and offsets.
#pragma once

#include <cstddef>
#include <string>

// UTF-8 texts. A malformed or cut sequence, an overlong form, a surrogate or a value above
// U+10FFFF reads as one U+FFFD per offending byte, so every byte belongs to exactly one
// character and walking never stalls.

// The character at pos (pos < text.size()); pos moves past it.
char32_t cpUtf8Next(const std::string& text, std::size_t& pos);
std::u32string cpUtf8Decode(const std::string& text);
// The number of characters.
int cpUtf8Length(const std::string& text);
// The byte offset of the index-th character; text.size() for an index at or past the end,
// 0 for a negative one.
std::size_t cpUtf8Offset(const std::string& text, int index);
// The longest prefix of at most maxBytes bytes that does not end inside a sequence.
std::string cpUtf8Truncate(const std::string& text, std::size_t maxBytes);
