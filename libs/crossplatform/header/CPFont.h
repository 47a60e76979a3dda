// Font descriptions and their OS fonts, made on demand at 96 dpi.
#pragma once

#include <memory>
#include <string>

class CPOSTypeface;

// The OS side of a font. The OS font (`handle`) exists only while text is measured or drawn:
// between a beginUse and its matching endUse; nested uses share it. Copies take the
// description only, never the OS font.
class CPOSFont {
public:
    CPOSFont();
    CPOSFont(const CPOSFont&);
    CPOSFont& operator=(const CPOSFont&);

    // Makes the OS font from the description (an earlier one is deleted first).
    virtual void createFont() = 0;
    // The vertical resolution in dots per inch.
    virtual int dpi() = 0;
    virtual ~CPOSFont();

    // The OS font while in use; null otherwise and when no font could be found.
    CPOSTypeface* handle() const { return _handle.get(); }
    bool hasHandle() const { return _handle != nullptr; }
    int useCount() const { return _useCount; }

protected:
    void deleteFont();

    std::unique_ptr<CPOSTypeface> _handle;
    int _useCount = 0;
    int _dpi = -1; // -1 = not known yet
};

// What the OS font is made from, as a Windows LOGFONT would carry it (heights in pixels, a
// negative height being the em height).
struct CPLogFont {
    int height = 0;
    int width = 0;
    int weight = 400;
    bool italic = false;
    int quality = 5; // 5 = antialiased, 3 = not antialiased
    std::string face;
};

// A font description: face, size, weight and flags. The OS font is made on demand at a fixed
// 96 dpi, so text measures and renders the same on every machine; "Arial" is matched to a
// metric-compatible face.
class CPFont : public CPOSFont {
public:
    enum Flags { kItalic = 2, kPixelSize = 4, kAntialiased = 8 };
    static constexpr int kScreenDpi = 96;
    // Face names are cut to this many bytes (the OS limit), never inside a UTF-8 sequence.
    static constexpr int kMaxFaceLength = 31;
    // Pixel heights are clamped to 0..kMaxPixelHeight before a font is made.
    static constexpr int kMaxPixelHeight = 1024;
    static constexpr int kQualityAntialiased = 5;
    static constexpr int kQualityPlain = 3;

    // "Arial", size 12, antialiased, weight 40, stretch 100.
    CPFont();
    CPFont(const std::string& face, int size);
    CPFont(const CPFont&) = default;
    CPFont& operator=(const CPFont&) = default;
    ~CPFont() override;

    void createFont() override;
    // Fixed at 96 once first asked.
    int dpi() override;

    // The text height in pixels: the size for a pixel size, else trunc(size x 72 / dpi)
    // (a size of 12 gives 9 pixels at 96 dpi); clamped to 0..kMaxPixelHeight.
    int deviceHeight();
    // The description the OS font is made from (height -deviceHeight, weight x 10, ...).
    CPLogFont logFont();

    // Starts a measurement or drawing at the device's resolution: makes the OS font when
    // there is none, raises the use count and returns the resolution, which the caller hands
    // back to endUse.
    int beginUse(int deviceDpi = kScreenDpi);
    // Ends a use; the last one deletes the OS font.
    void endUse(int dpiValue);

    const std::string& face() const { return _face; }
    void setFace(const std::string& face) { _face = face; }
    int flags() const { return _flags; }
    void setFlags(int flags) { _flags = flags; }
    int size() const { return _size; }
    void setSize(int size) { _size = size; }
    // In tens of the OS weight: 40 normal, 100 bold.
    int weight() const { return _weight; }
    void setWeight(int weight) { _weight = weight; }
    // Percent; kept for layouts, not used by the OS font.
    int stretch() const { return _stretch; }
    void setStretch(int stretch) { _stretch = stretch; }

    bool italic() const { return (_flags & kItalic) != 0; }
    bool pixelSize() const { return (_flags & kPixelSize) != 0; }
    bool antialiased() const { return (_flags & kAntialiased) != 0; }

private:
    std::string _face;
    int _flags;
    int _size;
    int _weight;
    int _stretch;
};
