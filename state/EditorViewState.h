// Four integers of the editor window that the settings store keeps and the preset stream
// carries, so that a restored state reopens the editor as it was.
#pragma once

#include <cstdint>

struct EditorViewState {
    int32_t topPage = 0;
    int32_t editSection = 0;
    int32_t modelChannel = 0;
    int32_t importChannel = 0;
};
