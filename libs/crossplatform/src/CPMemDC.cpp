#include "CPMemDC.h"

#include <vector>

#include "CPBitmap.h"
#include "CPFont.h"
#include "CPUtf8.h"
#include "os/CPOSTypeface.h"

namespace {
// Larger texts render to an empty bitmap rather than asking for gigabytes.
constexpr long long kMaxTextPixels = 64LL * 1024 * 1024;

// Brackets a use of the font as the Windows code brackets a selected font.
class FontUse {
public:
    FontUse(CPFont& font, int dpi) : _font(font), _dpi(font.beginUse(dpi)) {}
    ~FontUse() { _font.endUse(_dpi); }
    FontUse(const FontUse&) = delete;
    FontUse& operator=(const FontUse&) = delete;
    CPOSTypeface* face() const { return _font.handle(); }
    int dpi() const { return _dpi; }

private:
    CPFont& _font;
    int _dpi;
};
} // namespace

CPMemDC::CPMemDC(CPWidget*) : _dpi(CPFont::kScreenDpi), _bitmap(new CPBitmap) {}

CPMemDC::~CPMemDC() {
    delete _bitmap;
}

void CPMemDC::textExtent(const std::string& text, CPFont& font, CPTextSize& out, int& baseline) {
    FontUse use(font, _dpi);
    std::vector<int> positions{0};
    int ascent = 0;
    if (CPOSTypeface* face = use.face()) {
        face->layout(cpUtf8Decode(text), positions);
        ascent = face->ascent();
    }
    out.width = positions.back() > 0 ? positions.back() : 0;
    out.height = font.deviceHeight();
    baseline = static_cast<int>(static_cast<long long>(ascent) * 72 / use.dpi()) + 1;
}

void CPMemDC::renderText(const std::string& text, CPFont& font) {
    FontUse use(font, _dpi);
    CPTextSize size;
    int baseline = 0;
    textExtent(text, font, size, baseline);
    const long long pixels = static_cast<long long>(size.width) * size.height;
    CPOSTypeface* face = use.face();
    if (!face || size.width <= 0 || size.height <= 0 || pixels > kMaxTextPixels) {
        _bitmap->clear();
        return;
    }
    std::vector<unsigned char> coverage(static_cast<std::size_t>(pixels), 0);
    face->draw(cpUtf8Decode(text), 0, baseline, coverage.data(), size.width, size.height);
    _bitmap->resize(size.width, size.height);
    unsigned int* target = _bitmap->writablePixels();
    if (!target) {
        _bitmap->clear();
        return;
    }
    // White glyphs whose alpha is the coverage; uncovered pixels stay 0 (transparent).
    for (std::size_t i = 0; i < coverage.size(); ++i)
        target[i] = coverage[i] ? 0x00FFFFFFu | (static_cast<unsigned int>(coverage[i]) << 24) : 0u;
}

void CPMemDC::characterPositions(std::vector<int>& out, const std::string& text, CPFont& font) {
    FontUse use(font, _dpi);
    const std::u32string characters = cpUtf8Decode(text);
    if (CPOSTypeface* face = use.face()) {
        face->layout(characters, out);
    } else {
        // No font: every character stands at 0, so carets still have a place.
        out.assign(characters.size() + 1, 0);
    }
}
