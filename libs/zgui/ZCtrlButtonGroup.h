#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

class ZCtrlButton;

// A radio group over its direct child buttons: the button at the selected index is in state 1,
// every other one in state 0. A click on any of them selects it and emits selectionChanged.
class ZCtrlButtonGroup : public ZCtrlBase {
public:
    explicit ZCtrlButtonGroup(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The control part and the index (applied to the copied buttons at once); no connections.
    ZCtrlButtonGroup(const ZCtrlButtonGroup& other);
    ZCtrlButtonGroup& operator=(const ZCtrlButtonGroup&) = delete;
    // Disconnects from its buttons, which may outlive it.
    ~ZCtrlButtonGroup() override;
    ZGUI_CLASS(ZCtrlButtonGroup, ZCtrlBase)

    // Connects to the clicks of the direct child buttons (once each, however often it runs).
    void loaded() override;
    ZCtrlBase* clone() const override { return new ZCtrlButtonGroup(*this); }

    // Selects the button at index among the button children; out of range selects none. Never
    // emits.
    void setValue(int index);
    int value() const { return _value; }

    // Argument: the address of a variable holding the group.
    CPSignal& selectionChanged() { return _selectionChanged; }

private:
    static void onButtonClicked(void* context, void* argument);
    ZCtrlButton* buttonChild(ZCtrlBase* child) const;

    int _value = 0;
    CPSignal _selectionChanged;
};
