/*
 * Views a range of a float array and frees the array only when it owns it.
 */
#include "ZSampleBuffer.h"

#include "CPAssert.h"

ZSampleBuffer::ZSampleBuffer(float* s, int count, int f, int l, float minV, float maxV, bool owns)
    : samples(s), _count(count), first(f), last(l), minValue(minV), maxValue(maxV), ownsSamples(owns) {}

ZSampleBuffer::~ZSampleBuffer() {
    clear();
}

void ZSampleBuffer::clear() {
    if (ownsSamples)
        delete[] samples;
    samples = nullptr;
    _count = 0;
    first = 0;
    // With first at 0, a last of -1 makes the inclusive range empty, so a loop over it runs zero
    // times.
    last = -1;
    ownsSamples = false;
}

float ZSampleBuffer::sample(int index) const {
    CP_ASSERT(index >= 0 && index < _count, "index>=0 && index < _count", "ZSampleBuffer");
    return samples[index];
}
