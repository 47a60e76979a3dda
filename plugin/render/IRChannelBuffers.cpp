/*
 * Allocates and frees the channel arrays, keeping the raw pointers in step with their owners and
 * recording the shape only once every allocation has succeeded.
 */
#include "IRChannelBuffers.h"

#include <cstddef>
#include <new>

bool IRChannelBuffers::allocate(int channels, int length) {
    if (channels == _channels && length == _length && channels > 0)
        return true;
    clear();
    if (channels < 1 || channels > kMaxChannels || length < 1)
        return false;
    for (int k = 0; k < channels; ++k) {
        // New floats are uninitialized; callers must write them before reading.
        _data[k].reset(new (std::nothrow) float[static_cast<size_t>(length)]);
        if (!_data[k]) {
            clear();
            return false;
        }
        _pointers[k] = _data[k].get();
    }
    _channels = channels;
    _length = length;
    return true;
}

void IRChannelBuffers::clear() {
    for (int k = 0; k < kMaxChannels; ++k) {
        _data[k].reset();
        _pointers[k] = nullptr;
    }
    _channels = 0;
    _length = 0;
}
