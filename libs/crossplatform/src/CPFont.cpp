#include "CPFont.h"

#include <algorithm>

#include "CPUtf8.h"
#include "os/CPOSTypeface.h"

CPOSFont::CPOSFont() = default;

// A copy describes the same font but holds no OS font of its own until it is used.
CPOSFont::CPOSFont(const CPOSFont& other) : _dpi(other._dpi) {}

CPOSFont& CPOSFont::operator=(const CPOSFont&) {
    return *this;
}

CPOSFont::~CPOSFont() = default;

void CPOSFont::deleteFont() {
    _handle.reset();
}

CPFont::CPFont() : CPFont("Arial", 12) {}

CPFont::CPFont(const std::string& face, int size)
    : _face(face), _flags(kAntialiased), _size(size), _weight(40), _stretch(100) {}

CPFont::~CPFont() {
    deleteFont();
}

int CPFont::dpi() {
    if (_dpi < 0)
        _dpi = kScreenDpi;
    return _dpi;
}

int CPFont::deviceHeight() {
    long long height = _size;
    if (!pixelSize()) {
        const int resolution = dpi() > 0 ? dpi() : kScreenDpi;
        height = height * 72 / resolution;
    }
    return static_cast<int>(std::clamp<long long>(height, 0, kMaxPixelHeight));
}

CPLogFont CPFont::logFont() {
    CPLogFont lf;
    lf.height = -deviceHeight();
    lf.width = 0;
    lf.weight = static_cast<int>(std::clamp<long long>(static_cast<long long>(_weight) * 10, 0, 1000));
    lf.italic = italic();
    lf.quality = antialiased() ? kQualityAntialiased : kQualityPlain;
    lf.face = cpUtf8Truncate(_face, kMaxFaceLength);
    return lf;
}

void CPFont::createFont() {
    deleteFont();
    const CPLogFont lf = logFont();
    CPOSFontRequest request;
    request.family = lf.face;
    // A height of 0 asks Windows for its default size; nothing is drawn at 0 pixels anyway.
    request.pixelHeight = std::max(1, -lf.height);
    // Weight 0 is "don't care", which Windows maps to normal.
    request.weight = lf.weight > 0 ? lf.weight : 400;
    request.italic = lf.italic;
    request.antialiased = lf.quality == kQualityAntialiased;
    _handle = CPOSTypeface::open(request);
}

int CPFont::beginUse(int deviceDpi) {
    _dpi = deviceDpi > 0 ? deviceDpi : kScreenDpi;
    if (!_handle)
        createFont();
    ++_useCount;
    return _dpi;
}

void CPFont::endUse(int dpiValue) {
    _dpi = dpiValue;
    if (_useCount > 0)
        --_useCount;
    if (_useCount == 0)
        deleteFont();
}
