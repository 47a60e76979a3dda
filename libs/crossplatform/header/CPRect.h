#pragma once

// A pixel rectangle: left <= x < right, top <= y < bottom.
struct CPRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
