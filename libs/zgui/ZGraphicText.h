#pragma once

#include "ZFont.h"
#include "ZGraphicBase.h"

#include <string>
#include <vector>

// Shows a text rendered once with the platform's font rendering, coloured by the fill style. Its
// size always follows the text. With an Image it shows that (pre-rendered) image instead.
class ZGraphicText : public ZGraphicBase {
public:
    enum TextModeBits { kMultiLine = 1, kAutoBreak = 2 };

    // "Arial" at 12 points, antialiased, an empty text on one line.
    explicit ZGraphicText(ZGraphicBase* parent = nullptr, const char* name = nullptr);
    // Font, text and mode; the size is measured anew.
    ZGraphicText(const ZGraphicText& other);
    ZGUI_CLASS(ZGraphicText, ZGraphicBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    // The "Font" element besides the base's children.
    void readChildren(XML::Element& element, const XML::Binding* table) override;
    void writeChildren(XML::Writer& writer) override;
    void loaded() override;
    // Measures the text, takes that size, realigns and invalidates the whole graphic.
    void invalidateRect(const ZRect& r) override;
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicText(*this); }
    // The base key, then ":" width "," height " (" text ") (" font key ")".
    void appendImageKey(ZImageKeyBuffer& key) override;
    // Child graphics first, then the text rendered to <folder>/<source key>.ZIMG.
    void exportImages(const std::string& folder) override;

    void setText(const std::string& text);
    void setTextAndSize(const std::string& text);
    ZSize measureText(const std::string& text);
    // Caret positions of the text (one more than it has characters).
    void characterPositions(std::vector<int>& out);

    const std::string& text() const { return _text; }
    int textMode() const { return _textMode; }
    void setTextMode(int mode) { _textMode = mode; }
    ZFont& font() { return _font; }

private:
    static void readFont(XML::Element& element, void* self);
    // The text drawn into target (the source image left aside); false for an empty result.
    bool renderText(CPImage* target);
    // Distance of the lines of a multi-line text.
    int linePitch();

    ZFont _font;
    std::string _text;
    int _textMode = 0;
};
