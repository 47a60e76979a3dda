// A small anti-aliased drawing surface for the generated images: shapes are signed distance
// functions (negative inside, in pixels) whose coverage at a pixel centre is clamp(0.5 - d, 0, 1),
// composited source-over in premultiplied floating point. The result is straight-alpha ARGB, as
// the GUI's blit modes expect.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CPBitmap;

namespace imagegen {

// Signed distance of a point to a shape, in pixels: below 0 inside, above 0 outside.
using Shape = std::function<double(double x, double y)>;

// Angles are in degrees, 0 at 12 o'clock, growing clockwise (as a knob turns).
struct Point {
    double x;
    double y;
};
Point onCircle(double cx, double cy, double r, double degrees);

Shape circle(double cx, double cy, double r);
// A circle line of the given width centred on radius r.
Shape ring(double cx, double cy, double r, double width);
// A circular arc from a0 to a1 (a0 <= a1, degrees as above), width w, round ends.
Shape arc(double cx, double cy, double r, double a0, double a1, double width);
// A straight stroke; round ends reach half the width beyond the end points, butt ends stop there.
Shape line(double x1, double y1, double x2, double y2, double width, bool roundCaps = true);
// A poly-line of round-joined, round-capped strokes.
Shape polyline(const std::vector<Point>& points, double width);
Shape roundRect(double x, double y, double w, double h, double r);
// A closed polygon (even-odd inside rule).
Shape polygon(const std::vector<Point>& points);
Shape unite(const std::vector<Shape>& shapes);
// The parts of a that are not in b.
Shape subtract(Shape a, Shape b);

// 0xAARRGGBB helpers.
unsigned int rgb(unsigned int hex); // 0xRRGGBB, opaque
unsigned int withAlpha(unsigned int argb, double alpha);
unsigned int mix(unsigned int a, unsigned int b, double t); // a towards b by t, alpha of a

// What a shape is painted with: the colour at a pixel centre (straight alpha).
using Paint = std::function<unsigned int(double x, double y)>;
Paint solid(unsigned int argb);
// A vertical gradient between y0 and y1 through stops (position 0..1, colour), clamped outside.
struct Stop {
    double position;
    unsigned int argb;
};
Paint verticalGradient(double y0, double y1, const std::vector<Stop>& stops);

struct TextStyle {
    int pixelSize = 12;
    bool bold = false;
    unsigned int argb = 0xFFFFFFFFu;
};
// The advance width of a text in Liberation Sans (through the fonts the GUI uses).
int textWidth(const std::string& text, const TextStyle& style);

class ImageCanvas {
public:
    ImageCanvas(int width, int height);

    int width() const { return _width; }
    int height() const { return _height; }

    void fill(const Shape& shape, const Paint& paint, double opacity = 1.0);
    void fill(const Shape& shape, unsigned int argb, double opacity = 1.0) {
        fill(shape, solid(argb), opacity);
    }
    // A text whose baseline starts at (x, baseline); anchor 0 left, 0.5 centre, 1 right of x.
    void text(double x, int baseline, const std::string& text, const TextStyle& style, double anchor = 0.0);
    // Gaussian blur of every channel (premultiplied), standard deviation sigma.
    void blur(double sigma);
    // Paints argb through the alpha of a bitmap (e.g. rendered text) placed at an integer offset.
    void drawMask(const CPBitmap& mask, int dx, int dy, unsigned int argb);
    // Draws another canvas over this one at an integer offset.
    void draw(const ImageCanvas& other, int dx, int dy);

    unsigned int pixel(int x, int y) const;
    void toBitmap(CPBitmap& bitmap) const;

private:
    void blend(int x, int y, const float premultiplied[4]);

    int _width;
    int _height;
    std::vector<float> _rgba; // premultiplied, 0..1
};

} // namespace imagegen
