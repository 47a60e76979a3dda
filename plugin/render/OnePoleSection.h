// First-order lowpass or highpass section (bilinear transform).
#pragma once

// One step of the lowpass and of the highpass on the state {x1, s}: T is float, or a vector of
// sections in lanes (OnePoleLanes), which thereby run the same operations.
template <class T> inline T onePoleLowpass(const T& x, T& x1, T& s, const T& k, const T& a) {
    s = (x + x1) * k + s * a;
    x1 = x;
    return s;
}
template <class T> inline T onePoleHighpass(const T& x, T& x1, T& s, const T& k, const T& a) {
    s = (x - x1) * k + s * a;
    x1 = x;
    return s;
}

struct OnePoleSection {
    float x1 = 0.0f; // previous input
    float s = 0.0f;  // state (the output)
    float a = 0.0f;
    float k = 0.0f;

    // w is the normalised corner frequency 2 f / sampleRate.
    void designLowpass(float w);
    void designHighpass(float w);

    float lowpass(float x) { return onePoleLowpass(x, x1, s, k, a); }
    float highpass(float x) { return onePoleHighpass(x, x1, s, k, a); }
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
