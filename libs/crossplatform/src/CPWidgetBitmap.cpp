/*
 * Draws a bitmap through the raw pixel overload; empty ones draw nothing.
 */
#include "CPBitmap.h"
#include "CPWidget.h"

void CPPaintContext::blit(const CPBitmap& bitmap) {
    if (!bitmap.isEmpty())
        blit(bitmap.pixels(), bitmap.width(), bitmap.height());
}
