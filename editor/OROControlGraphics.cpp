/*
 * Builds the fill and the poly line that curve controls draw with.
 */
#include "OROControlGraphics.h"

#include "ZGraphicPolyLine.h"

namespace {

constexpr uint32_t kLineColour = 0xFF000000u;
constexpr float kLineInset = 5.0f;

} // namespace

ZFSColor opaqueFill(uint32_t colour) {
    ZFSColor fill(colour);
    fill.setSourceIntensity(1.0f);
    fill.setDestIntensity(1.0f);
    return fill;
}

// A child named "Line" that is no poly line gives null even when create is true, because no second
// child of that name is made.
ZGraphicPolyLine* curveLine(ZGraphicBase& graphics, bool create) {
    if (ZGraphicBase* found = graphics.findChildByName("Line"))
        return dynamic_cast<ZGraphicPolyLine*>(found);
    if (!create)
        return nullptr;
    auto* line = new ZGraphicPolyLine(nullptr, "Line");
    line->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    line->alignment().setOffsets(kLineInset, kLineInset, kLineInset, kLineInset);
    line->setFillStyle(opaqueFill(kLineColour));
    line->setSelectable(false);
    line->setMouseSelectable(false);
    graphics.appendChild(line);
    // Needs the parent's size, so a line used straight after this call already has its extent.
    line->realign(&graphics);
    return line;
}
