#pragma once

#include "CPSignal.h"

#include <string>

// The editing state of a single-line text field: caret, selection and the text being edited.
// Positions are character indices into the UTF-8 work string. Copies take the state, never the
// signals' connections.
struct ZTextInput {
    // Characters a field holds at most; longer pastes are cut.
    static constexpr int kDefaultMaxLength = 1024;

    ZTextInput() = default;
    ZTextInput(const ZTextInput& other);
    ZTextInput& operator=(const ZTextInput&) = delete;

    // Handles one key (code in the high 16 bits, character in the low 16) with the modifier
    // bits; text is the field's text, taken when the key begins an input. true when handled.
    bool handleKey(int key, int modifiers, const std::string& text);
    // Begins an input on text with the caret at cursor.
    void begin(const std::string& text, int cursor);
    bool inProgress() const { return _cursor >= 0; }

    int _cursor = -1;
    int _anchor = -1;
    std::string _inputString;
    std::string _workString;
    bool _forceUpper = false;
    int _maxLength = kDefaultMaxLength;
    // Each emits the address of a variable holding this record.
    CPSignal entered;
    CPSignal cancelled;
    CPSignal changed;

private:
    void emitWithSelf(CPSignal& signal);
    // Removes the characters [from, to) of the work string.
    void erase(int from, int to);
    // Inserts text at the caret as far as the maximum length allows and advances the caret.
    void insert(const std::string& text);
};
