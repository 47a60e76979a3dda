#pragma once

#include "CPFileInfo.h"

class OROWindow;

// What the window sends to its impulse-response views; lives only during the emission.
struct IRViewInfo {
    float** samples = nullptr;
    int channels = 0;
    // Samples of the shortest channel.
    int length = 0;
    int sampleRate = 0;
    OROWindow* window = nullptr;
    // Index into samples of the channel to show.
    int channel = 0;
    // The model file; empty for the imported response.
    CPFileInfo file;
};
