#pragma once

#include "ZCtrlBase.h"

class ZGraphicBars;

// Two rows of decaying echo bars, "LeftBar" and "RightBar": a right drag sets how slowly they
// decay (feedback), a left drag where they start (time); the button "BTCross" shows ping-pong
// echoes. It keeps and draws its own values and emits nothing.
class ORODelayControl : public ZCtrlBase {
public:
    static constexpr int kEchoes = 20;

    explicit ORODelayControl(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The control and the four values; no connections.
    ORODelayControl(const ORODelayControl& other);
    ORODelayControl& operator=(const ORODelayControl&) = delete;
    // Leaves the buttons it listens to.
    ~ORODelayControl() override;
    ZGUI_CLASS(ORODelayControl, ZCtrlBase)

    static ZGUIObject* create();

    // Listens to "BTCross", then lays the bars out.
    void finishLoad() override;
    void setSize(const ZSize& s) override;
    ZCtrlBase* clone() const override { return new ORODelayControl(*this); }
    void mouseMove(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void rightMouseDown(ZMouseEvent& e) override;
    void mouseUp(ZMouseEvent& e) override;
    void rightMouseUp(ZMouseEvent& e) override;

    float feedback() const { return _feedback; }
    float time() const { return _time; }
    bool cross() const { return _cross; }
    // 0 none, 1 a right-button drag (feedback), 2 a left-button drag (time).
    int dragMode() const { return _dragMode; }
    ZGraphicBars* leftBar();
    ZGraphicBars* rightBar();

    // The bars' values and place; nothing unless both bars exist.
    void layoutDelay();

private:
    static void onCross(void* context, void* argument);
    static void onIgnored(void* context, void* argument);
    // Whether the local point lies on the bars or their parent.
    bool onBars(const ZMouseEvent& e);
    void disconnectButtons();

    float _feedback = 0.5f;
    float _time = 0.0f;
    bool _cross = false;
    int _dragMode = 0;
};
