// An allpass around a fractional delay read with 6-point Lagrange interpolation: one unit of
// the diffusion network. The buffer belongs to the engine.
#pragma once

class DiffusionUnit {
public:
    // Works over buffer[0 .. length - 1]; the memory is cleared.
    void init(float* buffer, int length);

    // d in samples; a delay beyond the buffer reads at its end with the weights of d's fraction.
    void setDelay(float d);
    void setGain(float gain) { g = gain; }
    void clear();

    int getIntDelay() const { return intDelay; }
    float getGain() const { return g; }
    const float* getWeights() const { return coef; }
    int getLength() const { return length; }
    float* getBuffer() const { return buffer; }
    int getWriteIndex() const { return writeIndex; }

    float process(float x) {
        // Members are read into locals once: the buffer writes could otherwise alias them.
        float* const buf = buffer;
        const int len = length;
        const int w = writeIndex;
        const float gain = g;
        float v = state - gain * x;
        if (v < 1e-10f && v > -1e-10f)
            v = 0.0f;
        buf[w] = x + gain * v;
        int readIndex = w + intDelay;
        if (readIndex > len - 1)
            readIndex -= len;
        const float r = buf[readIndex];
        const float h0 = hist[0], h1 = hist[1], h2 = hist[2], h3 = hist[3], h4 = hist[4];
        state = coef[0] * r + coef[1] * h0 + coef[2] * h1 + coef[3] * h2 + coef[4] * h3 + coef[5] * h4;
        // The history shifts by one sample: r and the five previous reads are consecutive.
        hist[4] = h3;
        hist[3] = h2;
        hist[2] = h1;
        hist[1] = h0;
        hist[0] = r;
        writeIndex = w == 0 ? len - 1 : w - 1;
        return v;
    }

private:
    float g = 0.0f;
    int intDelay = 0;
    float state = 0.0f; // the interpolated delayed value for the next sample
    float hist[5] = {};
    float coef[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    float* buffer = nullptr;
    int length = 1;
    int writeIndex = 0;
};
