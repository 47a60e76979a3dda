/*
 * Draws small pictures from formulas. A Shape gives a point's signed distance to an outline,
 * negative inside and positive outside, and a Paint gives the colour at a point; ImageCanvas::fill
 * asks both at the centre of a pixel and turns the distance into a smooth edge. The canvas holds
 * float RGBA with the colour already multiplied by alpha, and fill, text, drawMask and draw put
 * their pixels on it through blend. The colours passed in and the results of pixel and toBitmap
 * are 0xAARRGGBB with plain alpha, so the conversion happens at the way in and at the way out.
 */
#include "ImageCanvas.h"

#include "CPBitmap.h"
#include "CPUtf8.h"
#include "os/CPOSTypeface.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace imagegen {

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

// t is the place of the nearest point along the segment, held between the two ends. For
// (0,0)-(10,0) and the point (13,4), t is 1.3, becomes 1, and the distance to the end (10,0) is 5.
// A segment of no length counts as its first point.
double segmentDistance(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// The shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue.
float channelOf(unsigned int argb, int shift) {
    return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
}

// Values outside 0 to 1 are cut off first, so the result fits a byte and can be shifted into a
// colour without touching its neighbours. 0.5 gives 127.5 and rounds to 128.
unsigned int toByte(double v) {
    return static_cast<unsigned int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The faces of the generated text, opened once per size and weight.
CPOSTypeface* typeface(const TextStyle& style) {
    // Kept to the end of the process: the font engine may go before a static map would.
    static auto* faces = new std::map<std::tuple<int, bool>, std::unique_ptr<CPOSTypeface>>;
    // The text colour is not part of the key, since it does not change the face. A face that
    // failed to open stays null in the map and is tried again on the next call.
    auto& face = (*faces)[{style.pixelSize, style.bold}];
    if (!face) {
        CPOSFontRequest request;
        request.family = "Liberation Sans";
        request.pixelHeight = style.pixelSize;
        request.weight = style.bold ? 700 : 400;
        face = CPOSTypeface::open(request);
    }
    return face.get();
}

} // namespace

// Angles run clockwise from the top, as y grows downwards: 0 is above the centre, 90 to its right.
Point onCircle(double cx, double cy, double r, double degrees) {
    const double a = radians(degrees);
    return {cx + r * std::sin(a), cy - r * std::cos(a)};
}

Shape circle(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}

// The distance to the circle line itself, less half the width, so the stroke lies evenly on both
// sides of r.
Shape ring(double cx, double cy, double r, double width) {
    return [=](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; };
}

// Runs clockwise from a0 to a1, which has to be the larger, in the degrees of onCircle. Beyond the
// ends the distance is taken to the nearer end point, which makes round caps.
Shape arc(double cx, double cy, double r, double a0, double a1, double width) {
    const Point p0 = onCircle(cx, cy, r, a0), p1 = onCircle(cx, cy, r, a1);
    const double span = a1 - a0;
    return [=](double x, double y) {
        const double angle = std::atan2(x - cx, cy - y) * 180.0 / kPi;
        // The angle counted from a0, brought into 0 to 360; adding 720 keeps fmod's argument
        // positive. For an arc from -135 to 135 the top gives 135, within the span of 270, and the
        // bottom gives 315, outside it.
        const double along = std::fmod(angle - a0 + 720.0, 360.0);
        if (along <= span)
            return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2;
        return std::min(std::hypot(x - p0.x, y - p0.y), std::hypot(x - p1.x, y - p1.y)) - width / 2;
    };
}

Shape line(double x1, double y1, double x2, double y2, double width, bool roundCaps) {
    if (roundCaps)
        return [=](double x, double y) { return segmentDistance(x, y, x1, y1, x2, y2) - width / 2; };
    const double length = std::hypot(x2 - x1, y2 - y1);
    // The unit vector along the stroke; a line of no length takes the x direction instead of
    // dividing by zero.
    const double ux = length > 0 ? (x2 - x1) / length : 1.0, uy = length > 0 ? (y2 - y1) / length : 0.0;
    return [=](double x, double y) {
        // A box along the stroke: half length by half width around its middle.
        const double mx = x - (x1 + x2) / 2, my = y - (y1 + y2) / 2;
        const double qa = std::fabs(mx * ux + my * uy) - length / 2;
        const double qb = std::fabs(-mx * uy + my * ux) - width / 2;
        // Outside the box the first term is the distance to its edge or corner, inside it the
        // second is the negative depth. A line from (0,0) to (10,0) of width 2 gives 2 at (12,0)
        // and -1 at (5,0).
        return std::hypot(std::max(qa, 0.0), std::max(qb, 0.0)) + std::min(std::max(qa, qb), 0.0);
    };
}

Shape polyline(const std::vector<Point>& points, double width) {
    return [=](double x, double y) {
        // Starts as "far away", so a list without points covers nothing.
        double d = 1e9;
        for (std::size_t i = 1; i < points.size(); ++i)
            d = std::min(d,
                         segmentDistance(x, y, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y));
        if (points.size() == 1)
            d = std::hypot(x - points[0].x, y - points[0].y);
        return d - width / 2;
    };
}

Shape roundRect(double x0, double y0, double w, double h, double r) {
    // The radius cannot exceed half the shorter side: 8 on a 20 x 10 rectangle becomes 5. The
    // distance is then that of a box smaller by r on each side, less r, which rounds the corners.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    const double cx = x0 + w / 2, cy = y0 + h / 2;
    return [=](double x, double y) {
        const double qx = std::fabs(x - cx) - (w / 2 - r), qy = std::fabs(y - cy) - (h / 2 - r);
        return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
    };
}

Shape polygon(const std::vector<Point>& points) {
    return [=](double x, double y) {
        double d = 1e9;
        bool inside = false;
        // j trails i by one and starts at the last point, so the closing edge is included. With no
        // points the loop does not run.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            d = std::min(d, segmentDistance(x, y, a.x, a.y, b.x, b.y));
            // Flips inside for each edge that a ray from the point to the right crosses: an odd
            // number of crossings means inside. The first test also rules out level edges, so the
            // division is not by zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

Shape unite(const std::vector<Shape>& shapes) {
    return [=](double x, double y) {
        double d = 1e9;
        for (const Shape& s : shapes)
            d = std::min(d, s(x, y));
        return d;
    };
}

Shape subtract(Shape a, Shape b) {
    // Inside the result means inside a and outside b; negating b's distance turns it inside out.
    return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

unsigned int rgb(unsigned int hex) {
    return 0xFF000000u | (hex & 0xFFFFFFu);
}

// Scales the alpha already there and does not replace it: 0x80FFFFFF with 0.5 gives 0x40FFFFFF.
unsigned int withAlpha(unsigned int argb, double alpha) {
    return (toByte(channelOf(argb, 24) * alpha) << 24) | (argb & 0xFFFFFFu);
}

// Blends the three colour channels and keeps the alpha of a; callers that need the alpha blended
// do it themselves, as verticalGradient does.
unsigned int mix(unsigned int a, unsigned int b, double t) {
    unsigned int out = a & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= toByte(channelOf(a, shift) * (1 - t) + channelOf(b, shift) * t) << shift;
    return out;
}

Paint solid(unsigned int argb) {
    return [argb](double, double) { return argb; };
}

// Needs at least one stop, and the stops in rising position, where 0 is at y0 and 1 at y1. Before
// the first and after the last stop the colour stays constant. Two stops at one position make a
// hard step: up to it the first one counts, beyond it the second.
Paint verticalGradient(double y0, double y1, const std::vector<Stop>& stops) {
    return [=](double, double y) {
        const double t = y1 != y0 ? (y - y0) / (y1 - y0) : 0.0;
        if (t <= stops.front().position)
            return stops.front().argb;
        for (std::size_t i = 1; i < stops.size(); ++i)
            if (t <= stops[i].position) {
                const double span = stops[i].position - stops[i - 1].position;
                const double f = span > 0 ? (t - stops[i - 1].position) / span : 1.0;
                unsigned int c = mix(stops[i - 1].argb, stops[i].argb, f);
                const double alpha =
                    channelOf(stops[i - 1].argb, 24) * (1 - f) + channelOf(stops[i].argb, 24) * f;
                // mix has kept the first stop's alpha, so the colour is made opaque and then given
                // the blended alpha. From 0xFF to 0x00 the halfway alpha is 0x80.
                return withAlpha(c | 0xFF000000u, alpha);
            }
        return stops.back().argb;
    };
}

// The last position from the layout is the advance of the whole text. text() uses the same value
// for its anchor, so both agree; without a face the width is 0.
int textWidth(const std::string& text, const TextStyle& style) {
    CPOSTypeface* face = typeface(style);
    if (!face)
        return 0;
    std::vector<int> positions;
    face->layout(cpUtf8Decode(text), positions);
    return positions.back();
}

// Four floats a pixel, starting as fully transparent.
ImageCanvas::ImageCanvas(int width, int height)
    : _width(width), _height(height), _rgba(static_cast<std::size_t>(width) * height * 4, 0.0f) {}

// Source over destination for colours multiplied by alpha: half-covering white (0.5 in all four)
// over opaque black gives grey 0.5 with alpha 0.5 + 1 * 0.5 = 1. There is no range check, so
// callers keep x and y on the canvas.
void ImageCanvas::blend(int x, int y, const float s[4]) {
    float* d = &_rgba[(static_cast<std::size_t>(y) * _width + x) * 4];
    for (int c = 0; c < 4; ++c)
        d[c] = s[c] + d[c] * (1.0f - s[3]);
}

void ImageCanvas::fill(const Shape& shape, const Paint& paint, double opacity) {
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // An outline through the pixel's centre covers half of it; from half a pixel inside
            // the cover is full, from half a pixel outside it is zero.
            const double coverage = std::clamp(0.5 - shape(px, py), 0.0, 1.0) * opacity;
            if (coverage <= 0)
                continue;
            const unsigned int c = paint(px, py);
            const float a = static_cast<float>(channelOf(c, 24) * coverage);
            const float s[4] = {channelOf(c, 16) * a, channelOf(c, 8) * a, channelOf(c, 0) * a, a};
            blend(x, y, s);
        }
}

void ImageCanvas::text(double x, int baseline, const std::string& text, const TextStyle& style,
                       double anchor) {
    CPOSTypeface* face = typeface(style);
    if (!face || text.empty())
        return;
    const std::u32string characters = cpUtf8Decode(text);
    std::vector<int> positions;
    face->layout(characters, positions);
    // Anchor 0 puts x at the left end of the text, 0.5 at its middle and 1 at its right end. With
    // x 100, width 41 and anchor 0.5 the text starts at 79.5, rounded to 80.
    const int left = static_cast<int>(std::lround(x - anchor * positions.back()));
    // The font draws into a mask of canvas size, one byte of cover per pixel, which is then
    // coloured.
    std::vector<unsigned char> coverage(static_cast<std::size_t>(_width) * _height, 0);
    face->draw(characters, left, baseline, coverage.data(), _width, _height);
    for (int py = 0; py < _height; ++py)
        for (int px = 0; px < _width; ++px) {
            const unsigned char v = coverage[static_cast<std::size_t>(py) * _width + px];
            if (v == 0)
                continue;
            const float a = channelOf(style.argb, 24) * v / 255.0f;
            const float s[4] = {channelOf(style.argb, 16) * a, channelOf(style.argb, 8) * a,
                                channelOf(style.argb, 0) * a, a};
            blend(px, py, s);
        }
}

void ImageCanvas::blur(double sigma) {
    if (sigma <= 0)
        return;
    // Beyond three sigma the weights are negligible: sigma 1.5 gives radius 5 and 11 weights.
    const int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& k : kernel)
        k /= sum;
    // A Gaussian blur splits into a horizontal and a vertical pass, which costs two rows of
    // weights per pixel, not a square of them. A pass writes into a new buffer because its
    // neighbours still need the unblurred values.
    auto pass = [&](bool horizontal) {
        std::vector<float> out(_rgba.size(), 0.0f);
        for (int y = 0; y < _height; ++y)
            for (int x = 0; x < _width; ++x)
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = horizontal ? x + i : x, sy = horizontal ? y : y + i;
                    // Samples off the canvas are left out without adjusting the weights, so they
                    // act as transparent and the picture fades towards the border.
                    if (sx < 0 || sy < 0 || sx >= _width || sy >= _height)
                        continue;
                    const float* s = &_rgba[(static_cast<std::size_t>(sy) * _width + sx) * 4];
                    float* d = &out[(static_cast<std::size_t>(y) * _width + x) * 4];
                    for (int c = 0; c < 4; ++c)
                        d[c] += static_cast<float>(kernel[i + radius]) * s[c];
                }
        _rgba.swap(out);
    };
    pass(true);
    pass(false);
}

void ImageCanvas::drawMask(const CPBitmap& mask, int dx, int dy, unsigned int argb) {
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= _width || ty >= _height)
                continue;
            // Only the alpha of the mask counts; its own colours are ignored and argb gives the
            // colour. Parts that fall outside the canvas are cut off.
            const float a = channelOf(argb, 24) * channelOf(mask.pixel(x, y), 24);
            const float s[4] = {channelOf(argb, 16) * a, channelOf(argb, 8) * a, channelOf(argb, 0) * a, a};
            blend(tx, ty, s);
        }
}

void ImageCanvas::draw(const ImageCanvas& other, int dx, int dy) {
    for (int y = 0; y < other._height; ++y)
        for (int x = 0; x < other._width; ++x) {
            const int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= _width || ty >= _height)
                continue;
            // The other canvas is already multiplied by alpha, so its pixels can be blended as
            // they are.
            blend(tx, ty, &other._rgba[(static_cast<std::size_t>(y) * other._width + x) * 4]);
        }
}

unsigned int ImageCanvas::pixel(int x, int y) const {
    const float* p = &_rgba[(static_cast<std::size_t>(y) * _width + x) * 4];
    const unsigned int a = toByte(p[3]);
    // Alpha that rounds to 0 gives a plain 0, which also keeps the division below away from zero.
    if (a == 0)
        return 0;
    unsigned int out = a << 24;
    // Dividing by alpha gives the plain colour back: {0.25, 0, 0, 0.5} becomes 0x80800000.
    for (int c = 0; c < 3; ++c)
        out |= toByte(p[c] / p[3]) << (16 - 8 * c);
    return out;
}

void ImageCanvas::toBitmap(CPBitmap& bitmap) const {
    // The size is set before the pixel pointer is fetched, and the loops then overwrite the whole
    // bitmap.
    bitmap.resize(_width, _height);
    unsigned int* out = bitmap.writablePixels();
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x)
            out[static_cast<std::size_t>(y) * _width + x] = pixel(x, y);
}

} // namespace imagegen
