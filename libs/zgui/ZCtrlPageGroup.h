#pragma once

#include "CPSignal.h"
#include "ZCtrlGroup.h"

class ZCtrlButtonGroup;

// Shows one of its ZCtrlPage children at a time, in step with its button group named
// "PageSwitch": a click there switches the page and emits pageChanged.
class ZCtrlPageGroup : public ZCtrlGroup {
public:
    static constexpr const char* kSwitchName = "PageSwitch";

    explicit ZCtrlPageGroup(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The group part; the copy shows the source's page. Not connected to any button group.
    ZCtrlPageGroup(const ZCtrlPageGroup& other);
    ZCtrlPageGroup& operator=(const ZCtrlPageGroup&) = delete;
    // Disconnects from the button group it follows, which may outlive it.
    ~ZCtrlPageGroup() override;
    ZGUI_CLASS(ZCtrlPageGroup, ZCtrlGroup)

    // Follows "PageSwitch" and takes its index at once (emitting pageChanged); without it, shows
    // the current page.
    void loaded() override;
    ZCtrlBase* clone() const override { return new ZCtrlPageGroup(*this); }

    // Shows page index (counted among the page children; out of range shows none) and selects
    // the same index in "PageSwitch". Never emits.
    void setPage(int index);
    int page() const { return _page; }
    // The index of a direct child among the page children; -1 for anything else.
    int indexOfPage(const ZCtrlBase* control) const;
    // The button group named "PageSwitch" (direct children first, then subtrees), or null.
    ZCtrlButtonGroup* pageSwitch() const;
    // Argument: the address of a variable holding the page group.
    CPSignal& pageChanged() { return _pageChanged; }

private:
    void showPages();
    static void onSelectionChanged(void* context, void* argument);

    int _page = 0;
    CPSignal _pageChanged;
    // The button group this page group is connected to (counted).
    ZCtrlButtonGroup* _followed = nullptr;
};
