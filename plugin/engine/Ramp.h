// A one-pole fade between 0 and 1: current moves towards target by a fixed fraction per sample.
#pragma once

#include <algorithm>

struct Ramp {
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.001f;

    // The fraction per sample, limited to 0.0001 .. 0.99998.
    void setStep(float x) { step = std::min(std::max(x, 0.0001f), 0.99998f); }
    void setTarget(bool on) { target = on ? 1.0f : 0.0f; }
    // Lands on the target once within 0.0005 of it, so that a finished fade is exactly 0 or 1.
    void snap() {
        const float d = target - current;
        if (d < 0.0005f && d > -0.0005f)
            current = target;
    }
    void jump() { current = target; }
    float advance() {
        current += (target - current) * step;
        return current;
    }
};
