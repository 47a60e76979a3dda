// A stereo delay of 0 .. capacity - 1 samples that compensates the latency of the wet path.
#pragma once

#include <memory>

class LatencyLine {
public:
    explicit LatencyLine(int capacity);

    // delay = n limited to 0 .. capacity - 1.
    void setDelay(int n);
    int getDelay() const { return delay; }
    int getCapacity() const { return capacity; }
    void clear();

    // Writes one stereo sample; outL / outR then hold the input of `delay` samples ago.
    void process(float inL, float inR) {
        left[index] = inL;
        right[index] = inR;
        int i = index - 1;
        // The line cycles through delay + 1 slots.
        if (i < 0)
            i = delay;
        index = i;
        outL = left[i];
        outR = right[i];
    }

    float outL = 0.0f;
    float outR = 0.0f;

private:
    int delay = 0;
    std::unique_ptr<float[]> left;
    std::unique_ptr<float[]> right;
    int capacity;
    int index = 0;
};
