// One channel's delay ring with the pre-delay tap, the tail tap and eight weighted
// early-reflection taps. The ring memory belongs to the engine.
#pragma once

constexpr int kNumReflectionTaps = 8;

class TapRing {
public:
    // Works over ring[0 .. length - 1]; the memory is cleared.
    void init(float* ring, int length);

    // preDelay = n limited to the ring; the tail and reflection taps follow it.
    void setPreDelay(int n);
    // tailDelay = n (the tail tap is limited to the ring).
    void setTailDelay(int n);
    // Reflection delays in samples after the pre-delay, and their gains.
    void setTaps(const int offsets[kNumReflectionTaps], const float gains[kNumReflectionTaps]);
    void clear();

    int getPreDelay() const { return preDelay; }
    int getTailDelay() const { return tailDelay; }
    int getTailTap() const { return tailTap; }
    int getTapPosition(int k) const { return tapPos[k]; }
    float getTapGain(int k) const { return gain[k]; }
    float getReflectionOut() const { return erOut; }

    // Per sample: x is written first, then the taps are read (position 0 is x itself).
    float processPre(float x) {
        ring[writeIndex] = x;
        const float pre = ring[wrap(writeIndex + preDelay)];
        retreat();
        return pre;
    }
    void processTailPre(float x, float& tail, float& pre) {
        ring[writeIndex] = x;
        tail = ring[wrap(writeIndex + tailTap)];
        pre = ring[wrap(writeIndex + preDelay)];
        retreat();
    }
    void processPreReflections(float x, float& pre, float& er) {
        ring[writeIndex] = x;
        pre = ring[wrap(writeIndex + preDelay)];
        er = reflections();
        retreat();
    }
    void processTailReflections(float x, float& tail, float& er) {
        ring[writeIndex] = x;
        tail = ring[wrap(writeIndex + tailTap)];
        er = reflections();
        retreat();
    }

private:
    int wrap(int i) const { return i > length - 1 ? i - length : i; }
    void retreat() {
        if (--writeIndex < 0)
            writeIndex = length - 1;
    }
    float reflections() {
        float sum = 0.0f;
        for (int k = 0; k < kNumReflectionTaps; ++k)
            sum += ring[wrap(writeIndex + tapPos[k])] * gain[k];
        if (sum < 1e-10f && sum > -1e-10f)
            sum = 0.0f;
        erOut = sum;
        return sum;
    }
    void updatePositions();
    int clampToRing(long long n) const;

    int tailTap = 0;
    int tapPos[kNumReflectionTaps] = {};
    float erOut = 0.0f;
    float gain[kNumReflectionTaps] = {};
    float* ring = nullptr;
    int length = 1;
    int writeIndex = 0;
    int preDelay = 0;
    int tailDelay = 0;
    int tapOffset[kNumReflectionTaps] = {};
};
