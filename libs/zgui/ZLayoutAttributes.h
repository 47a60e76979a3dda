#pragma once

#include "ZGeometry.h"

#include <string>

namespace XML {
class Element;
class Writer;
} // namespace XML

// Reading and writing of layout attribute values and of the small geometry child elements
// ("Position", "Size", "Offset", ...). Every reader takes the value the object holds now as its
// default, so an absent attribute keeps it.
struct ZLayoutAttributes {
    // Bounds of numbers taken from layouts: image and element sides, positions and offsets.
    static constexpr int kMaxImageSide = 16384;
    static constexpr int kMaxCoordinate = 1 << 24;

    // "true"/"True", "false"/"False"; anything else keeps the default.
    static bool readBool(const XML::Element& element, const char* name, bool defaultValue);
    // The leading number with base detection (decimal, 0x hexadecimal, leading 0 octal),
    // trailing text ignored, saturated to the int range.
    static int readInt(const XML::Element& element, const char* name, int defaultValue);
    // The leading decimal number; a value that reads as nan or infinite keeps the default and is
    // traced.
    // A 32-bit ARGB colour: decimal or hexadecimal up to 0xFFFFFFFF (negative values as their
    // 32-bit pattern); values beyond 32 bits saturate.
    static unsigned int readColor(const XML::Element& element, const char* name, unsigned int defaultValue);
    static float readFloat(const XML::Element& element, const char* name, float defaultValue);
    static std::string readText(const XML::Element& element, const char* name, const std::string& defaultValue);

    // Truncation toward zero of a layout computation, limited to +-kMaxCoordinate (nan gives 0).
    static int truncate(double value);
    // Truncation toward zero limited to the int range (nan gives 0).
    static int truncateInt32(double value);
    // A colour channel: 0 .. 255.
    static int readChannel(const XML::Element& element, const char* name, int defaultValue);
    static int clamp(long long value, int low, int high);

    // Geometry child elements, read with the current values as defaults.
    static void readIntPoint(const XML::Element& element, ZPoint& point);
    // Sides limited to 0 .. kMaxImageSide.
    static void readIntSize(const XML::Element& element, ZSize& size);
    static void readIntRect(const XML::Element& element, ZRect& rect);
    static void readFloatPair(const XML::Element& element, const char* first, const char* second, float& a,
                              float& b);
    static void readFloatRect(const XML::Element& element, float& left, float& top, float& right, float& bottom);

    // Written as empty elements with every attribute.
    static void writeIntPoint(XML::Writer& writer, const char* element, const ZPoint& point);
    static void writeIntSize(XML::Writer& writer, const char* element, const ZSize& size);
    static void writeIntRect(XML::Writer& writer, const char* element, const ZRect& rect);
    static void writeFloatPair(XML::Writer& writer, const char* element, const char* first, const char* second,
                               float a, float b);
    static void writeFloatRect(XML::Writer& writer, const char* element, float left, float top, float right,
                               float bottom);

    // Texts stored in layouts (tool tips, captions): backslash escapes first, then the XML
    // entities; read back in the reverse order ("&amp;" last), so every text survives a write
    // and a read. A carriage return is written as "\r" and read back as one.
    static std::string escapeText(const std::string& text);
    static std::string unescapeText(const std::string& text);
};
