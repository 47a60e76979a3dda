#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

// A linear control holding a value from 0 to 1, shown by the place or the size of a "Handle"
// graphic inside a "Track" graphic. The concrete classes say how the value maps to the handle
// and how a mouse point maps back to a value. Unlike other controls, setValue emits
// valueChanged whenever the value changes, also when the program calls it.
class ZCtrlFader : public ZCtrlBase {
public:
    static constexpr float kCtrlClickValue = 0.5f;
    static constexpr float kFineFactor = 0.1f;
    static constexpr float kWheelStep = 0.02f;

    explicit ZCtrlFader(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The control part and the value; no connections, no grab point, not dragging.
    ZCtrlFader(const ZCtrlFader& other);
    ZCtrlFader& operator=(const ZCtrlFader&) = delete;
    ~ZCtrlFader() override;
    ZGUI_CLASS(ZCtrlFader, ZCtrlBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    // Creates the default track and handle the layout did not supply, then places the handle.
    void loaded() override;
    void finishLoad() override;
    void setSize(const ZSize& s) override;
    void mouseEnter(ZMouseEvent& e) override;
    void mouseLeave(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void mouseUp(ZMouseEvent& e) override;
    void mouseWheel(ZWheelEvent& e) override;

    // Moves or resizes the handle for the value; true when it changed.
    virtual bool repositionHandle() = 0;
    // The value a point of the fader means (not clamped).
    virtual float valueFromPoint(const ZPoint& p) = 0;

    // Clamps to 0..1 (NaN reads as 0); a change is stored, emitted, then shown.
    void setValue(float v);
    float value() const { return _value; }
    CPSignal& valueChanged() { return _valueChanged; }
    bool isDragging() const { return _dragging != 0; }
    ZPoint grabPoint() const { return ZPoint(_grabX, _grabY); }

    // The graphics by name; track and handle are created when missing, except while a layout
    // is read into the fader (its own graphics may still follow).
    ZGraphicBase* track();
    ZGraphicBase* handle();
    ZGraphicBase* hover() { return _graphics.findChildByName("Hover"); }

protected:
    // One step of a drag to the point p of the fader.
    void dragStep(const ZPoint& p);
    // A point of the fader in the coordinates of graphic g.
    static ZPoint toGraphic(const ZGraphicBase* g, const ZPoint& p);
    // Invalidates the whole of g.
    static void invalidateGraphic(ZGraphicBase* g);
    // Sets g's geometry, invalidating its whole area before and after; false when unchanged.
    static bool moveGraphic(ZGraphicBase* g, const ZPoint& at, const ZSize& size);

    float _value = 0.0f;
    int _grabX = 0;
    int _grabY = 0;
    float _dragStartValue = 0.0f;
    int _dragging = 0; // 1 while a drag runs; the resize classes also accept 2
    CPSignal _valueChanged;

private:
    void createDefaultGraphics();
    bool _loaded = false;
};
