/*
 * Builds the list of images the editor's skin is made of and renders an entry on request. An entry
 * holds a name, a size, a frame count, nine-part cuts, a usage note and a drawing function;
 * nothing is painted while the list is built, though knob captions are already measured with their
 * font. buildCatalog runs once, behind imageCatalog, and fills the list through small row helpers
 * whose lambdas call the shared drawing routines. renderImage then gives a drawing function one
 * canvas per frame and converts the result to a bitmap. Knob strips take their pointer and arc
 * positions from knobFrameAngle, so the layers of one knob agree frame by frame.
 */
#include "ImageCatalog.h"

#include "CPBitmap.h"
#include "CPFont.h"
#include "CPMemDC.h"
#include "OROKnobCaption.h"

#include <cmath>
#include <set>

namespace imagegen {

namespace {

// The editor's palette.
namespace colour {
// The palette values are 0xAARRGGBB and all fully opaque. Translucent uses get their alpha where
// they are painted, through withAlpha or the opacity argument of fill, so one entry serves both.
constexpr unsigned int panel = 0xFF23272Du;
constexpr unsigned int panelHeader = 0xFF2A2E35u;
constexpr unsigned int well = 0xFF111316u;
// The three surface shades go together as button states: surface at rest, surfaceHi under the
// mouse, surfaceLo while pressed.
constexpr unsigned int surface = 0xFF2D3239u;
constexpr unsigned int surfaceHi = 0xFF363C44u;
constexpr unsigned int surfaceLo = 0xFF24282Eu;
constexpr unsigned int border = 0xFF343941u;
constexpr unsigned int borderHi = 0xFF4A515Bu;
// Fill of controls in their off state: the pill switch when off and the fader groove right of the
// handle.
constexpr unsigned int zero = 0xFF3B414Au;
constexpr unsigned int textHi = 0xFFECEFF3u;
constexpr unsigned int text = 0xFFC9CED6u;
constexpr unsigned int textMid = 0xFF9BA3AFu;
constexpr unsigned int textLow = 0xFF6E7682u;
constexpr unsigned int textDisabled = 0xFF4C535Du;
constexpr unsigned int accent = 0xFFF2A541u;
constexpr unsigned int accentHi = 0xFFFFC46Bu;
constexpr unsigned int accentLo = 0xFFC7862Eu;
// Dark fill of switched-on faces, usually paired with an accent border. The hover and pressed
// versions of the on button are mixed from it, so changing it shifts those too.
constexpr unsigned int accentTint = 0xFF4A3E2Fu;
constexpr unsigned int accentTint2 = 0xFF3A3329u;
constexpr unsigned int danger = 0xFFE5534Bu;
constexpr unsigned int dangerTint = 0xFF4A2B2Bu;
constexpr unsigned int knobTop = 0xFF3E444Du;
constexpr unsigned int knobBottom = 0xFF262A30u;
constexpr unsigned int knobRim = 0xFF535A64u;
// Darkest tone, shared by the knob's ring track and the meter. The meter also draws its gaps in
// it, which is why they vanish on the unlit meter and show on the lit one.
constexpr unsigned int track = 0xFF0C0E10u;
constexpr unsigned int nodeCentre = 0xFF15171Au;
constexpr unsigned int switchKnobOn = 0xFF1B1E22u;
constexpr unsigned int folder = 0xFF8C96A3u;
constexpr unsigned int primaryText = 0xFF1A1408u;
constexpr unsigned int thumbHover = 0xFF6B7380u;
constexpr unsigned int toolTip = 0xFF343A43u;
constexpr unsigned int toolTipBorder = 0xFF4E5661u;
constexpr unsigned int white = 0xFFFFFFFFu;
constexpr unsigned int black = 0xFF000000u;
} // namespace colour

using Draw = std::function<void(ImageCanvas&, int)>;

// Table rows: a plain image, a nine-part image with its cuts, a film strip of kKnobFrames square frames.
ImageEntry plain(const std::string& name, int width, int height, const std::string& use, Draw draw) {
    // The initialisers follow ImageEntry's member order: name, width, height, frames, cuts, use,
    // draw. One frame and empty cuts mean a still image that is not divided into parts.
    return {name, width, height, 1, {}, use, std::move(draw)};
}

// The cuts read as left, top, right, bottom. Left plus right must stay below the width, and top
// plus bottom below the height, or no middle remains to fill a larger area.
ImageEntry ninePart(const std::string& name, int width, int height, Cuts cuts, const std::string& use,
                   Draw draw) {
    return {name, width, height, 1, cuts, use, std::move(draw)};
}

// Width and height are those of a single frame, not of the whole strip. The drawing function
// receives the frame number, from 0 to kKnobFrames - 1.
ImageEntry strip(const std::string& name, int size, const std::string& use, Draw draw) {
    return {name, size, size, kKnobFrames, {}, use, std::move(draw)};
}

// A stroke along the outline of a rounded rectangle, centred on it.
Shape rectOutline(double x, double y, double w, double h, double r, double width) {
    // Cuts a rectangle shrunk by half the stroke out of one grown by half the stroke. The badge
    // frame (0.5, 0.5, 25, 11, radius 2, width 1) becomes 0, 0, 26 x 12 with radius 2.5 minus 1,
    // 1, 24 x 10 with radius 1.5: a line exactly on the outermost pixels. The inner radius is held
    // at 0 or more for strokes wider than twice the corner radius.
    return subtract(
        roundRect(x - width / 2, y - width / 2, w + width, h + width, r + width / 2),
        roundRect(x + width / 2, y + width / 2, w - width, h - width, std::max(r - width / 2, 0.0)));
}

// A flat face with a 1 px border inside its edge (no border when border is 0), inset by inset.
void face(ImageCanvas& c, double r, unsigned int fill, unsigned int border, double inset = 0) {
    // Works from the canvas size, so the same call suits an image of any size; inset leaves a
    // transparent margin on all four sides.
    const double w = c.width() - 2 * inset, h = c.height() - 2 * inset;
    if (border) {
        // The border is a ring and not a full rectangle under the fill, so its colour never lies
        // beneath the face. The inner corner radius is r - 1, which needs r to be at least 1 when
        // there is a border.
        c.fill(
            subtract(roundRect(inset, inset, w, h, r), roundRect(inset + 1, inset + 1, w - 2, h - 2, r - 1)),
            border);
        c.fill(roundRect(inset + 1, inset + 1, w - 2, h - 2, r - 1), fill);
    } else {
        // With border 0 the fill takes the whole rectangle, including the pixel the border would
        // have used, so the outer size is the same either way.
        c.fill(roundRect(inset, inset, w, h, r), fill);
    }
}

// A nine-part face image of radius r: the corners and a 2 px tiled middle.
ImageEntry ninePartFace(const std::string& name, int r, unsigned int fill, unsigned int border,
                       const std::string& use, int inset = 0) {
    // The cut covers the margin, the corner radius and one more pixel, so no part of a rounded
    // corner falls into the tiled middle. Radius 4 without inset gives cuts of 5 and a 12 x 12
    // image; radius 3 with inset 2 gives cuts of 6 and 14 x 14.
    const int cut = r + 1 + inset;
    const int size = 2 * cut + 2;
    return {name, size, size, 1, {cut, cut, cut, cut}, use, [=](ImageCanvas& c, int) {
                face(c, r, fill, border, inset);
            }};
}

// ---- Knobs

struct KnobGeometry {
    // The order of these members matters: they are initialised as declared, and the radii and
    // widths are computed from k, so k has to come before them.
    double size, k, c, ringRadius, ringWidth, bodyRadius;
    // Measures are given for a 64 px knob and scaled by k. Size 64 has k = 1, centre 32, ring
    // radius 27.5 and body radius 20.5; size 56 has k = 0.875, centre 28, ring radius 24.0625 and
    // body radius 17.9375.
    explicit KnobGeometry(double s)
        : size(s), k(s / 64.0), c(s / 2.0), ringRadius(27.5 * k), ringWidth(4.0 * k), bodyRadius(20.5 * k) {}
};

// Selects what is added to the ring track: nothing for a level knob, the centre tick for a bipolar
// one, the tick and the letters L and R for a pan knob.
enum class KnobKind { kLevel, kBipolar, kPan };

// Paints the layers from the simplest kind up and returns as soon as the kind needs no more, so a
// pan knob gets all that a bipolar one has. At size 64 the tick runs from y = 0.3 to 2.3. It has
// butt ends because round ones would reach 0.6 px further and be clipped by the top edge of the
// image.
void drawKnobTrack(ImageCanvas& c, const KnobGeometry& g, KnobKind kind) {
    // The track is 1.5 k wider than the value arc drawn over it, so at size 64 a dark rim of 0.75
    // px stays visible on both sides of the arc.
    c.fill(arc(g.c, g.c, g.ringRadius, -135, 135, g.ringWidth + 1.5 * g.k), colour::track);
    if (kind == KnobKind::kLevel)
        return;
    // The centre tick at 12 o'clock, outside the ring.
    c.fill(line(g.c, g.c - g.ringRadius - 4.2 * g.k, g.c, g.c - g.ringRadius - 2.2 * g.k, 1.2 * g.k, false),
           colour::textLow);
    if (kind != KnobKind::kPan)
        return;
    // The letters sit just below the two ends of the ring. At size 64 the left end point is about
    // (11.1, 52.9), which puts the L centred on x = 9.1 with its baseline at 61. The baseline is
    // rounded because text takes a whole pixel there. Text size and offsets do not scale with k.
    const TextStyle style{9, true, colour::textLow};
    const Point l = onCircle(g.c, g.c, g.ringRadius + 2, -135), r = onCircle(g.c, g.c, g.ringRadius + 2, 135);
    c.text(l.x - 2, static_cast<int>(std::lround(l.y + 8)), "L", style, 0.5);
    c.text(r.x + 2, static_cast<int>(std::lround(r.y + 8)), "R", style, 0.5);
}

// Draws the value arc alone, on an otherwise empty frame, so that it can lie over the separate
// track image. A level arc grows from the left end at -135 degrees, a bipolar one from 12 o'clock
// in either direction.
void drawKnobRing(ImageCanvas& c, const KnobGeometry& g, int frame, bool bipolar,
                  unsigned int argb = colour::accent) {
    const double angle = knobFrameAngle(frame);
    const double from = bipolar ? 0.0 : -135.0;
    // An arc has round ends, so even one of zero length would leave a dot as wide as the ring.
    // Frame 0 of a level strip, at -135 degrees, is therefore empty, as is the frame of a bipolar
    // strip that falls on 0 degrees.
    if (std::fabs(angle - from) < 0.5)
        return; // no value to show: the track alone
    // arc expects its start not to exceed its end. A bipolar value left of the centre, say at -45
    // degrees, has to be passed as -45 to 0, hence min and max.
    c.fill(arc(g.c, g.c, g.ringRadius, std::min(from, angle), std::max(from, angle), g.ringWidth), argb);
}

void drawKnobHoverRing(ImageCanvas& c, const KnobGeometry& g) {
    c.fill(ring(g.c, g.c, g.ringRadius + 3.6 * g.k, 1), withAlpha(colour::white, 0.13));
}

// Paints the cap from back to front: gradient disc, rim line, sheen, pointer. Only the pointer
// depends on the frame; the light stays still while the knob turns, which is why the cap is a
// strip of full drawings and not one rotated image.
void drawKnobBody(ImageCanvas& c, const KnobGeometry& g, int frame) {
    const double br = g.bodyRadius;
    c.fill(circle(g.c, g.c, br),
           verticalGradient(g.c - br, g.c + br, {{0, colour::knobTop}, {1, colour::knobBottom}}));
    c.fill(ring(g.c, g.c, br - 0.5, 1), withAlpha(colour::knobRim, 0.55));
    // The sheen is a smaller disc whose white fades out by half its height. The gradient is
    // clamped beyond its last stop, so the lower half stays untouched. The end stop is transparent
    // white, not 0, so that only the alpha changes on the way.
    const double sheen = br - 2.5 * g.k;
    c.fill(circle(g.c, g.c, sheen),
           verticalGradient(g.c - sheen, g.c + sheen,
                            {{0, withAlpha(colour::white, 0.10)}, {0.5, 0x00FFFFFFu}}));
    const double angle = knobFrameAngle(frame);
    // At size 64 the pointer runs from radius 7.5 to 17. Its round ends add 1.3 px each, so it
    // reaches 18.3 and stays within the 20.5 px body.
    const Point a = onCircle(g.c, g.c, 7.5 * g.k, angle), b = onCircle(g.c, g.c, br - 3.5 * g.k, angle);
    c.fill(line(a.x, a.y, b.x, b.y, 2.6 * g.k), colour::textHi);
}

// blur acts on the whole canvas, so the shadow needs an image of its own and cannot share one with
// the body. At size 64 the disc ends at y = 55, which leaves 9 px below it, about 3.5 times the
// blur's standard deviation of 2.6; a stronger blur or a larger offset would show a hard edge at
// the image border.
void drawKnobShadow(ImageCanvas& c, const KnobGeometry& g) {
    c.fill(circle(g.c, g.c + 2.5 * g.k, g.bodyRadius), withAlpha(colour::black, 0.6));
    c.blur(2.6 * g.k);
}

// The generic knobs (withGenericParts) also have the pan track and the hover strips; the in/out
// knobs show a value pill on hover instead.
void addKnobImages(std::vector<ImageEntry>& out, int size, bool withGenericParts) {
    // Copied into every lambda below by the [=] captures. The entries outlive this call, so
    // capturing g or size by reference would leave them dangling.
    const KnobGeometry g(size);
    const std::string p = "Knob" + std::to_string(size);
    // Rounded up so that the whole disc fits: 41 px for size 64 and 36 px for size 56, where the
    // diameter is 35.875. The disc image is centred on body / 2, not on g.c, because it is cropped
    // to the body.
    const int body = static_cast<int>(std::ceil(2 * g.bodyRadius));
    out.push_back(plain(p + "Track", size, size, "static ring track of a level knob",
                        [=](ImageCanvas& c, int) { drawKnobTrack(c, g, KnobKind::kLevel); }));
    out.push_back(plain(p + "TrackBipolar", size, size, "ring track with the centre tick (bipolar knobs)",
                        [=](ImageCanvas& c, int) { drawKnobTrack(c, g, KnobKind::kBipolar); }));
    if (withGenericParts)
        out.push_back(plain(p + "TrackPan", size, size,
                            "ring track with the centre tick and L / R (pan knobs)",
                            [=](ImageCanvas& c, int) { drawKnobTrack(c, g, KnobKind::kPan); }));
    out.push_back(strip(p + "RingLevel", size, "ZGraphicAnimation: value arc from the left end",
                        [=](ImageCanvas& c, int f) { drawKnobRing(c, g, f, false); }));
    out.push_back(strip(p + "RingBipolar", size, "ZGraphicAnimation SplitFrame 32: value arc from 12 o'clock",
                        [=](ImageCanvas& c, int f) { drawKnobRing(c, g, f, true); }));
    out.push_back(plain(p + "Shadow", size, size,
                        "pre-blurred shadow under the body (60 % black, +2.5 px down)",
                        [=](ImageCanvas& c, int) { drawKnobShadow(c, g); }));
    out.push_back(plain(
        p + "Disc", body, body, "the body's disc in black, for a ZBlurImage shadow",
        [=](ImageCanvas& c, int) { c.fill(circle(body / 2.0, body / 2.0, g.bodyRadius), colour::black); }));
    out.push_back(strip(p + "Body", size, "ZGraphicAnimation \"Animation\": cap with pointer",
                        [=](ImageCanvas& c, int f) { drawKnobBody(c, g, f); }));
    out.push_back(plain(p + "Hover", size, size, "\"Hover\": faint outer ring",
                        [=](ImageCanvas& c, int) { drawKnobHoverRing(c, g); }));
    // What follows is for the generic knobs only, so entries that both sizes need have to be added
    // before this return.
    if (!withGenericParts)
        return;
    // A ZGraphicAnimation named "Hover" among the knob's own graphics gets its frame with the rings
    // and is shown while the mouse is over the knob: the lighter value arc and the outer ring.
    out.push_back(
        strip(p + "RingLevelHover", size,
              "ZGraphicAnimation \"Hover\" (hidden, a direct child): value arc in accent_hi and outer ring",
              [=](ImageCanvas& c, int f) {
                  // The arc can draw nothing, as at frame 0, but it returns only from its own
                  // function; the outer ring is still painted, so each frame of the strip shows
                  // the hover.
                  drawKnobRing(c, g, f, false, colour::accentHi);
                  drawKnobHoverRing(c, g);
              }));
    out.push_back(strip(p + "RingBipolarHover", size,
                        "ZGraphicAnimation \"Hover\" SplitFrame 32: bipolar arc in accent_hi and outer ring",
                        [=](ImageCanvas& c, int f) {
                            drawKnobRing(c, g, f, true, colour::accentHi);
                            drawKnobHoverRing(c, g);
                        }));
}

// ---- Icons (drawn on a 12 x 12 grid)

using Points = std::vector<Point>;

// Unites the strokes into one shape before painting. Filled one by one, strokes that touch or
// cross would be composited twice there, and a translucent colour or soft edge would come out
// denser at the joints.
Shape strokes(const std::vector<Points>& paths, double width) {
    std::vector<Shape> shapes;
    for (const Points& p : paths)
        shapes.push_back(polyline(p, width));
    return unite(shapes);
}

// Samples a cubic Bezier curve at 17 evenly spaced parameters, both end points included exactly.
// At t = 0.5 the weights are 1, 3, 3, 1 over 8: the left half of the eq icon passes (4.175, 6)
// there.
Points cubic(Point a, Point b, Point c, Point d) {
    Points out;
    for (int i = 0; i <= 16; ++i) {
        const double t = i / 16.0, u = 1 - t;
        out.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                       u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
    }
    return out;
}

// The first point is repeated at the end because polyline does not close a path by itself; the
// up-folder icon strokes this outline and would otherwise lack its left side.
const Points kFolderOutline = {{1, 3.5}, {4.6, 3.5}, {5.8, 4.8}, {11, 4.8}, {11, 10.8}, {1, 10.8}, {1, 3.5}};

// The coordinates are used as pixels without scaling, so the canvas must be 12 x 12 as iconImage
// makes it. A name that matches no branch draws nothing and reports nothing: a misspelt icon gives
// an empty image.
void drawIcon(ImageCanvas& c, const std::string& icon, unsigned int col) {
    if (icon == "folder") {
        c.fill(polygon(kFolderOutline), col);
        // Retraces the tab and top edge in a tone 35 % towards black, so the flat silhouette still
        // reads as a folder.
        c.fill(polyline({{1, 3.5}, {4.6, 3.5}, {5.8, 4.8}, {11, 4.8}}, 0.8), mix(col, colour::black, 0.35));
    } else if (icon == "folderUp") {
        c.fill(polyline(kFolderOutline, 1.1), col);
        c.fill(strokes({{{6, 9.2}, {6, 5.8}}, {{4.4, 7.2}, {6, 5.6}, {7.6, 7.2}}}, 1.1), col);
    } else if (icon == "model") {
        c.fill(polyline({{1, 10.5}, {11, 10.5}}, 1), withAlpha(col, 0.55));
        // Five bars of falling height, 8.5, 5.5, 3.7, 2.3 and 1.3 units, all standing on the
        // fainter base line at y = 10.5.
        c.fill(strokes({{{2.5, 10.5}, {2.5, 2}},
                        {{4.5, 10.5}, {4.5, 5}},
                        {{6.5, 10.5}, {6.5, 6.8}},
                        {{8.5, 10.5}, {8.5, 8.2}},
                        {{10, 10.5}, {10, 9.2}}},
                       1.2),
               col);
    } else if (icon == "drive") {
        c.fill(rectOutline(1, 3, 10, 6.5, 1.5, 1.1), col);
        c.fill(circle(8.6, 6.25, 0.9), col);
        c.fill(polyline({{2.8, 6.25}, {6.4, 6.25}}, 1), col);
    } else if (icon == "save") {
        c.fill(polyline({{1.5, 1.5}, {8.8, 1.5}, {10.5, 3.2}, {10.5, 10.5}, {1.5, 10.5}, {1.5, 1.5}}, 1.1),
               col);
        c.fill(polyline({{3.5, 1.5}, {3.5, 4.3}, {8, 4.3}, {8, 1.5}}, 1), col);
        c.fill(roundRect(3.4, 6.6, 5.2, 3.9, 0), col);
    } else if (icon == "trash") {
        c.fill(strokes({{{2, 3}, {10, 3}},
                        {{4.5, 3}, {4.5, 1.6}, {7.5, 1.6}, {7.5, 3}},
                        {{3, 3}, {3.6, 11}, {8.4, 11}, {9, 3}}},
                       1.1),
               col);
        c.fill(strokes({{{5, 5}, {5, 9.4}}, {{7, 5}, {7, 9.4}}}, 0.9), col);
    } else if (icon == "expand" || icon == "collapse") {
        // Four corner brackets 3 units long: at the corners (expand) or turned inward (collapse).
        std::vector<Points> corners;
        // Each sign pair points from one corner to the centre, so a single formula yields all four
        // brackets.
        for (const Point inward : {Point{1, 1}, Point{-1, 1}, Point{-1, -1}, Point{1, -1}}) {
            // For inward (1, 1) the corner is (1.5, 1.5). Expand joins (1.5, 4.5), (1.5, 1.5),
            // (4.5, 1.5); collapse keeps the end points and moves the middle one to (4.5, 4.5),
            // which turns the bracket round.
            const Point corner{6 - 4.5 * inward.x, 6 - 4.5 * inward.y};
            if (icon == "expand")
                corners.push_back(
                    {{corner.x, corner.y + 3 * inward.y}, corner, {corner.x + 3 * inward.x, corner.y}});
            else
                corners.push_back({{corner.x, corner.y + 3 * inward.y},
                                   {corner.x + 3 * inward.x, corner.y + 3 * inward.y},
                                   {corner.x + 3 * inward.x, corner.y}});
        }
        c.fill(strokes(corners, 1.3), col);
    } else if (icon == "close") {
        c.fill(strokes({{{2.5, 2.5}, {9.5, 9.5}}, {{9.5, 2.5}, {2.5, 9.5}}}, 1.5), col);
    } else if (icon == "chevron") {
        c.fill(polyline({{3, 4.5}, {6, 7.5}, {9, 4.5}}, 1.5), col);
    } else if (icon == "back") {
        c.fill(polyline({{7.5, 2.5}, {4, 6}, {7.5, 9.5}}, 1.6), col);
    } else if (icon == "power") {
        // An open circle (the gap at the top) and the stem through the gap.
        c.fill(unite({arc(6, 6.546, 3.8, 39.2, 320.8, 1.4), polyline({{6, 1.5}, {6, 6}}, 1.4)}), col);
    } else if (icon == "eq") {
        Points curve = cubic({1, 9.5}, {4.2, 9.5}, {4.6, 2.5}, {6, 2.5});
        const Points right = cubic({6, 2.5}, {7.4, 2.5}, {7.8, 9.5}, {11, 9.5});
        // Both halves contain the peak (6, 2.5), so the first point of the right half is skipped.
        // The joined curve has 17 + 16 = 33 points and no zero-length segment.
        curve.insert(curve.end(), right.begin() + 1, right.end());
        c.fill(polyline(curve, 1.5), col);
    } else if (icon == "info") {
        c.fill(unite({ring(6, 6, 5, 1.1), polyline({{6, 5.2}, {6, 8.8}}, 1.4), circle(6, 3.4, 0.8)}), col);
    } else if (icon == "check") {
        c.fill(polyline({{2.5, 6.5}, {5, 9}, {9.5, 3.5}}, 1.6), col);
    } else if (icon == "preset") {
        c.fill(rectOutline(1.5, 1.5, 9, 9, 2, 1.1), col);
        c.fill(strokes({{{4, 4.5}, {8, 4.5}}, {{4, 7.5}, {8, 7.5}}}, 1), col);
    }
}

// The lambda keeps its own copies of the icon name and colour, so one icon can appear under
// several entry names in different colours.
ImageEntry iconImage(const std::string& name, const std::string& icon, unsigned int col,
                    const std::string& use) {
    return {name, 12, 12, 1, {}, use, [=](ImageCanvas& c, int) { drawIcon(c, icon, col); }};
}

// A 26 x 12 format badge of the audio browser: a thin frame with the format's letters.
ImageEntry badgeImage(const std::string& name, const std::string& letters) {
    // The outline is centred on half pixels so that its 1 px line fills whole pixels and stays
    // crisp. The letters are centred on x = 13, the middle of the 26 px width.
    return {name, 26, 12, 1, {}, "audio file icon (format badge)", [=](ImageCanvas& c, int) {
                c.fill(rectOutline(0.5, 0.5, 25, 11, 2, 1), colour::textLow);
                c.text(13, 9, letters, TextStyle{9, true, colour::textLow}, 0.5);
            }};
}

// ---- Other elements

void drawLogoMark(ImageCanvas& c, double size, double top) {
    // The mark is laid out on a 24-unit grid. Its arcs span 52 degrees either side of 3 o'clock
    // and grow fainter outwards. They are taller than the grid: at size 24 with top 2 the
    // outermost one covers y from about 0.3 to 27.7, so the image has to be 28 px high and top
    // must not be smaller.
    const double k = size / 24.0;
    c.fill(circle(6 * k, top + 12 * k, 3.2 * k), colour::accent);
    const double rings[3][2] = {{7, 1.0}, {11.5, 0.7}, {16, 0.42}};
    for (const auto& ringSpec : rings) {
        const double r = ringSpec[0] * k;
        c.fill(arc(6 * k, top + 12 * k, r, 90 - 52, 90 + 52, 2.2 * k), colour::accent, ringSpec[1]);
    }
}

// The lit and the dark meter share outline and gap positions, so that either can be shown up to
// any height over the other without a visible shift.
void drawMeter(ImageCanvas& c, bool lit) {
    const double w = c.width(), h = c.height();
    // The gradient runs from h to 0, so position 0 is at the bottom. Two stops of equal colour
    // make a flat zone: at 76 px height the accent fills y from about 16.7 up to 5.3, and the
    // danger colour begins at about 2.3.
    if (lit)
        c.fill(roundRect(0, 0, w, h, 1.5), verticalGradient(h, 0,
                                                            {{0.00, 0xFF56606Cu},
                                                             {0.55, 0xFFAAB3BFu},
                                                             {0.70, 0xFFD9DEE5u},
                                                             {0.78, colour::accent},
                                                             {0.93, colour::accent},
                                                             {0.97, colour::danger},
                                                             {1.00, colour::danger}}));
    else
        c.fill(roundRect(0, 0, w, h, 1.5), colour::track);
    // 1 px gaps every 3 px
    for (int y = 2; y < c.height(); y += 3)
        c.fill(roundRect(0, y, w, 1, 0), withAlpha(colour::track, 0.55));
}

// Written for a 20 x 14 canvas. The second rectangle is 1 px smaller on each side and leaves the
// first one visible as a dark rim; hovering changes the top of the gradient and the centre line.
void drawFaderHandle(ImageCanvas& c, bool hover) {
    c.fill(roundRect(0, 0, 20, 14, 3), 0xFF1A1D21u);
    c.fill(roundRect(1, 1, 18, 12, 2),
           verticalGradient(0, 14, {{0, hover ? colour::borderHi : 0xFF434A53u}, {1, 0xFF30353Cu}}));
    c.fill(line(10, 3, 10, 11, 1.5, false), hover ? colour::accentHi : colour::textHi);
}

// The knob's centre lies 7 px from the left or right end of the 26 px pill, and its radius of 5
// leaves 2 px around it. hover has an effect only while the switch is off.
void drawSwitch(ImageCanvas& c, bool on, bool hover) {
    c.fill(roundRect(0, 0, 26, 14, 7), on ? colour::accent : (hover ? colour::borderHi : colour::zero));
    c.fill(circle(on ? 19 : 7, 7, 5), on ? colour::switchKnobOn : colour::textMid);
}

// The corner radius of 9 is half the 18 px height, which makes the ends round. The dots are
// centred at x = 11, 17 and 23 and end at 25, clear of the text that starts at 31.
void drawProcessPill(ImageCanvas& c) {
    face(c, 9, colour::accentTint, colour::accent);
    const double opacity[3] = {1.0, 0.6, 0.3};
    for (int i = 0; i < 3; ++i)
        c.fill(circle(11 + i * 6, 9, 2), colour::accent, opacity[i]);
}

// A knob caption pre-rendered as its ZGraphicText renders a text (same font, size and box): white
// glyphs whose alpha is the coverage, so that the caption graphic's fill style colours the image
// exactly as it colours the text.
ImageEntry captionImage(const std::string& caption) {
    // Filled in only to obtain the image name, so that the name is derived in one place and not
    // spelt out here a second time.
    OROKnobCaption entry;
    entry.caption = caption;
    // The only caption wider than its 75 px plate at 11 px is set at 10 px.
    const int size = caption == "ER/Tail Balance" ? 10 : 11;
    // The font is shared with the drawing lambda, which runs long after this function has
    // returned. A std::function must also be copyable, which rules out a unique_ptr capture. Using
    // the same object to measure and to render keeps the glyphs matched to the image size.
    auto font = std::make_shared<CPFont>("Arial", size);
    // Has to come before textExtent: the flags affect how the text is set, and the measured extent
    // becomes the size of the image.
    font->setFlags(CPFont::kPixelSize | CPFont::kAntialiased);
    CPMemDC dc;
    CPTextSize extent;
    int baseline = 0;
    dc.textExtent(caption, *font, extent, baseline);
    // The lower limit of 1 keeps the image from having no pixels should the text measure as empty.
    return {entry.imageName(),
            std::max(1, extent.width),
            std::max(1, extent.height),
            1,
            {},
            "pre-rendered knob caption, " + std::to_string(size) +
                " px, white: the caption's fill style colours it",
            [=](ImageCanvas& c, int) {
                // Rendering needs a context of its own at draw time, since the one used for
                // measuring is local to captionImage. Only the alpha of the rendered text is used;
                // the colour comes from drawMask.
                CPMemDC text;
                text.renderText(caption, *font);
                c.drawMask(text.bitmap(), 0, 0, colour::white);
            }};
}

// Adding an image means adding one row here. Lambdas without captures draw with literal
// coordinates that belong to the width and height in the same row, so those numbers and the cuts
// have to change together.
std::vector<ImageEntry> buildCatalog() {
    std::vector<ImageEntry> out;
    addKnobImages(out, 64, true);
    addKnobImages(out, 56, false);
    // A radius of 7.5 is half the height of 15, giving round ends. The cuts leave a single pixel
    // in the middle in both directions: 17 - 16 and 15 - 14.
    out.push_back(ninePart("ValuePill", 17, 15, {8, 7, 8, 7}, "in/out knob \"Hover\": pill behind #Text",
                           [](ImageCanvas& c, int) { face(c, 7.5, colour::accentTint, colour::accent); }));

    // caption plates, buttons, tabs, segments
    out.push_back(ninePartFace("CaptionPlate", 4, colour::well, colour::border, "caption button Values 0"));
    out.push_back(
        ninePartFace("CaptionPlateHover", 4, colour::well, colour::borderHi, "caption button Hover"));
    out.push_back(ninePartFace("CaptionPlateHighlight", 4, colour::accentTint2, colour::accent,
                               "caption button Values 1 (its knob is being turned)"));
    out.push_back(ninePartFace("ButtonFace", 4, colour::surface, colour::border, "button face"));
    out.push_back(
        ninePartFace("ButtonFaceHover", 4, colour::surfaceHi, colour::borderHi, "button Hover (also ghost)"));
    out.push_back(
        ninePartFace("ButtonFaceDown", 4, colour::surfaceLo, colour::border, "button LDown (also ghost)"));
    out.push_back(
        ninePartFace("ButtonFaceOn", 4, colour::accentTint, colour::accent, "two-state button Values 1"));
    // The hover and pressed shades are mixed from the on colour and not listed in the palette.
    // With 5 % white the red channel goes from 74 to about 83, and with 20 % black, below, to
    // about 59.
    out.push_back(ninePartFace("ButtonFaceOnHover", 4, mix(colour::accentTint, colour::white, 0.05),
                               colour::accent, "two-state button on, Hover"));
    out.push_back(ninePartFace("ButtonFaceOnDown", 4, mix(colour::accentTint, colour::black, 0.2),
                               colour::accent, "two-state button on, LDown"));
    out.push_back(ninePartFace("ButtonFaceDanger", 4, colour::dangerTint, colour::danger, "mute on"));
    out.push_back(ninePartFace("ButtonFaceSwitchOn", 4, colour::surface, colour::accent,
                               "switch button (label + pill) Values 1"));
    // Border 0 selects the version without a rim, so the accent fills the button right to its
    // edge.
    out.push_back(ninePartFace("ButtonPrimary", 4, colour::accent, 0, "primary button"));
    out.push_back(ninePartFace("ButtonPrimaryHover", 4, colour::accentHi, 0, "primary button Hover"));
    out.push_back(ninePartFace("ButtonPrimaryDown", 4, colour::accentLo, 0, "primary button LDown"));
    out.push_back(plain("LedOn", 6, 6, "toolbar toggle LED, on",
                        [](ImageCanvas& c, int) { c.fill(circle(3, 3, 3), colour::accent); }));
    out.push_back(plain("LedOff", 6, 6, "toolbar toggle LED, off",
                        [](ImageCanvas& c, int) { c.fill(circle(3, 3, 3), colour::textDisabled); }));
    // The accent bar covers x = 10 to 14 while the cuts leave 11 to 13 as the middle. Its rounded
    // ends thus stay in the outer parts and its centre repeats, so the bar widens with the tab and
    // keeps 10 px from both sides.
    out.push_back(ninePart("TabSelected", 24, 12, {11, 5, 11, 5}, "page tab Values 1: face and accent bar",
                           [](ImageCanvas& c, int) {
                               face(c, 4, colour::panelHeader, 0);
                               c.fill(roundRect(10, 10, 4, 2, 1), colour::accent);
                           }));
    out.push_back(ninePartFace("TabHover", 4, colour::surface, 0, "page tab Hover"));
    out.push_back(ninePartFace("SegmentFrame", 5, colour::well, colour::border, "section switch frame"));
    // The face is inset by 2 px and ends at y = 12, which is where the bar ends too. As with the
    // tab, the bar's ends lie in the side parts and only its middle two pixels repeat.
    out.push_back(ninePart("SegmentSelected", 20, 14, {9, 5, 9, 6},
                           "section switch button Values 1 (2 px inset)", [](ImageCanvas& c, int) {
                               face(c, 3, colour::surfaceHi, 0, 2);
                               c.fill(roundRect(8, 10, 4, 2, 1), colour::accent);
                           }));
    // The inset is part of the image: the outer 2 px stay transparent, so the button can fill its
    // cell and still leave the frame around it visible.
    out.push_back(
        ninePartFace("SegmentHover", 3, colour::surface, 0, "section switch button Hover (2 px inset)", 2));
    out.push_back(ninePartFace("SegmentSmallSelected", 3, colour::accentTint, colour::accent,
                               "Factory / User button Values 1 (2 px inset)", 2));
    out.push_back(plain("SwitchOff", 26, 14, "pill switch off",
                        [](ImageCanvas& c, int) { drawSwitch(c, false, false); }));
    out.push_back(plain("SwitchOffHover", 26, 14, "pill switch off, Hover",
                        [](ImageCanvas& c, int) { drawSwitch(c, false, true); }));
    out.push_back(
        plain("SwitchOn", 26, 14, "pill switch on", [](ImageCanvas& c, int) { drawSwitch(c, true, false); }));
    out.push_back(ninePartFace("PatternTile", 5, colour::surface, colour::border, "pattern button Values 0"));
    out.push_back(
        ninePartFace("PatternTileHover", 5, colour::surfaceHi, colour::borderHi, "pattern button Hover"));
    out.push_back(
        ninePartFace("PatternTileOn", 5, colour::accentTint, colour::accent, "pattern button Values 1"));
    // Nine bars, each 6 px further right and 1 px shorter, all ending at y = 10. The last starts
    // at x = 48 and is 2 px high, which is exactly where the 50 px width ends.
    out.push_back(plain("PatternTaps", 50, 10,
                        "selected pattern button: its tap marks (at the tile's right, 11 px down)",
                        [](ImageCanvas& c, int) {
                            for (int j = 0; j < 9; ++j)
                                c.fill(roundRect(j * 6, j, 2, 10 - j, 0), colour::accent, 0.9);
                        }));
    out.push_back(ninePartFace("Badge", 3, colour::accentTint, 0, "import slot badge (L in / R in)"));

    // icons
    out.push_back(iconImage("IconSave", "save", colour::text, "Save button"));
    out.push_back(iconImage("IconSaveDark", "save", colour::primaryText, "primary Save as Model button"));
    out.push_back(iconImage("IconTrash", "trash", colour::text, "delete button"));
    out.push_back(iconImage("IconExpand", "expand", colour::text, "maximize button Values 0"));
    out.push_back(iconImage("IconCollapse", "collapse", colour::text, "maximize button Values 1"));
    out.push_back(iconImage("IconClose", "close", colour::text, "close / clear"));
    out.push_back(iconImage("IconBack", "back", colour::text, "EQ page back button"));
    out.push_back(iconImage("IconPower", "power", colour::textLow, "EQ band on/off, off"));
    out.push_back(iconImage("IconPowerOn", "power", colour::accent, "EQ band on/off, on"));
    out.push_back(iconImage("IconInfo", "info", colour::text, "info"));
    out.push_back(iconImage("IconEQ", "eq", colour::text, "EQ button"));
    out.push_back(iconImage("IconPreset", "preset", colour::textMid, "preset name field"));

    // combo boxes and drop-down lists
    const auto combo = [](const std::string& name, unsigned int fill, unsigned int border,
                          const std::string& use) {
        // The divider is at x = 9, inside the 24 px right part, so it keeps its distance of 23 px
        // from the right edge at any width. It covers the two middle rows, 5 and 6, entirely and
        // therefore grows with the height of the box.
        return ImageEntry{name, 32, 12, 1, {5, 5, 24, 5}, use, [=](ImageCanvas& c, int) {
                             face(c, 4, fill, border);
                             c.fill(roundRect(c.width() - 23, 5, 1, c.height() - 10, 0), colour::border);
                         }};
    };
    out.push_back(combo("ComboFace", colour::surface, colour::border, "combo box face with divider"));
    out.push_back(combo("ComboFaceHover", colour::surfaceHi, colour::borderHi, "combo box Hover"));
    out.push_back(combo("ComboFaceOpen", colour::surface, colour::accent, "combo box LDown / open"));
    out.push_back(iconImage("ComboChevron", "chevron", colour::textMid, "combo box chevron"));
    out.push_back(iconImage("ComboChevronOpen", "chevron", colour::accent, "combo box chevron, open"));
    out.push_back(iconImage("Check", "check", colour::accent, "drop-down TSelection check"));
    out.push_back(
        ninePartFace("DropDownFrame", 4, colour::panelHeader, colour::borderHi, "drop-down list view"));
    // A translucent white instead of a palette surface, so the row lightens whatever lies beneath
    // it.
    out.push_back(ninePartFace("DropDownRowHover", 3, withAlpha(colour::white, 0.07), 0, "drop-down THover"));
    out.push_back(ninePartFace("DropDownRowSelected", 3, colour::accentTint, 0, "drop-down TSelection"));

    // fields, panels, wells
    out.push_back(ninePartFace("FieldFrame", 4, colour::well, colour::border, "text field"));
    out.push_back(ninePartFace("FieldFrameHover", 4, colour::well, colour::borderHi, "text field Hover"));
    out.push_back(ninePartFace("FieldFrameFocus", 4, colour::well, colour::accent, "text field with focus"));
    out.push_back(ninePartFace("FieldReadOnly", 4, colour::panel, colour::border, "read-only field"));
    out.push_back(ninePartFace("Well", 4, colour::well, colour::border, "waveform / EQ well, fader frame"));
    out.push_back(ninePartFace("WellHover", 4, colour::well, colour::borderHi, "fader frame Hover"));
    out.push_back(
        ninePart("Panel", 16, 16, {7, 7, 7, 7}, "panel, card, strip block", [](ImageCanvas& c, int) {
            // The light line lies in row 1, directly under the border, and must be painted after
            // the face. Its ends fall into the corner parts, so it spans a panel of any width up
            // to 6 px from the sides.
            face(c, 6, colour::panel, colour::border);
            c.fill(roundRect(6, 1, 4, 1, 0), withAlpha(colour::white, 0.05));
        }));
    out.push_back(ninePart("PanelHeader", 14, 28, {6, 6, 6, 2},
                           "browser header bar (26 px and its bottom line)", [](ImageCanvas& c, int) {
                               // A rounded bar whose lower 6 px are then painted over square, so
                               // only the top corners stay round. The line follows in row 26 and
                               // row 27 stays empty; the bottom cut of 2 keeps both from being
                               // repeated.
                               c.fill(roundRect(0, 0, 14, 26, 5), colour::panelHeader);
                               c.fill(roundRect(0, 20, 14, 6, 0), colour::panelHeader);
                               c.fill(roundRect(0, 26, 14, 1, 0), colour::border);
                           }));
    out.push_back(ninePartFace("ToolTipFrame", 4, colour::toolTip, colour::toolTipBorder, "tool tip"));

    // lists and scrollbars
    out.push_back(plain("ListRowHover", 4, 4, "list THover (tiled)", [](ImageCanvas& c, int) {
        c.fill(roundRect(0, 0, 4, 4, 0), withAlpha(colour::white, 0.055));
    }));
    // The left cut of 2 holds the accent bar at its width while the tint fills the rest. There are
    // no top or bottom cuts because the rows of the image are all alike.
    out.push_back(ninePart("ListRowSelected", 6, 4, {2, 0, 1, 0},
                           "list TSelection: tint and a 2 px bar at the left", [](ImageCanvas& c, int) {
                               c.fill(roundRect(0, 0, 6, 4, 0), colour::accentTint);
                               c.fill(roundRect(0, 0, 2, 4, 0), colour::accent);
                           }));
    out.push_back(iconImage("TUpFolder", "folderUp", colour::textMid, "file list: up-folder row"));
    out.push_back(iconImage("TFolder", "folder", colour::folder, "file list: folder row"));
    out.push_back(iconImage("TFile", "preset", colour::textLow, "file list: preset file row"));
    out.push_back(iconImage("TFilehdir", "model", colour::textLow, "file list: factory model"));
    out.push_back(iconImage("TFileirm", "model", colour::textLow, "file list: user model"));
    out.push_back(iconImage("TVolume", "drive", colour::textMid, "file list: volume row"));
    // Each spelling of an extension gets an entry of its own with the same picture, since the
    // extension is part of the image name.
    for (const char* ext : {"wav", "WAV"})
        out.push_back(badgeImage(std::string("TFile") + ext, "WAV"));
    for (const char* ext : {"aif", "AIF", "aiff", "AIFF"})
        out.push_back(badgeImage(std::string("TFile") + ext, "AIF"));
    out.push_back(ninePart("ScrollTrack", 7, 10, {3, 4, 3, 4}, "scrollbar Track",
                           [](ImageCanvas& c, int) { c.fill(roundRect(0, 0, 7, 10, 3.5), colour::well); }));
    // Inset by 1 px in an image of the same size and cuts as the track, so both scale alike and a
    // rim of track stays visible around the thumb.
    out.push_back(ninePart("ScrollThumb", 7, 10, {3, 4, 3, 4}, "scrollbar Thumb", [](ImageCanvas& c, int) {
        c.fill(roundRect(1, 1, 5, 8, 2.5), colour::borderHi);
    }));
    out.push_back(
        ninePart("ScrollThumbHover", 7, 10, {3, 4, 3, 4}, "scrollbar Thumb, Hover",
                 [](ImageCanvas& c, int) { c.fill(roundRect(1, 1, 5, 8, 2.5), colour::thumbHover); }));

    // graphs
    out.push_back(plain("TNode", 9, 9, "EQ node", [](ImageCanvas& c, int) {
        c.fill(circle(4.5, 4.5, 4.5), colour::nodeCentre);
        c.fill(ring(4.5, 4.5, 3.7, 1.6), colour::textHi);
    }));
    // An odd size puts the centre on a pixel centre, 10.5, so the node is symmetrical. Painted
    // from back to front: a faint halo, a dark disc and the accent disc, which leaves a 1.5 px
    // dark rim between the two.
    out.push_back(plain("TNodeSelected", 21, 21, "EQ node of the selected band", [](ImageCanvas& c, int) {
        c.fill(circle(10.5, 10.5, 10), colour::accent, 0.22);
        c.fill(circle(10.5, 10.5, 6.5), colour::nodeCentre);
        c.fill(circle(10.5, 10.5, 5), colour::accent);
    }));
    out.push_back(plain("EnvNode", 21, 21, "envelope handle", [](ImageCanvas& c, int) {
        c.fill(circle(10.5, 10.5, 9.5), colour::accent, 0.18);
        c.fill(circle(10.5, 10.5, 6), colour::nodeCentre);
        c.fill(circle(10.5, 10.5, 4.5), colour::accent);
    }));
    out.push_back(plain("MeterOn", 6, 76, "meter, lit (under the handle's ClipNext)",
                        [](ImageCanvas& c, int) { drawMeter(c, true); }));
    out.push_back(
        plain("MeterOff", 6, 76, "meter Track, dark", [](ImageCanvas& c, int) { drawMeter(c, false); }));
    out.push_back(plain("FaderHandle", 20, 14, "tail fader Handle",
                        [](ImageCanvas& c, int) { drawFaderHandle(c, false); }));
    out.push_back(plain("FaderHandleHover", 20, 14, "tail fader Handle, Hover",
                        [](ImageCanvas& c, int) { drawFaderHandle(c, true); }));
    // Same shape and cuts as the unlit groove in the next entry, so the two meet at the handle
    // without a step.
    out.push_back(ninePart("FaderGrooveLit", 8, 3, {2, 1, 2, 1}, "fader groove left of the handle",
                           [](ImageCanvas& c, int) { c.fill(roundRect(0, 0, 8, 3, 1.5), colour::accent); }));
    out.push_back(ninePart("FaderGroove", 8, 3, {2, 1, 2, 1}, "fader groove right of the handle",
                           [](ImageCanvas& c, int) { c.fill(roundRect(0, 0, 8, 3, 1.5), colour::zero); }));

    // header, busy pill, about
    out.push_back(plain("ProcessPill", 108, 18, "busy pill with its three dots (text by the layout at x 31)",
                        [](ImageCanvas& c, int) { drawProcessPill(c); }));
    out.push_back(plain("LogoMark", 24, 28, "header logo mark (the 24 px mark 2 px down)",
                        [](ImageCanvas& c, int) { drawLogoMark(c, 24, 2); }));
    out.push_back(plain("LogoMarkLarge", 128, 148, "about page mark (the 128 px mark 10 px down)",
                        [](ImageCanvas& c, int) { drawLogoMark(c, 128, 10); }));
    out.push_back(plain("AboutGlow", 248, 248,
                        "about page glow behind the mark: centre at (124, 124), pre-blurred",
                        [](ImageCanvas& c, int) {
                            // The disc's edge is 124 - 70 = 54 px from the image edge, three
                            // standard deviations of the blur, so the glow has practically faded
                            // out before it is cut off.
                            c.fill(circle(124, 124, 70), colour::accent, 0.10);
                            c.blur(18);
                        }));

    // One image per distinct caption. The list must be free of duplicates, or two entries would
    // carry the same name.
    for (const std::string& caption : knobCaptionTexts())
        out.push_back(captionImage(caption));
    return out;
}

} // namespace

// Spreads the frames evenly over 270 degrees: frame 0 is at -135 and the last at +135, hence the
// division by kKnobFrames - 1. Frame 32 stands at 12 o'clock when that divisor is 64. The constant
// 270.0 makes the calculation floating point; in integers the steps would be uneven.
double knobFrameAngle(int frame) {
    return -135.0 + 270.0 * frame / (kKnobFrames - 1);
}

// Returns the captions in order of first appearance, without repeats. The list is built on the
// first call and the reference stays valid until the program ends.
const std::vector<std::string>& knobCaptionTexts() {
    static const std::vector<std::string> captions = [] {
        // Repeats are allowed here: Main Time appears twice, so 32 entries give 31 captions. The
        // text must match the caption on the knob exactly, since it determines both the glyphs and
        // the image name.
        const char* table[] = {"Pre-Delay",    "Size",         "Main Time", "ER/Tail Balance", "Spread",
                               "Low Freq",     "Low Time",     "Main Time", "High Time",       "High Freq",
                               "Attack Slope", "Attack Time",  "Length",    "Decay Time",      "Decay Slope",
                               "HS Freq",      "Mid1 Freq",    "Mid2 Freq", "LS Freq",         "HS Gain",
                               "Mid1 Gain",    "Mid2 Gain",    "LS Gain",   "Mid1 Q",          "Mid2 Q",
                               "Gain",         "Offset",       "Direct",    "ER Start",        "ER End",
                               "Directivity",  "ER/Tail-Cross"};
        std::vector<std::string> unique;
        std::set<std::string> seen;
        // insert reports whether the text was new. The set serves only for this test; the vector
        // keeps the order of the table, which the sorted set would lose.
        for (const char* caption : table)
            if (seen.insert(caption).second)
                unique.push_back(caption);
        return unique;
    }();
    return captions;
}

// Built on the first call and kept for the rest of the run, so references to entries stay valid.
// That first call measures the captions, so the font code must be usable by then.
const std::vector<ImageEntry>& imageCatalog() {
    static const std::vector<ImageEntry> catalog = buildCatalog();
    return catalog;
}

// Returns a plain bitmap for a still image and an animation bitmap for a strip; the caller owns
// either. Rendering starts anew at each call and nothing is cached.
std::unique_ptr<CPBitmap> renderImage(const ImageEntry& entry) {
    // Each frame gets a new canvas, so nothing of the previous frame shows through and drawing
    // functions need not clear anything.
    auto drawFrame = [&entry](int frame, CPBitmap& into) {
        ImageCanvas canvas(entry.width, entry.height);
        entry.draw(canvas, frame);
        canvas.toBitmap(into);
    };
    if (entry.frames <= 1) {
        auto bitmap = std::make_unique<CPBitmap>();
        drawFrame(0, *bitmap);
        return bitmap;
    }
    auto strip = std::make_unique<CPAnimationBitmap>();
    for (int f = 0; f < entry.frames; ++f) {
        auto frame = std::make_unique<CPBitmap>();
        drawFrame(f, *frame);
        // The frame list takes raw pointers, so release ends the unique_ptr's ownership; with get
        // the frame would be destroyed at the end of this pass and leave a dangling pointer in the
        // strip.
        strip->frames().push_back(frame.release());
    }
    // Selected only after the loop, when frame 0 exists.
    strip->setCurrentFrame(0);
    return strip;
}

} // namespace imagegen
