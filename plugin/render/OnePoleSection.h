// First-order lowpass or highpass section (bilinear transform).
#pragma once

struct OnePoleSection {
    float x1 = 0.0f; // previous input
    float s = 0.0f;  // state (the output)
    float a = 0.0f;
    float k = 0.0f;

    // w is the normalised corner frequency 2 f / sampleRate.
    void designLowpass(float w);
    void designHighpass(float w);

    float lowpass(float x) {
        s = (x + x1) * k + s * a;
        x1 = x;
        return s;
    }
    float highpass(float x) {
        s = (x - x1) * k + s * a;
        x1 = x;
        return s;
    }
    void clear() {
        x1 = 0.0f;
        s = 0.0f;
    }
    // Sets the state to 0 when its magnitude is below limit (keeps decays out of denormals).
    void flushBelow(float limit) {
        if (s < limit && s > -limit)
            s = 0.0f;
    }
};
