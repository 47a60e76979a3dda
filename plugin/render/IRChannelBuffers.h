// Up to four owned channel buffers of one length: the loaded, rendered or convolver copies of an
// impulse response. Allocation never throws; when it fails the set is left empty.
#pragma once

#include <memory>

class IRChannelBuffers {
public:
    static constexpr int kMaxChannels = 4;

    // Makes channels buffers of length floats (kept when the shape is unchanged, contents then
    // stay). channels 1..kMaxChannels and a length of at least 1; false leaves the set empty.
    bool allocate(int channels, int length);
    void clear();

    int channels() const { return _channels; }
    int length() const { return _length; }
    bool empty() const { return _channels == 0; }
    float* channel(int k) { return _pointers[k]; }
    const float* channel(int k) const { return _pointers[k]; }
    // The channel pointers, in the form the convolver takes them.
    const float** pointers() { return const_cast<const float**>(_pointers); }
    // The channel pointers for writing (the render's outputs).
    float* const* writePointers() { return _pointers; }

private:
    std::unique_ptr<float[]> _data[kMaxChannels];
    float* _pointers[kMaxChannels] = {};
    int _channels = 0;
    int _length = 0;
};
