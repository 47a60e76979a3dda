// Second-order peaking section: the input plus a band-pass branch scaled by the gain - 1.
#pragma once

struct PeakSection {
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float K = 0.0f;
    float B = 0.0f;
    float A = 0.0f;

    PeakSection() { design(0.5f, 1.0f, 0.0f); }

    // w: normalised centre 2 f / sampleRate; invQ: 1 / Q (the bandwidth); dB: gain, +-12.
    void design(float w, float invQ, float dB);

    float process(float x) {
        const float y = K * (x - x2) + B * y1 + A * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return x + y;
    }
    void clear() { x1 = x2 = y1 = y2 = 0.0f; }
    // Sets both recursive states to 0 when their magnitude is below limit.
    void flushBelow(float limit) {
        if (y1 < limit && y1 > -limit)
            y1 = 0.0f;
        if (y2 < limit && y2 > -limit)
            y2 = 0.0f;
    }
};
