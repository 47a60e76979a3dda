/*
 * Combines source pixels with target pixels, one small rule per blit mode, and reads, writes and
 * keys the settings of those rules. The blits run through forEachPixel, which hands a function the
 * packed target and source pixel, alpha in the top byte, and stores what it returns. Settings
 * arrive through setters, which also derive fixed-point factors where a mode needs them, and a
 * blit copies them into locals before its loop. The weighted arithmetic runs in long long and is
 * limited to a byte per channel at the end.
 */
#include "ZBlitModes.h"

#include "CPImage.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

// Both pointers start at the first pixel of the request and advance by the width of their own
// image, as the two may differ. No bounds are tested here, so the request must already be clipped;
// a width or height of 0 or less draws nothing.
template <class F> void ZBlitMode::forEachPixel(CPImage* target, const ZBlitRequest& r, F combine) {
    const int targetWidth = target->width();
    const int sourceWidth = r.source->width();
    uint32_t* dst = target->bitmap()->writablePixels() + static_cast<std::ptrdiff_t>(r.dstY) * targetWidth + r.dstX;
    const uint32_t* src = r.source->bitmap()->pixels() + static_cast<std::ptrdiff_t>(r.srcY) * sourceWidth + r.srcX;
    for (int y = 0; y < r.height; ++y, dst += targetWidth, src += sourceWidth)
        for (int x = 0; x < r.width; ++x)
            dst[x] = combine(dst[x], src[x]);
}

namespace {

inline int channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

inline uint32_t clampToByte(long long v) {
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The blend of s over t with alpha a (1 .. 254) and the target alpha b.
inline uint32_t blendWith(uint32_t t, uint32_t s, long long a, long long b) {
    // The sum can pass 255 because the product is divided by 256: a = 128 over b = 255 gives 255 -
    // 127 + 128 = 256, which the clamp brings back to 255.
    long long alpha = b - ((b * a) >> 8) + a;
    uint32_t out = clampToByte(alpha) << 24;
    // The weights add up to 255 but the shift divides by 256, so white over white gives 254.
    // Callers return s or t directly at alpha 255 and 0, which keeps those pixels exact.
    for (int shift = 0; shift < 24; shift += 8)
        out |= clampToByte((channel(t, shift) * (255 - a) + channel(s, shift) * a) >> 8) << shift;
    return out;
}

} // namespace

void ZBMCopy::blit(CPImage* target, const ZBlitRequest& r) {
    forEachPixel(target, r, [](uint32_t, uint32_t s) { return s; });
}

uint32_t ZBMAlphaBlend::blend(uint32_t t, uint32_t s) {
    const int sa = static_cast<int>(s >> 24);
    if (sa == 0)
        return t;
    if (sa == 255)
        return s;
    return blendWith(t, s, sa, t >> 24);
}

void ZBMAlphaBlend::blit(CPImage* target, const ZBlitRequest& r) {
    forEachPixel(target, r, &ZBMAlphaBlend::blend);
}

// The threshold is part of the key because two modes of one class with different thresholds
// produce different pixels.
void ZBMThresholdMode::appendImageKey(ZImageKeyBuffer& key) const {
    key.append(className());
    key.appendChar(':');
    key.appendInt(_threshold);
}

// Goes through the setter with the default of the concrete class, 255 for ZBMAlphaCut and 0 for
// ZBMAlphaCopy.
void ZBMThresholdMode::readAttributes(XML::Element& element) {
    setThreshold(ZLayoutAttributes::readInt(element, "Threshold", _default));
}

void ZBMThresholdMode::writeAttributes(XML::Writer& writer) {
    writer.writeAttribute("Threshold", _threshold, _default);
}

void ZBMAlphaCut::blit(CPImage* target, const ZBlitRequest& r) {
    // Held as long long so that the unsigned alpha is compared as a signed number. A threshold of
    // 255 clears under opaque pixels alone, 0 clears everywhere and 256 nowhere.
    const long long threshold = _threshold;
    forEachPixel(target, r, [threshold](uint32_t t, uint32_t s) { return (s >> 24) >= threshold ? 0u : t; });
}

void ZBMAlphaCopy::blit(CPImage* target, const ZBlitRequest& r) {
    // The comparison is strict, unlike the one in ZBMAlphaCut: 0 copies all but fully transparent
    // pixels, 255 copies none and -1 copies all.
    const long long threshold = _threshold;
    forEachPixel(target, r, [threshold](uint32_t t, uint32_t s) { return (s >> 24) > threshold ? s : t; });
}

// Turns the multipliers into 16.16 fixed point for blit: 0.5 becomes 32768 and 1.0 becomes 65536.
// Both setters must end here, since blit reads the factors and not the floats.
void ZBMWeightedAlphaBlend::updateFactors() {
    _sourceFactor = ZLayoutAttributes::truncateInt32(static_cast<double>(_sourceAlphaMultiplier) * 65536);
    _destFactor = ZLayoutAttributes::truncateInt32(static_cast<double>(_destAlphaMultiplier) * 65536);
}

void ZBMWeightedAlphaBlend::setSourceAlphaMultiplier(float m) {
    _sourceAlphaMultiplier = m;
    updateFactors();
}

float ZBMWeightedAlphaBlend::sourceAlphaMultiplier() {
    updateFactors();
    return _sourceAlphaMultiplier;
}

void ZBMWeightedAlphaBlend::setDestAlphaMultiplier(float m) {
    _destAlphaMultiplier = m;
    updateFactors();
}

float ZBMWeightedAlphaBlend::destAlphaMultiplier() {
    updateFactors();
    return _destAlphaMultiplier;
}

void ZBMWeightedAlphaBlend::appendImageKey(ZImageKeyBuffer& key) const {
    key.append("ZBMWeightedAlphaBlend:");
    key.appendDouble(_sourceAlphaMultiplier);
    key.appendChar(',');
    key.appendDouble(_destAlphaMultiplier);
}

void ZBMWeightedAlphaBlend::blit(CPImage* target, const ZBlitRequest& r) {
    const long long sf = _sourceFactor;
    const long long df = _destFactor;
    forEachPixel(target, r, [sf, df](uint32_t t, uint32_t s) {
        // Weighted alphas beyond 0 .. 255 (multipliers outside 0 .. 1) are limited to it.
        long long a = (static_cast<long long>(s >> 24) * sf) >> 16;
        // A target alpha of 200 with multiplier 0.5 gives (200 * 32768) >> 16 = 100.
        long long b = (static_cast<long long>(t >> 24) * df) >> 16;
        a = a < 0 ? 0 : (a > 255 ? 255 : a);
        b = b < 0 ? 0 : (b > 255 ? 255 : b);
        // At both ends a pixel is returned with its stored alpha, so the target multiplier counts
        // only for pixels that are really blended.
        if (a == 0)
            return t;
        if (a == 255)
            return s;
        return blendWith(t, s, a, b);
    });
}

void ZBMWeightedAlphaBlend::readAttributes(XML::Element& element) {
    setSourceAlphaMultiplier(ZLayoutAttributes::readFloat(element, "SourceAlphaMultiplier", 1.0f));
    setDestAlphaMultiplier(ZLayoutAttributes::readFloat(element, "DestAlphaMultiplier", 1.0f));
}

void ZBMWeightedAlphaBlend::writeAttributes(XML::Writer& writer) {
    writer.writeAttribute("SourceAlphaMultiplier", _sourceAlphaMultiplier, 1.0f);
    writer.writeAttribute("DestAlphaMultiplier", _destAlphaMultiplier, 1.0f);
}

// Precomputes 65536 divided by the span on either side of the threshold, so blit needs no
// division: 128 gives 65536 / 128 = 512 below and 65536 / 127 = 516 above. The tests for 0 and 255
// avoid dividing by zero where a span is empty.
void ZBMHardLight::setThreshold(int t) {
    _threshold = t;
    _lowFactor = t == 0 ? 65536 : 65536 / t;
    _highFactor = t == 255 ? 65536 : static_cast<int>(65536LL / (255LL - t));
}

void ZBMHardLight::appendImageKey(ZImageKeyBuffer& key) const {
    key.append("ZBMHardLight:");
    key.appendInt(_threshold);
    key.appendChar(',');
    key.appendInt(_intensity);
}

void ZBMHardLight::blit(CPImage* target, const ZBlitRequest& r) {
    const long long threshold = _threshold;
    const long long low = _lowFactor;
    const long long high = _highFactor;
    const long long intensity = _intensity;
    forEachPixel(target, r, [=](uint32_t t, uint32_t s) {
        const long long sa = s >> 24;
        if (sa == 0)
            return t;
        // The strength of the effect for this pixel: intensity 128 at full alpha gives (128 * 255)
        // >> 8 = 127. With threshold 128 a source channel of 0 then darkens by 127 and one of 255
        // lightens by 126.
        const long long w = (intensity * sa) >> 8;
        // The target keeps its alpha; only its colours change.
        uint32_t out = t & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const long long c = channel(s, shift);
            long long v = channel(t, shift);
            if (c < threshold)
                v -= ((threshold - c) * low * w) >> 16;
            else
                v += ((c - threshold) * high * w) >> 16;
            out |= clampToByte(v) << shift;
        }
        return out;
    });
}

void ZBMHardLight::readAttributes(XML::Element& element) {
    setIntensity(ZLayoutAttributes::readInt(element, "Intensity", 128));
    setThreshold(ZLayoutAttributes::readInt(element, "Threshold", 128));
}

void ZBMHardLight::writeAttributes(XML::Writer& writer) {
    writer.writeAttribute("Intensity", _intensity, 128);
    writer.writeAttribute("Threshold", _threshold, 128);
}

void ZBMMultiply::appendImageKey(ZImageKeyBuffer& key) const {
    key.append("ZBMMultiply:");
    key.appendInt(_intensity);
}

// Builds the product as a new source pixel and leaves the blending to ZBMAlphaBlend. With
// intensity 512, channels 200 and 100 give (20000 >> 8) * 512 >> 8 = 78 * 2 = 156; 256 would be
// the plain product.
void ZBMMultiply::blit(CPImage* target, const ZBlitRequest& r) {
    const long long intensity = _intensity;
    forEachPixel(target, r, [intensity](uint32_t t, uint32_t s) {
        // The product carries the source's alpha, so transparent source pixels leave the target as
        // it was.
        uint32_t m = s & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const long long product = ((static_cast<long long>(channel(s, shift)) * channel(t, shift)) >> 8) * intensity;
            m |= clampToByte(product >> 8) << shift;
        }
        return ZBMAlphaBlend::blend(t, m);
    });
}

void ZBMMultiply::readAttributes(XML::Element& element) {
    setIntensity(ZLayoutAttributes::readInt(element, "Intensity", 512));
}

void ZBMMultiply::writeAttributes(XML::Writer& writer) {
    writer.writeAttribute("Intensity", _intensity, 512);
}
