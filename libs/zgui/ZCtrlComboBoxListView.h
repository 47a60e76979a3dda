#pragma once

#include "ZCtrlGroup.h"

// The drop-down of a combo box: a group holding the scrolling arrangement with the list inside.
// While open it is a child of the window, so that nothing clips or covers it.
class ZCtrlComboBoxListView : public ZCtrlGroup {
public:
    explicit ZCtrlComboBoxListView(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlGroup(parent, name) {}
    ZCtrlComboBoxListView(const ZCtrlComboBoxListView& other) = default;
    ZCtrlComboBoxListView& operator=(const ZCtrlComboBoxListView&) = delete;
    ~ZCtrlComboBoxListView() override = default;
    ZGUI_CLASS(ZCtrlComboBoxListView, ZCtrlGroup)

    ZCtrlBase* clone() const override { return new ZCtrlComboBoxListView(*this); }
};
