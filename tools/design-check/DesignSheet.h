#pragma once

#include "PngReader.h"

// How far a render is from its mockup: the mean absolute difference of the colour channels
// (percent of full scale) and the share of pixels where some channel differs by more than
// kDifferenceThreshold (percent of the pixels). Images of different sizes are compared over
// the area they share; the rest counts as differing.
constexpr int kDifferenceThreshold = 24;

struct DesignFigures {
    double meanDifference = 0;
    double differingShare = 0;
};

DesignFigures compareImages(const RgbImage& render, const RgbImage& mockup);

// The render and the mockup side by side on a dark ground, 8 px apart and from the edges.
RgbImage sideBySide(const RgbImage& render, const RgbImage& mockup);

// The render dimmed to a third, with each pixel that differs by more than the threshold in red
// (brighter for a larger difference).
RgbImage differenceMap(const RgbImage& render, const RgbImage& mockup);
