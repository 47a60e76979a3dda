// The process-wide class factory of the GUI classes and its built-in classes.

#include "ZGUIBuiltinClasses.h"

#include "ZGUIClassFactory.h"
#include "ZGUIObject.h"
#include "ZBlitModes.h"
#include "ZFSColor.h"
#include "ZFSColorCycle.h"
#include "ZFSGradient.h"
#include "ZToolTipInfo.h"

// Buttons and button groups.
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
// The knob.
#include "ZCtrlPoti.h"
// The window and its tool tip.
#include "ZCtrlToolTip.h"
#include "ZWindow.h"
// Text edit.
#include "ZCtrlTextEdit.h"
// Text, image and shape graphics.
#include "ZBlurImage.h"
#include "ZGraphicAnimation.h"
#include "ZGraphicCircle.h"
#include "ZGraphicGroup.h"
#include "ZGraphicImage.h"
#include "ZGraphicPolyLine.h"
#include "ZGraphicRect.h"
#include "ZGraphicResizable.h"
#include "ZGraphicResizeBump.h"
#include "ZGraphicText.h"
// The EQ graph and control.
#include "ZCtrlEQ.h"
#include "ZGraphicEQ.h"
// Groups, scroll areas, scrollbars and pages.
#include "ZCtrlGroup.h"
#include "ZCtrlHorizontalScrollbar.h"
#include "ZCtrlPage.h"
#include "ZCtrlPageGroup.h"
#include "ZCtrlScrollArea.h"
#include "ZCtrlScrollClipArea.h"
#include "ZCtrlVerticalScrollbar.h"
// The list and the combo box.
#include "ZCtrlComboBox.h"
#include "ZCtrlComboBoxListView.h"
#include "ZCtrlList.h"
// The file list.
#include "ZCtrlFileList.h"
// The envelope editor.
#include "ZCtrlADSR.h"
// Faders.
#include "ZCtrlHorizontalFader.h"
#include "ZCtrlHorizontalResizeFader.h"
#include "ZCtrlInverseVerticalResizeFader.h"
#include "ZCtrlVerticalFader.h"
#include "ZCtrlVerticalResizeFader.h"
// Sample, grid and bar graphics.
#include "ZGraphicBars.h"
#include "ZGraphicGrid.h"
#include "ZGraphicSample.h"

namespace {

// Each instantiation is a plain function with the ZGUICreateFunction signature, which lets the
// table below store "make one of these" as a pointer. A class used here needs a public default
// constructor and must derive from ZGUIObject. The new object starts with a reference count of 1
// and belongs to the caller: ZGUIObject::createChildElement offers it to a parent's addChild and
// deletes it when it is refused.
template <class C> ZGUIObject* createObject() {
    return new C();
}

// In registration order. A class without a create function is registered by name only: its
// elements are reported and skipped like unknown ones until the class exists.
const ZGUIBuiltinClass kBuiltinClasses[] = {
    {"ZCtrlPoti", &createObject<ZCtrlPoti>},
    {"ZCtrlButton", &createObject<ZCtrlButton>},
    {"ZCtrlVerticalFader", &createObject<ZCtrlVerticalFader>},
    {"ZCtrlHorizontalFader", &createObject<ZCtrlHorizontalFader>},
    {"ZCtrlHorizontalResizeFader", &createObject<ZCtrlHorizontalResizeFader>},
    {"ZCtrlVerticalResizeFader", &createObject<ZCtrlVerticalResizeFader>},
    {"ZCtrlInverseVerticalResizeFader", &createObject<ZCtrlInverseVerticalResizeFader>},
    {"ZCtrlGroup", &createObject<ZCtrlGroup>},
    {"ZCtrlScrollArea", &createObject<ZCtrlScrollArea>},
    {"ZCtrlScrollClipArea", &createObject<ZCtrlScrollClipArea>},
    {"ZCtrlComboBox", &createObject<ZCtrlComboBox>},
    {"ZCtrlComboBoxListView", &createObject<ZCtrlComboBoxListView>},
    {"ZCtrlTextEdit", &createObject<ZCtrlTextEdit>},
    {"ZCtrlList", &createObject<ZCtrlList>},
    {"ZCtrlFileList", &createObject<ZCtrlFileList>},
    {"ZCtrlButtonGroup", &createObject<ZCtrlButtonGroup>},
    {"ZWindow", &createObject<ZWindow>},
    {"ZCtrlADSR", &createObject<ZCtrlADSR>},
    {"ZCtrlVerticalScrollbar", &createObject<ZCtrlVerticalScrollbar>},
    {"ZCtrlHorizontalScrollbar", &createObject<ZCtrlHorizontalScrollbar>},
    {"ZCtrlPageGroup", &createObject<ZCtrlPageGroup>},
    {"ZCtrlPage", &createObject<ZCtrlPage>},
    {"ZCtrlEQ", &createObject<ZCtrlEQ>},
    {"ZCtrlToolTip", &createObject<ZCtrlToolTip>},
    {"ZToolTipInfo", &createObject<ZToolTipInfo>},
    {"ZGraphicGroup", &createObject<ZGraphicGroup>},
    {"ZGraphicImage", &createObject<ZGraphicImage>},
    {"ZGraphicAnimation", &createObject<ZGraphicAnimation>},
    {"ZGraphicResizable", &createObject<ZGraphicResizable>},
    {"ZGraphicResizeBump", &createObject<ZGraphicResizeBump>},
    {"ZGraphicText", &createObject<ZGraphicText>},
    {"ZGraphicGrid", &createObject<ZGraphicGrid>},
    {"ZGraphicPolyLine", &createObject<ZGraphicPolyLine>},
    {"ZGraphicSample", &createObject<ZGraphicSample>},
    {"ZGraphicEQ", &createObject<ZGraphicEQ>},
    {"ZGraphicBars", &createObject<ZGraphicBars>},
    {"ZGraphicRect", &createObject<ZGraphicRect>},
    {"ZGraphicCircle", &createObject<ZGraphicCircle>},
    {"ZBlurImage", &createObject<ZBlurImage>},
    {"ZFSColor", &createObject<ZFSColor>},
    {"ZFSColorCycle", &createObject<ZFSColorCycle>},
    {"ZFSGradient", &createObject<ZFSGradient>},
    {"ZBMCopy", &createObject<ZBMCopy>},
    {"ZBMAlphaCopy", &createObject<ZBMAlphaCopy>},
    {"ZBMAlphaBlend", &createObject<ZBMAlphaBlend>},
    {"ZBMAlphaCut", &createObject<ZBMAlphaCut>},
    {"ZBMHardLight", &createObject<ZBMHardLight>},
    {"ZBMMultiply", &createObject<ZBMMultiply>},
    {"ZBMWeightedAlphaBlend", &createObject<ZBMWeightedAlphaBlend>},
};

// Runs inside the constructor of the factory it fills, so it has to work on the reference it is
// given; going through ZGUIObject::sClassFactory or registerClassGlobal would touch an object
// still under construction. Rows are appended in table order and lookup takes the first match, so
// if a name stood in two rows, the earlier one would be created.
void registerBuiltinClasses(ZGUIClassFactory& factory) {
    for (const ZGUIBuiltinClass& c : kBuiltinClasses)
        factory.registerClass(c.name, c.create);
}

} // namespace

// Filled during static initialization. The table holds only string literals and function
// addresses, so it is ready before this constructor reads it. The order relative to static objects
// in other source files is not fixed, so their constructors must not rely on this factory being
// filled. Because the definition stands beside the table, a program that links sClassFactory also
// links every built-in class.
ZGUIClassFactory ZGUIObject::sClassFactory(&registerBuiltinClasses);

// Gives access to the static table itself, not to the factory: classes registered later through
// registerClassGlobal do not appear here. The caller must not free the array, which lasts as long
// as the program.
const ZGUIBuiltinClass* zguiBuiltinClasses(int& count) {
    // Derived from the array, so a row added to the table is counted without further change.
    count = static_cast<int>(sizeof kBuiltinClasses / sizeof kBuiltinClasses[0]);
    return kBuiltinClasses;
}
