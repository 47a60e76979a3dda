/*
 * Edits one line of UTF-8 text from key events, counting positions in characters and turning them
 * into byte offsets where the string is cut or changed. An idle input has a negative caret, and
 * handleKey then accepts only Left, Right, Home and End, which begin an input on the passed text.
 * Once begun, each key has the selection worked out from caret and anchor before it moves,
 * deletes, finishes, uses the clipboard or types. Edits go through erase and insert and are
 * followed by the changed signal.
 */
#include "ZTextInput.h"

#include "CPClipboard.h"
#include "CPUtf8.h"
#include "CPWidget.h"

#include <algorithm>
#include <cwctype>

namespace {

// The command modifier of other platforms, accepted wherever Ctrl is asked for.
constexpr int kCommand = 128;

// Encodes by range: U+00E9 takes the two-byte branch and gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
// 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isControlCharacter(int c) {
    return c < 32 || c == 127;
}

// Line breaks and tabs of a pasted text become spaces: the field holds one line.
std::string singleLine(const std::string& text) {
    // Each replacement is one byte for one byte, so a CR LF pair becomes two spaces.
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return out;
}

// letter must be lower case, since the capital is derived from it: 'c' (99) also matches 67, 'C'.
bool isLetter(int character, char letter) {
    return character == letter || character == letter - 'a' + 'A';
}

} // namespace

// The signals are missing from the list, so they start without connections.
ZTextInput::ZTextInput(const ZTextInput& other)
    : _cursor(other._cursor), _anchor(other._anchor), _inputString(other._inputString),
      _workString(other._workString), _forceUpper(other._forceUpper), _maxLength(other._maxLength) {}

void ZTextInput::emitWithSelf(CPSignal& signal) {
    // The emitted address is that of a local variable, so a handler must copy the pointer out of
    // it before returning.
    ZTextInput* self = this;
    signal.emit(&self);
}

void ZTextInput::begin(const std::string& text, int cursor) {
    _cursor = cursor;
    // -1 means no anchor; 0 is a real one, before the first character.
    _anchor = -1;
    _inputString = text;
    _workString = text;
}

void ZTextInput::erase(int from, int to) {
    const std::size_t a = cpUtf8Offset(_workString, from);
    const std::size_t b = cpUtf8Offset(_workString, to);
    if (b > a)
        _workString.erase(a, b - a);
}

void ZTextInput::insert(const std::string& text) {
    // begin does not cut its text, so the work string may already exceed the limit; max keeps the
    // room from going negative. With a limit of 10 and 8 characters present, a paste of 5 inserts
    // 2.
    const int room = std::max(0, _maxLength - cpUtf8Length(_workString));
    const std::string piece = text.substr(0, cpUtf8Offset(text, room));
    _workString.insert(cpUtf8Offset(_workString, _cursor), piece);
    _cursor += cpUtf8Length(piece);
}

bool ZTextInput::handleKey(int key, int modifiers, const std::string& text) {
    const int code = (key >> 16) & 0xFFFF;
    const int character = key & 0xFFFF;
    const bool shift = (modifiers & kShift) != 0;
    const bool ctrl = (modifiers & (kControl | kCommand)) != 0;
    const bool alt = (modifiers & kAlt) != 0;
    const bool moveKey = code == kKeyLeft || code == kKeyRight || code == kKeyHome || code == kKeyEnd;

    // Other keys are left to the caller while no input is in progress.
    if (_cursor < 0) {
        if (!moveKey)
            return false;
        const bool toStart = code == kKeyLeft || code == kKeyHome;
        begin(text, toStart ? 0 : cpUtf8Length(text));
        return true;
    }

    const int length = cpUtf8Length(_workString);
    // begin stores the caret unchecked and the fields are public, so it is brought back within the
    // text before anything indexes by it.
    _cursor = std::min(_cursor, length);
    const bool hasSelection = _anchor >= 0;
    const int selStart = hasSelection ? std::min(std::min(_cursor, _anchor), length) : _cursor;
    const int selEnd = hasSelection ? std::min(std::max(_cursor, _anchor), length) : _cursor;
    const bool nonEmpty = selEnd > selStart;

    // Shift drops the anchor at the caret before the move, and later shifted moves keep it; a move
    // without Shift ends the selection.
    if (moveKey) {
        if (shift) {
            if (_anchor < 0)
                _anchor = _cursor;
        } else {
            _anchor = -1;
        }
    }
    // Removes the selection (if any), the caret at its start, nothing selected.
    auto replaceSelection = [&] {
        // Without a selection both ends equal the caret, so nothing is erased and typing can call
        // this unconditionally.
        erase(selStart, selEnd);
        _cursor = selStart;
        _anchor = -1;
    };

    // Decoded so that the word jumps below can index whole characters instead of UTF-8 bytes.
    const std::u32string chars = cpUtf8Decode(_workString);
    switch (code) {
    case kKeyHome:
        _cursor = 0;
        return true;
    case kKeyEnd:
        _cursor = length;
        return true;
    case kKeyLeft:
        if (_cursor > 0) {
            if (ctrl) {
                // Stops on the space before the word: in "ab cd" the caret goes from 5 to 2, and
                // from there to 0.
                int i = _cursor - 1;
                while (i >= 0 && chars[static_cast<std::size_t>(i)] != U' ')
                    --i;
                _cursor = std::max(i, 0);
            } else {
                --_cursor;
            }
        }
        return true;
    case kKeyRight:
        if (_cursor < length) {
            if (ctrl) {
                int i = _cursor + 1;
                while (i < length && chars[static_cast<std::size_t>(i)] != U' ')
                    ++i;
                _cursor = i;
            } else {
                ++_cursor;
            }
        }
        return true;
    case kKeyBack:
    case kKeyDelete: {
        bool deleted = false;
        // An anchor equal to the caret selects nothing, so the key then deletes a single
        // character.
        if (nonEmpty) {
            replaceSelection();
            deleted = true;
        } else if (code == kKeyBack && _cursor > 0) {
            erase(_cursor - 1, _cursor);
            --_cursor;
            deleted = true;
        } else if (code == kKeyDelete && _cursor < length) {
            erase(_cursor, _cursor + 1);
            deleted = true;
        }
        _anchor = -1;
        if (deleted)
            emitWithSelf(changed);
        return true;
    }
    case kKeyReturn:
        // The input ends before the signal goes out, so a handler sees it idle and may begin
        // another. The work string still holds the result.
        _cursor = _anchor = -1;
        emitWithSelf(entered);
        return true;
    case kKeyEscape:
        _cursor = _anchor = -1;
        emitWithSelf(cancelled);
        return true;
    default:
        break;
    }

    if (ctrl) {
        auto selected = [&] {
            const std::size_t a = cpUtf8Offset(_workString, selStart);
            return _workString.substr(a, cpUtf8Offset(_workString, selEnd) - a);
        };
        // The control code is accepted beside the letter, C being the third letter of the
        // alphabet.
        if (isLetter(character, 'c') || character == 3) {
            if (nonEmpty)
                clipboardSetText(selected());
            return true;
        }
        if (isLetter(character, 'x') || character == 24) {
            if (nonEmpty) {
                clipboardSetText(selected());
                replaceSelection();
                emitWithSelf(changed);
            }
            return true;
        }
        if (isLetter(character, 'v') || character == 22) {
            const std::string pasted = clipboardGetText();
            // An empty clipboard leaves the selection as it was.
            if (!pasted.empty()) {
                replaceSelection();
                insert(singleLine(pasted));
                emitWithSelf(changed);
            }
            return true;
        }
        return false;
    }
    // Lone surrogate halves are no characters of their own.
    if (alt || character == 0 || isControlCharacter(character) || (character >= 0xD800 && character <= 0xDFFF))
        return false;

    char32_t c = static_cast<char32_t>(character);
    if (_forceUpper)
        c = static_cast<char32_t>(std::towupper(static_cast<std::wint_t>(c)));
    std::string typed;
    appendUtf8(typed, c);
    // The selection goes first, which frees its room: in a full field a typed character can still
    // replace a selected one.
    replaceSelection();
    insert(typed);
    emitWithSelf(changed);
    return true;
}
