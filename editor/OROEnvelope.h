#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

class ZGraphicPolyLine;

// The editor's envelope of the impulse response: an attack ramp from silence to full level, a
// hold, and a decay back to silence at the end of the length. Three handle graphics are dragged:
// "AttackNode" (attack time; right button: attack slope), "ReleaseNode" (decay time; right
// button: decay slope) and "LengthNode" (length; right button: decay slope). The curve is the
// poly line "Line". Missing handles and line are made when the layout has read the control.
//
// Times are fractions of the length, the length a fraction of the line's width; slopes of 0.5
// draw straight ramps. Each drag step emits the signals of the values it set (with the control's
// address), then envelopeChanged. The setters only show values and emit nothing.
class OROEnvelope : public ZCtrlBase {
public:
    // Right-button drags change a slope by this much per pixel.
    static constexpr float kSlopePerPixel = 0.01f;

    explicit OROEnvelope(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The control, the five values and the reversed flag; no connections, nothing dragged.
    OROEnvelope(const OROEnvelope& other);
    OROEnvelope& operator=(const OROEnvelope&) = delete;
    ~OROEnvelope() override;
    ZGUI_CLASS(OROEnvelope, ZCtrlBase)

    // The class factory's create function.
    static ZGUIObject* create();

    void loaded() override;
    // Lays out again once the alignment has given the line its place.
    void finishLoad() override;
    void setSize(const ZSize& s) override;
    ZCtrlBase* clone() const override { return new OROEnvelope(*this); }
    void mouseMove(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void rightMouseDown(ZMouseEvent& e) override;
    void mouseUp(ZMouseEvent& e) override;
    void rightMouseUp(ZMouseEvent& e) override;

    // Each stores a changed value (clamped to 0..1, non-finite values read 0), lays the
    // envelope out and invalidates the control; an unchanged value does nothing.
    void setAttackTime(float v);
    void setDecayTime(float v);
    void setAttackSlope(float v);
    void setDecaySlope(float v);
    void setLength(float v);
    // Mirrors the display left to right (time running leftward).
    void setReversed(bool reversed);

    // Shows the value of one of the envelope's parameters (Attack Time 38, Attack Slope 39,
    // Decay Time 40, Decay Slope 41, Length 42) through the setters; writes no parameter (an
    // attack beyond the decay is drawn as a direct fall). False for any other index.
    bool showParameter(int index, float value);

    float attackTime() const { return _attackTime; }
    float decayTime() const { return _decayTime; }
    float attackSlope() const { return _attackSlope; }
    float decaySlope() const { return _decaySlope; }
    float length() const { return _length; }
    bool reversed() const { return _reversed; }
    ZGraphicBase* dragNode() const { return _dragNode; }

    CPSignal& attackTimeChanged() { return _attackTimeChanged; }
    CPSignal& decayTimeChanged() { return _decayTimeChanged; }
    CPSignal& lengthChanged() { return _lengthChanged; }
    CPSignal& attackSlopeChanged() { return _attackSlopeChanged; }
    CPSignal& decaySlopeChanged() { return _decaySlopeChanged; }
    CPSignal& envelopeChanged() { return _envelopeChanged; }

    // Places the handles and rebuilds the line's points for the values.
    void layoutEnvelope();

    ZGraphicBase* attackNode() { return _graphics.findChildByName("AttackNode"); }
    ZGraphicBase* releaseNode() { return _graphics.findChildByName("ReleaseNode"); }
    ZGraphicBase* lengthNode() { return _graphics.findChildByName("LengthNode"); }
    ZGraphicPolyLine* line();

private:
    // Creates the handles and the line the layout did not supply (not while the control's own
    // layout is still being read).
    void createDefaultGraphics();
    // The top-level graphic under a point of the control, or null.
    ZGraphicBase* topGraphicAt(const ZPoint& p);
    void startDrag(const ZMouseEvent& e);
    void endDrag();
    // Stores v (clamped, non-finite read as 0) in field; false when it was stored already.
    bool store(float& field, float v);
    void showChange();

    float _attackTime = 0.3f;
    float _decayTime = 0.5f;
    float _attackSlope = 0.5f;
    float _decaySlope = 0.5f;
    float _length = 0.8f;
    bool _reversed = false;
    int _lastY = 0;
    ZGraphicBase* _dragNode = nullptr;
    CPSignal _attackTimeChanged;
    CPSignal _decayTimeChanged;
    CPSignal _lengthChanged;
    CPSignal _attackSlopeChanged;
    CPSignal _decaySlopeChanged;
    CPSignal _envelopeChanged;
    bool _loaded = false;
};
