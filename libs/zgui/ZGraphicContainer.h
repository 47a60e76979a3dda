#pragma once

#include "ZGraphicBase.h"

// The graphics of a control: always as large as its control (justified on both axes), and
// everything that leads upward (parent, invalidation, the window it is shown in) goes to the
// owning control.
class ZGraphicContainer : public ZGraphicBase {
public:
    explicit ZGraphicContainer(ZCtrlBase* owner);
    ZGraphicContainer(const ZGraphicContainer& other) = default;
    ZGUI_CLASS(ZGraphicContainer, ZGraphicBase)

    ZGraphicBase* clone() const override { return new ZGraphicContainer(*this); }
    const ZGUIBase* parent() const override;
    ZGUIBase* parent() override;
    void invalidateRect(const ZRect& r) override;
    void redrawRect(const ZRect& r) override;
    const ZWindow* window() const override;
    ZWindow* window() override;
    const ZCtrlBase* ownerControl() const override { return _owner; }
    ZCtrlBase* ownerControl() override { return _owner; }
    void setOwner(ZCtrlBase* owner) { _owner = owner; }

private:
    ZCtrlBase* _owner;
};
