// Platform layer: font faces (matching, metrics, layout and grey-scale rendering).
#pragma once

#include <memory>
#include <string>
#include <vector>

struct CPOSFontRequest {
    std::string family;  // handed to the font matcher as it stands
    int pixelHeight = 0; // the em height in pixels, clamped to 1..1024
    int weight = 400;    // OpenType weight, clamped to 1..1000
    bool italic = false;
    bool antialiased = true;
};

class CPOSTypeface {
public:
    // The face that matches the request best; null when no font can be found or opened.
    // The first call starts the font engine (nothing is loaded before).
    static std::unique_ptr<CPOSTypeface> open(const CPOSFontRequest& request);
    virtual ~CPOSTypeface() = default;

    // Pixels above the baseline as Windows reports them: round(usWinAscent x em / unitsPerEm)
    // (the face's ascender where the face has no OS/2 table).
    virtual int ascent() const = 0;
    virtual int descent() const = 0;
    // Pen positions of the text: the origin of each character, then the pen after the last
    // one (n + 1 values, {0} for an empty text). Hinted advances in whole pixels plus the
    // face's kerning between neighbours.
    virtual void layout(const std::u32string& text, std::vector<int>& positions) = 0;
    // Adds the glyph coverage (0..255, saturating) of the text laid out as above, the first
    // origin at (x, baseline), to a width x height 8-bit buffer (rows top-down, stride
    // width). Parts outside the buffer are clipped.
    virtual void draw(const std::u32string& text, int x, int baseline, unsigned char* coverage, int width,
                      int height) = 0;
    // The matched family and file (diagnostics and tests).
    virtual std::string familyName() const = 0;
    virtual std::string fileName() const = 0;
};
