#pragma once

#include "ZFSColor.h"

#include <cstdint>

class ZGraphicBase;
class ZGraphicPolyLine;

// Default graphics shared by the editor's curve controls.

// A colour fill at full source and destination intensity.
ZFSColor opaqueFill(uint32_t colour);

// The poly line "Line" among graphics; when there is none, one is made: justified 5 pixels
// inside, opaque black, never hit by the mouse, aligned at once.
ZGraphicPolyLine* curveLine(ZGraphicBase& graphics, bool create);
