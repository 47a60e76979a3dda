// The module's built-in images: one table of names, sizes, frame counts and nine-part cuts, each
// with the code that draws it.
#pragma once

#include "ImageCanvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPBitmap;

namespace imagegen {

// The BumpCuts a ZGraphicResizeBump wants for a nine-part image (all 0 for other images).
struct Cuts {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool ninePart() const { return left || top || right || bottom; }
};

struct ImageEntry {
    std::string name;
    int width;
    int height;
    int frames; // 1: a plain bitmap; more: an animation bitmap (film strip) of that many frames
    Cuts cuts;
    std::string use; // what the image is for, as the layouts should use it
    std::function<void(ImageCanvas& canvas, int frame)> draw;
};

// Knob film strips: frame i shows the angle -135 + 270 x i / (kKnobFrames - 1) degrees.
constexpr int kKnobFrames = 65;
double knobFrameAngle(int frame);

// Every image, in a fixed order; names are unique.
const std::vector<ImageEntry>& imageCatalog();

// The texts of the knob captions that have a pre-rendered image "TParam..." (duplicates removed).
const std::vector<std::string>& knobCaptionTexts();

// Draws the image: a CPBitmap, or a CPAnimationBitmap showing frame 0 for a film strip.
std::unique_ptr<CPBitmap> renderImage(const ImageEntry& entry);

} // namespace imagegen
