#pragma once

// The samples a waveform graphic shows: indices first .. last of an array of _count floats,
// with minValue .. maxValue mapped onto the graphic's height. A buffer that owns its samples
// frees them (delete[]) when it is cleared or destroyed; one that points into someone else's
// memory owns nothing.
struct ZSampleBuffer {
    ZSampleBuffer() = default;
    ZSampleBuffer(float* samples, int count, int first, int last, float minValue = -1.0f, float maxValue = 1.0f,
                  bool ownsSamples = false);
    ~ZSampleBuffer();
    ZSampleBuffer(const ZSampleBuffer&) = delete;
    ZSampleBuffer& operator=(const ZSampleBuffer&) = delete;

    // Frees the samples when owned; afterwards the buffer shows nothing.
    void clear();
    // Sample index; asserts "index>=0 && index < _count".
    float sample(int index) const;

    float* samples = nullptr;
    int _count = 0;
    int first = 0;
    int last = -1;
    float minValue = -1.0f;
    float maxValue = 1.0f;
    bool ownsSamples = false;
};
