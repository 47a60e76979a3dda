#pragma once

#include "ZFillStyle.h"

#include <string>

// A hue wheel around the image's centre under the source's brightness.
class ZFSColorCycle : public ZFillStyle {
public:
    ZFSColorCycle() = default;
    ZGUI_CLASS(ZFSColorCycle, ZFillStyle)

    ZFillStyle* clone() const override { return new ZFSColorCycle(*this); }
    void fill(CPImage* target) override;
    virtual std::string description() const;
};
