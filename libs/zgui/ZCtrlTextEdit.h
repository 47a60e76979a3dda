#pragma once

#include "CPTimer.h"
#include "ZCtrlBase.h"
#include "ZTextInput.h"

#include <string>
#include <vector>

class ZGraphicText;

// A single-line text field. It shows its text through its "Text" graphic and, when editable,
// lets the user place a caret ("TCursor"), select ("TSelection"), type, delete, cut, copy and
// paste. A finished entry emits textEntered, an abandoned one textCancelled (with the address of
// a variable holding the field); edits in progress are not reported.
class ZCtrlTextEdit : public ZCtrlBase {
public:
    static constexpr unsigned kBlinkMs = 500;

    ZCtrlTextEdit();
    ZCtrlTextEdit(const ZCtrlTextEdit& other);
    ZCtrlTextEdit& operator=(const ZCtrlTextEdit&) = delete;
    ~ZCtrlTextEdit() override;
    ZGUI_CLASS(ZCtrlTextEdit, ZCtrlBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }
    void loaded() override;
    ZCtrlBase* clone() const override { return new ZCtrlTextEdit(*this); }
    void mouseMove(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    int keyDown(ZKeyEvent& e) override;
    void focusLost(ZCtrlBase* newFocus) override;
    void focusGained(ZCtrlBase* oldFocus) override;

    std::string text() const { return _text; }
    // Shows the text; neither ends an input nor emits.
    void setText(const std::string& text);
    // Puts the text into the "Text" graphic, realigns it and recomputes the character edges.
    void updateText();

    bool editable() const { return _editable; }
    void setEditable(bool editable) { _editable = editable; }
    bool forceUpper() const { return _input._forceUpper; }
    void setForceUpper(bool upper) { _input._forceUpper = upper; }
    int maxLength() const { return _input._maxLength; }
    void setMaxLength(int length) { _input._maxLength = length < 0 ? 0 : length; }
    const ZTextInput& input() const { return _input; }
    const std::vector<int>& charX() const { return _charX; }
    bool cursorOn() const { return _cursorOn; }
    CPTimer& blinkTimer() { return _blinkTimer; }

    CPSignal textEntered;
    CPSignal textCancelled;

private:
    static void onBlink(void* context, void* argument);
    static void onEntered(void* context, void* argument);
    static void onCancelled(void* context, void* argument);
    static void onChanged(void* context, void* argument);
    void connectHandlers();
    ZGraphicText* textGraphic();
    // The caret and the selection bar, created when the layout has none.
    ZGraphicBase* cursorGraphic();
    ZGraphicBase* selectionGraphic();
    ZGraphicBase* makeBar(const char* name, unsigned colour, int intensity);
    void computeCharX();
    // The character boundary a local x falls at or before.
    int indexAt(int x) const;
    int charXAt(int index) const;
    void updateCursor();
    void hideBar(ZGraphicBase* bar);

    bool _editable = true;
    std::string _text;
    bool _cursorOn = false;
    std::vector<int> _charX;
    ZTextInput _input;
    CPTimer _blinkTimer;
    int _savedAlign = 0;
};
