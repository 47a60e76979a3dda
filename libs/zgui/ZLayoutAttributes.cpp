/*
 * Converts between XML attributes and the numbers, points, rectangles and texts of a layout.
 * Readers fetch the attribute text, return the given default when it is absent, and limit or
 * refuse what does not fit. The group readers take the current fields as defaults, so a partly
 * filled element changes just what it names. Writers emit one empty element with the same
 * attribute names. Text passes through a pair of escape functions that undo each other's steps in
 * reverse order.
 */
#include "ZLayoutAttributes.h"

#include "CPUtilities.h"
#include "XMLElement.h"
#include "XMLNumber.h"
#include "XMLWriter.h"

#include <climits>
#include <cmath>
#include <cstring>

bool ZLayoutAttributes::readBool(const XML::Element& element, const char* name, bool defaultValue) {
    bool value = defaultValue;
    element.getBool(name, value, defaultValue);
    return value;
}

// Takes 64 bits so that callers can limit a value before it is narrowed to int. low must not
// exceed high.
int ZLayoutAttributes::clamp(long long value, int low, int high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return static_cast<int>(value);
}

int ZLayoutAttributes::readInt(const XML::Element& element, const char* name, int defaultValue) {
    const char* text = element.getString(name, nullptr);
    if (!text)
        return defaultValue;
    // strtol saturates at the 64-bit limits; the int range is taken from there.
    return clamp(xmlStrtol(text, 0), INT_MIN, INT_MAX);
}

unsigned int ZLayoutAttributes::readColor(const XML::Element& element, const char* name, unsigned int defaultValue) {
    const char* text = element.getString(name, nullptr);
    if (!text)
        return defaultValue;
    // A colour may use all 32 bits, which readInt would cut at 0x7FFFFFFF. Negative numbers down
    // to INT_MIN are taken as the same bit pattern, so -1 gives 0xFFFFFFFF and -16777216 gives
    // 0xFF000000.
    long long value = xmlStrtol(text, 0);
    if (value > 0xFFFFFFFFLL)
        value = 0xFFFFFFFFLL;
    if (value < INT_MIN)
        value = INT_MIN;
    return static_cast<unsigned int>(value & 0xFFFFFFFFLL);
}

float ZLayoutAttributes::readFloat(const XML::Element& element, const char* name, float defaultValue) {
    const char* text = element.getString(name, nullptr);
    if (!text)
        return defaultValue;
    const float value = xmlNarrowToFloat(xmlStrtod(text));
    // Tested after narrowing, so the check applies to the very value that would be returned.
    if (!std::isfinite(value)) {
        debugTrace("%s: \"%s\" is not a finite number, kept %g", name, text, static_cast<double>(defaultValue));
        return defaultValue;
    }
    return value;
}

std::string ZLayoutAttributes::readText(const XML::Element& element, const char* name,
                                        const std::string& defaultValue) {
    const char* text = element.getString(name, nullptr);
    return text ? std::string(text) : defaultValue;
}

int ZLayoutAttributes::truncate(double value) {
    // NaN fails every comparison and would reach the cast, so it is sorted out first. Converting
    // NaN or a value outside the int range is undefined in C++, which is why the limits come
    // before the cast. Fractions are dropped towards zero: -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    if (value >= kMaxCoordinate)
        return kMaxCoordinate;
    if (value <= -kMaxCoordinate)
        return -kMaxCoordinate;
    return static_cast<int>(value);
}

int ZLayoutAttributes::truncateInt32(double value) {
    if (std::isnan(value))
        return 0;
    // The same order as in truncate, with the whole int range as limits; infinities end at INT_MAX
    // or INT_MIN.
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

int ZLayoutAttributes::readChannel(const XML::Element& element, const char* name, int defaultValue) {
    // The default is limited too, so the result is within 0 to 255 whatever is passed: 300 gives
    // 255.
    return clamp(readInt(element, name, defaultValue), 0, 255);
}

void ZLayoutAttributes::readIntPoint(const XML::Element& element, ZPoint& point) {
    // An absent x keeps the point's value, but that value is limited as well.
    point.x = clamp(readInt(element, "x", point.x), -kMaxCoordinate, kMaxCoordinate);
    point.y = clamp(readInt(element, "y", point.y), -kMaxCoordinate, kMaxCoordinate);
}

void ZLayoutAttributes::readIntSize(const XML::Element& element, ZSize& size) {
    // Sizes stop at 0 below, so a negative width reads as 0.
    size.width = clamp(readInt(element, "width", size.width), 0, kMaxImageSide);
    size.height = clamp(readInt(element, "height", size.height), 0, kMaxImageSide);
}

void ZLayoutAttributes::readIntRect(const XML::Element& element, ZRect& rect) {
    // The four sides are limited one by one and not compared, so right may be less than left.
    // Callers can therefore use the rectangle for four independent widths, as the bump cuts do.
    rect.left = clamp(readInt(element, "left", rect.left), -kMaxCoordinate, kMaxCoordinate);
    rect.top = clamp(readInt(element, "top", rect.top), -kMaxCoordinate, kMaxCoordinate);
    rect.right = clamp(readInt(element, "right", rect.right), -kMaxCoordinate, kMaxCoordinate);
    rect.bottom = clamp(readInt(element, "bottom", rect.bottom), -kMaxCoordinate, kMaxCoordinate);
}

void ZLayoutAttributes::readFloatPair(const XML::Element& element, const char* first, const char* second,
                                      float& a, float& b) {
    // Each value falls back by itself: if one is missing or not finite, the other is still taken.
    a = readFloat(element, first, a);
    b = readFloat(element, second, b);
}

void ZLayoutAttributes::readFloatRect(const XML::Element& element, float& left, float& top, float& right,
                                      float& bottom) {
    left = readFloat(element, "left", left);
    top = readFloat(element, "top", top);
    right = readFloat(element, "right", right);
    bottom = readFloat(element, "bottom", bottom);
}

void ZLayoutAttributes::writeIntPoint(XML::Writer& writer, const char* element, const ZPoint& point) {
    // The attributes have to be written between the start of the tag and its end. Their names
    // match those readIntPoint looks for, so both must change together.
    writer.beginStartTag(element);
    writer.writeAttribute("x", point.x);
    writer.writeAttribute("y", point.y);
    writer.endEmptyElement();
}

void ZLayoutAttributes::writeIntSize(XML::Writer& writer, const char* element, const ZSize& size) {
    writer.beginStartTag(element);
    writer.writeAttribute("width", size.width);
    writer.writeAttribute("height", size.height);
    writer.endEmptyElement();
}

void ZLayoutAttributes::writeIntRect(XML::Writer& writer, const char* element, const ZRect& rect) {
    writer.beginStartTag(element);
    writer.writeAttribute("left", rect.left);
    writer.writeAttribute("top", rect.top);
    writer.writeAttribute("right", rect.right);
    writer.writeAttribute("bottom", rect.bottom);
    writer.endEmptyElement();
}

void ZLayoutAttributes::writeFloatPair(XML::Writer& writer, const char* element, const char* first,
                                       const char* second, float a, float b) {
    writer.beginStartTag(element);
    writer.writeAttribute(first, a);
    writer.writeAttribute(second, b);
    writer.endEmptyElement();
}

void ZLayoutAttributes::writeFloatRect(XML::Writer& writer, const char* element, float left, float top,
                                       float right, float bottom) {
    writer.beginStartTag(element);
    writer.writeAttribute("left", left);
    writer.writeAttribute("top", top);
    writer.writeAttribute("right", right);
    writer.writeAttribute("bottom", bottom);
    writer.endEmptyElement();
}

std::string ZLayoutAttributes::escapeText(const std::string& text) {
    std::string out = text;
    // The backslash escapes go in first and the XML entities on top; unescapeText takes them off
    // from the outside in.
    escapeCString(out);
    escapeXMLText(out);
    return out;
}

std::string ZLayoutAttributes::unescapeText(const std::string& text) {
    // The XML entities first ("&amp;" last, so "&amp;lt;" gives "&lt;"), then the backslash
    // escapes; "\r" gives back the carriage return that escapeCString wrote as it.
    std::string out = text;
    unescapeXMLText(out);
    if (out.find('\\') == std::string::npos)
        return out;
    std::string result;
    // Each escape shrinks from two characters to one, so the result never outgrows this
    // reservation.
    result.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        // A backslash at the very end has no partner and is copied as it is.
        if (c == '\\' && i + 1 < out.size()) {
            const char e = out[i + 1];
            // Two parallel strings: the position of the letter in the first picks the character
            // from the second. For "\t" the letter is at index 3, where the second string holds
            // the tab.
            const char* from = "\\antr";
            const char* to = "\\\a\n\t\r";
            const char* hit = std::strchr(from, e);
            // strchr also finds the terminating zero, so a zero byte after a backslash must be
            // ruled out separately.
            if (hit && e) {
                result += to[hit - from];
                // Skips the escaped character, so an escaped backslash followed by n gives a
                // backslash and an n, not a line feed.
                ++i;
                continue;
            }
        }
        // An unknown escape loses nothing: for "\q" the backslash is copied here and the q in the
        // next round.
        result += c;
    }
    return result;
}
