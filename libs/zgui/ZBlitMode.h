#pragma once

#include "ZGUIObject.h"
#include "ZImageKeyBuffer.h"

class CPImage;
class ZBlitMode;

// Which part of which source goes where. Sizes below 0: the destination is one tile, the source
// the rest of the image.
struct ZBlitRequest {
    CPImage* source = nullptr;
    ZBlitMode* mode = nullptr;
    int dstX = 0;
    int dstY = 0;
    int dstWidth = -1;
    int dstHeight = -1;
    int srcX = 0;
    int srcY = 0;
    int width = -1;
    int height = -1;
};

// How each source pixel combines with the target pixel under it.
class ZBlitMode : public ZGUIObject {
public:
    ZGUI_CLASS(ZBlitMode, ZGUIObject)

    virtual void appendImageKey(ZImageKeyBuffer& key) const { key.append(className()); }
    virtual ZBlitMode* clone() const = 0;
    // The request lies inside both images (executeBlit clipped it).
    virtual void blit(CPImage* target, const ZBlitRequest& r) = 0;
    virtual void setIntensity(int) {}
    virtual int intensity() const { return 0; }
    virtual void setThreshold(int) {}
    virtual int threshold() const { return 0; }

protected:
    // Calls combine(target pixel, source pixel) for every pixel of the request, row by row.
    template <class F> static void forEachPixel(CPImage* target, const ZBlitRequest& r, F combine);
};
