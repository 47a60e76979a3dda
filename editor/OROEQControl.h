#pragma once

#include "ZCtrlEQ.h"

class ZCtrlButtonGroup;

// The EQ page's equaliser: an EQ control with the effect's four bands (0 high shelf, 1 and 2
// the mid bells, 3 low shelf) that keeps the band selector "BTEQSelector" in step with its
// selected band. A shelf's Q cannot be dragged.
class OROEQControl : public ZCtrlEQ {
public:
    explicit OROEQControl(ZCtrlBase* parent = nullptr, const char* name = nullptr) : ZCtrlEQ(parent, name) {}
    // The control and the band; not connected to a selector.
    OROEQControl(const OROEQControl& other);
    OROEQControl& operator=(const OROEQControl&) = delete;
    // Disconnects from the selector, which it keeps alive until then.
    ~OROEQControl() override;
    ZGUI_CLASS(OROEQControl, ZCtrlEQ)

    // Creates the four bands (once), connects to the selector and makes the node markers.
    void finishLoad() override;
    ZCtrlBase* clone() const override { return new OROEQControl(*this); }
    void mouseMove(ZMouseEvent& e) override;

    // nodeSelected callback: the selector shows the selected node's band (-1 for a foreign node).
    static void updateBandSelector(void* context, void* argument);
    // The selector's callback: selects its band's node and emits nodeSelected (nothing for a
    // band that does not exist).
    static void selectBandFromSelector(void* context, void* argument);

    int band() const { return _band; }

private:
    // The button group "BTEQSelector" anywhere below the topmost ancestor.
    ZCtrlButtonGroup* findSelector() const;
    // Disconnects from the selector it connected to and lets it go.
    void dropSelector();
    void createBands();
    void showBand(const ZCtrlEQEvent& event);
    void selectBand(int band);

    int _band = 0;
    ZCtrlButtonGroup* _selector = nullptr;
};
