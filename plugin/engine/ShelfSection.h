// First-order low or high shelving section (bilinear transform). The same section is
// flat at 0 dB (k = 0).
#pragma once

struct ShelfSection {
    float x1 = 0.0f;
    float s = 0.0f;
    float a = 0.0f;
    float k = 0.0f;

    // w is the normalised corner frequency 2 f / sampleRate, dB the shelf gain (limited to +-12).
    void designLow(float w, float dB);
    void designHigh(float w, float dB);

    float low(float x) {
        s = (x + x1) * k + s * a;
        x1 = x;
        return x + s;
    }
    float high(float x) {
        s = (x - x1) * k + s * a;
        x1 = x;
        return x + s;
    }
    void clear() {
        x1 = 0.0f;
        s = 0.0f;
    }
    void flushBelow(float limit) {
        if (s < limit && s > -limit)
            s = 0.0f;
    }
};
