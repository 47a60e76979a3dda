// The memory drawing surface that measures and renders text.
#pragma once

#include <string>
#include <vector>

class CPBitmap;
class CPFont;
class CPWidget;

struct CPTextSize {
    int width = 0;
    int height = 0;
};

// A memory drawing surface that measures text, finds caret positions and renders text into its
// bitmap. Texts are UTF-8; a "character" is one code point (a malformed byte counts as one).
// Measuring, caret positions and drawing use one layout rule (hinted advances in whole pixels,
// the face's kerning), so a caret always stands where the drawn glyph begins. Text is drawn at
// the font's resolution (96 dpi), whatever the widget.
class CPMemDC {
public:
    // widget: the window the text is for, or null for the screen.
    explicit CPMemDC(CPWidget* widget = nullptr);
    CPMemDC(const CPMemDC&) = delete;
    CPMemDC& operator=(const CPMemDC&) = delete;
    ~CPMemDC();

    int dpi() const { return _dpi; }

    // The text's advance width in pixels, the font's device height, and the baseline: one
    // pixel below the ascent scaled by 72 / dpi. A font that cannot be found measures 0 wide.
    void textExtent(const std::string& text, CPFont& font, CPTextSize& out, int& baseline);
    // Renders the text into bitmap(): a white image of the measured width by the device height
    // whose alpha is the glyph coverage (background pixels 0); empty for an empty text, a zero
    // extent or a font that cannot be found. Glyph parts outside the image are clipped.
    void renderText(const std::string& text, CPFont& font);
    // n + 1 values for a text of n characters: the caret position before each character, then
    // the end position (the last caret position + the last advance). An empty text gives {0}.
    void characterPositions(std::vector<int>& out, const std::string& text, CPFont& font);

    CPBitmap& bitmap() { return *_bitmap; }
    const CPBitmap& bitmap() const { return *_bitmap; }

private:
    int _dpi;
    CPBitmap* _bitmap; // owned
};
