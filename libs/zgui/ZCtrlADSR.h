#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

class ZGraphicPolyLine;

// A four-segment envelope editor: attack, decay, sustain and release drawn as a poly-line
// ("Line") with a square handle on the end of each segment ("AttackNode", "DecayNode",
// "SustainNode", "ReleaseNode"). Dragging a handle with the left button stores its segment and
// emits the handle's own signal, then changed. Values change only by dragging.
class ZCtrlADSR : public ZCtrlBase {
public:
    // One segment: x its duration as a fraction of the line's width (segments follow each
    // other), y the level it ends at as a fraction of the line's height from the bottom.
    struct Segment {
        float x;
        float y;
    };

    explicit ZCtrlADSR(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // Graphics, child controls, tool-tip text and the four segments copied; no connections,
    // nothing dragged.
    ZCtrlADSR(const ZCtrlADSR& other);
    ZCtrlADSR& operator=(const ZCtrlADSR&) = delete;
    ~ZCtrlADSR() override;
    ZGUI_CLASS(ZCtrlADSR, ZCtrlBase)

    // Missing graphics of a control read from a layout are made once it is read.
    void loaded() override;
    // Alignment may have given the line its extent only now.
    void finishLoad() override;
    void setSize(const ZSize& s) override;
    ZCtrlBase* clone() const override { return new ZCtrlADSR(*this); }
    void mouseMove(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void mouseUp(ZMouseEvent& e) override;

    // The "Line" poly-line, created when missing (null only while a layout is being read).
    ZGraphicPolyLine* lineGraphic();
    ZGraphicBase* attackNode() { return _graphics.findChildByName("AttackNode"); }
    ZGraphicBase* decayNode() { return _graphics.findChildByName("DecayNode"); }
    ZGraphicBase* sustainNode() { return _graphics.findChildByName("SustainNode"); }
    ZGraphicBase* releaseNode() { return _graphics.findChildByName("ReleaseNode"); }
    // Makes missing handles, puts the line through the segments and the handles on its points.
    // Does not invalidate.
    void layoutEnvelope();

    // What a receiver of the signals reads.
    const Segment& attackSegment() const { return _attack; }
    const Segment& decaySegment() const { return _decay; }
    const Segment& sustainSegment() const { return _sustain; }
    const Segment& releaseSegment() const { return _release; }
    ZGraphicBase* dragNode() const { return _dragNode; }

    // Each emitted with the address of a variable holding this control.
    CPSignal& attackChanged() { return _attackChanged; }
    CPSignal& decayChanged() { return _decayChanged; }
    CPSignal& sustainChanged() { return _sustainChanged; }
    CPSignal& releaseChanged() { return _releaseChanged; }
    CPSignal& changed() { return _changed; }

private:
    // Default graphics are made from code at once, and from a layout only once it is read.
    bool mayCreateGraphics() const;
    void createMissingNodes();
    void dropDragNode();

    Segment _attack{0.3f, 1.0f};
    Segment _decay{0.2f, 0.7f};
    Segment _sustain{0.3f, 0.7f};
    Segment _release{0.2f, 0.0f};
    ZGraphicBase* _dragNode = nullptr;
    bool _loaded = false;
    CPSignal _attackChanged;
    CPSignal _decayChanged;
    CPSignal _sustainChanged;
    CPSignal _releaseChanged;
    CPSignal _changed;
};
