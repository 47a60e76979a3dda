// The editor's layouts against the names the editor looks up: every named element (and every
// element found by its class alone) exists with its class under the right parent. Elements whose
// class, or a container's class, the factory cannot create yet are checked in the layout text
// with xmllint; the others in the tree the editor built, together with the rectangles the
// design gives the controls. Also renders every page for a look
// (PPM files in ONDEVAR_TEST_IMAGE_DIR when that is set).
#include "EditorTestSupport.h"

#include "CPBinaryInputStream.h"
#include "CPEventPump.h"
#include "CPImage.h"
#include "CPMemFile.h"
#include "CPResources.h"
#include "CPTimer.h"
#include "PluginEnvironment.h"
#include "RunTool.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlPageGroup.h"
#include "ZGUIClassFactory.h"
#include "ZTestImageDump.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An element the editor finds: its name ("" = found by its class alone), its class, the layout
// file that holds it, the chain of named containers it is looked up in ("Name:Class/..." from the
// window; "" = the window) and whether it is a graphic (looked up in the last container's
// graphics).
struct LookedUp {
    // The same name can stand for several elements: "~TailDelay" is both a fader and a text edit
    // in the same group, and "~Group" occurs on most pages. Name, class and container chain
    // together pick the element.
    const char* name;
    const char* cls;
    // Decides how a row is checked. Container chains enter the XPath only for ORO.xml, and files
    // whose name begins with "Page" are left out of the checks on the built window.
    const char* layout;
    // Containers may be skipped in the chain, because each step is searched at any depth below the
    // previous one. A step with nothing before its colon, such as ":ZCtrlToolTip", means the first
    // element of that class.
    const char* within;
    // Rows with true must carry a name: the search by class alone goes through findControl, which
    // looks for controls and not for graphics.
    bool graphic;
};

// Compared by content in xpathOf, where it selects the rows whose container chain can be followed
// inside one file.
constexpr const char* kMain = "ORO.xml";
constexpr const char* kPresetList = "PresetList.xml";
constexpr const char* kAudioList = "AudioFileList.xml";

// Macros and not constants, so that the tables can extend a chain by joining string literals:
// EARLY "/~Group:OROSampleControl" becomes one literal with three steps. The chain goes from
// ~PageEdit straight to the section page and leaves out ~PageEditGroup between them, which works
// because the searches go to any depth.
#define EARLY "~PageEdit:ZCtrlPage/~PageEditEarly:ZCtrlPage"
#define TAIL "~PageEdit:ZCtrlPage/~PageEditTail:ZCtrlPage"
#define ENVELOPE "~PageEdit:ZCtrlPage/~PageEditEnvelope:ZCtrlPage"
#define EQPAGE "~PageEditEQ:ZCtrlPage"
#define IMPORT "~PageImport:ZCtrlPage"
#define SETUP "~PageSetup:ZCtrlPage"

// Three tests walk this table: one against the layout text, one against the built window, and the
// lint, which does both. A new lookup in the editor needs a row here to be covered. For elements
// from a browser's sub-layout, the layout column names the sub-layout while the chain still starts
// at the window and ends at the browser that reads it.
const LookedUp kLookedUp[] = {
    // the window and its pages
    {"", "ZCtrlPageGroup", kMain, "", false},
    {"PageSwitch", "ZCtrlButtonGroup", kMain, "", false},
    {"~BTPagePresets", "ZCtrlButton", kMain, "PageSwitch:ZCtrlButtonGroup", false},
    {"~BTPageEdit", "ZCtrlButton", kMain, "PageSwitch:ZCtrlButtonGroup", false},
    {"~BTPageImport", "ZCtrlButton", kMain, "PageSwitch:ZCtrlButtonGroup", false},
    {"~BTPageSetup", "ZCtrlButton", kMain, "PageSwitch:ZCtrlButtonGroup", false},
    {"PagePresets", "ZCtrlPage", kMain, "", false},
    {"~PageEdit", "ZCtrlPage", kMain, "", false},
    {"~PageImport", "ZCtrlPage", kMain, "", false},
    {"~PageSetup", "ZCtrlPage", kMain, "", false},
    {"~PageAbout", "ZCtrlPage", kMain, "", false},
    {"~PageEditEQ", "ZCtrlPage", kMain, "", false},
    {"~BTAbout", "ZCtrlButton", kMain, "", false},
    {"~Process", "ZCtrlGroup", kMain, "", false},
    {"~PresetName", "ZCtrlTextEdit", kMain, "", false},
    {"", "ZCtrlToolTip", kMain, "", false},
    {"#Text", "ZGraphicText", kMain, ":ZCtrlToolTip", true},
    // the knob strip
    {"~BTMuteIn", "ZCtrlButton", kMain, "", false},
    {"~BTMonoIn", "ZCtrlButton", kMain, "", false},
    {"~InGain", "ZCtrlPoti", kMain, "", false},
    {"~InWidth", "ZCtrlPoti", kMain, "", false},
    {"~OutWidth", "ZCtrlPoti", kMain, "", false},
    {"~DWGain", "ZCtrlPoti", kMain, "", false},
    {"#Text", "ZGraphicText", kMain, "~InGain:ZCtrlPoti", true},
    {"#Text", "ZGraphicText", kMain, "~InWidth:ZCtrlPoti", true},
    {"#Text", "ZGraphicText", kMain, "~OutWidth:ZCtrlPoti", true},
    {"#Text", "ZGraphicText", kMain, "~DWGain:ZCtrlPoti", true},
    {"~VUInputL", "ZCtrlVerticalResizeFader", kMain, "", false},
    {"~VUInputR", "ZCtrlVerticalResizeFader", kMain, "", false},
    {"~VUOutputL", "ZCtrlVerticalResizeFader", kMain, "", false},
    {"~VUOutputR", "ZCtrlVerticalResizeFader", kMain, "", false},
    {"~BTSParameterDisplay", "ZCtrlButtonGroup", kMain, "", false},
    {"~BTP1", "ZCtrlButton", kMain, "~BTSParameterDisplay:ZCtrlButtonGroup", false},
    {"~BTP2", "ZCtrlButton", kMain, "~BTSParameterDisplay:ZCtrlButtonGroup", false},
    {"~BTP3", "ZCtrlButton", kMain, "~BTSParameterDisplay:ZCtrlButtonGroup", false},
    {"~BTP4", "ZCtrlButton", kMain, "~BTSParameterDisplay:ZCtrlButtonGroup", false},
    {"~BTP5", "ZCtrlButton", kMain, "~BTSParameterDisplay:ZCtrlButtonGroup", false},
    {"~Caption", "ZGraphicText", kMain, "~BTP1:ZCtrlButton", true},
    {"~Caption", "ZGraphicText", kMain, "~BTP5:ZCtrlButton", true},
    {"", "ZCtrlTextEdit", kMain, "~BTP1:ZCtrlButton", false},
    {"", "ZCtrlTextEdit", kMain, "~BTP5:ZCtrlButton", false},
    {"~ParameterPotis", "ZCtrlGroup", kMain, "", false},
    {"~LevelPotis", "ZCtrlGroup", kMain, "~ParameterPotis:ZCtrlGroup", false},
    {"~LevelBiPotis", "ZCtrlGroup", kMain, "~ParameterPotis:ZCtrlGroup", false},
    {"~PanPotis", "ZCtrlGroup", kMain, "~ParameterPotis:ZCtrlGroup", false},
    {"~P1", "ZCtrlPoti", kMain, "~ParameterPotis:ZCtrlGroup/~LevelPotis:ZCtrlGroup", false},
    {"~P5", "ZCtrlPoti", kMain, "~ParameterPotis:ZCtrlGroup/~LevelPotis:ZCtrlGroup", false},
    {"~P1", "ZCtrlPoti", kMain, "~ParameterPotis:ZCtrlGroup/~LevelBiPotis:ZCtrlGroup", false},
    {"~P5", "ZCtrlPoti", kMain, "~ParameterPotis:ZCtrlGroup/~LevelBiPotis:ZCtrlGroup", false},
    {"~P1", "ZCtrlPoti", kMain, "~ParameterPotis:ZCtrlGroup/~PanPotis:ZCtrlGroup", false},
    {"~P5", "ZCtrlPoti", kMain, "~ParameterPotis:ZCtrlGroup/~PanPotis:ZCtrlGroup", false},
    // presets page
    {"~Group", "ZCtrlGroup", kMain, "PagePresets:ZCtrlPage", false},
    {"~PresetType", "ZCtrlComboBox", kMain, "PagePresets:ZCtrlPage", false},
    {"~PresetSize", "ZCtrlComboBox", kMain, "PagePresets:ZCtrlPage", false},
    {"~PresetApplication", "ZCtrlTextEdit", kMain, "PagePresets:ZCtrlPage", false},
    {"~PresetFormat", "ZCtrlTextEdit", kMain, "PagePresets:ZCtrlPage", false},
    {"~PresetLength", "ZCtrlTextEdit", kMain, "PagePresets:ZCtrlPage", false},
    {"~MainPresetList", "OROPresetBrowser", kMain, "PagePresets:ZCtrlPage", false},
    // edit pages
    {"~PageEditGroup", "ZCtrlPageGroup", kMain, "~PageEdit:ZCtrlPage", false},
    {"PageSwitch", "ZCtrlButtonGroup", kMain, "~PageEdit:ZCtrlPage/~PageEditGroup:ZCtrlPageGroup", false},
    {"~PageEditEarly", "ZCtrlPage", kMain, "~PageEdit:ZCtrlPage/~PageEditGroup:ZCtrlPageGroup", false},
    {"~PageEditTail", "ZCtrlPage", kMain, "~PageEdit:ZCtrlPage/~PageEditGroup:ZCtrlPageGroup", false},
    {"~PageEditEnvelope", "ZCtrlPage", kMain, "~PageEdit:ZCtrlPage/~PageEditGroup:ZCtrlPageGroup", false},
    {"~BTEarlyRef", "ZCtrlButton", kMain, "~PageEdit:ZCtrlPage/PageSwitch:ZCtrlButtonGroup", false},
    {"~BTTail", "ZCtrlButton", kMain, "~PageEdit:ZCtrlPage/PageSwitch:ZCtrlButtonGroup", false},
    {"~BTEnvelope", "ZCtrlButton", kMain, "~PageEdit:ZCtrlPage/PageSwitch:ZCtrlButtonGroup", false},
    {"~BTPageEQ", "ZCtrlButton", kMain, "~PageEdit:ZCtrlPage", false},
    // early reflections
    {"~BTERComposer", "ZCtrlButton", kMain, EARLY, false},
    {"~Group", "OROSampleControl", kMain, EARLY, false},
    {"~FileText", "ZGraphicText", kMain, EARLY "/~Group:OROSampleControl", true},
    {"~IRLength", "ZGraphicText", kMain, EARLY "/~Group:OROSampleControl", true},
    {"SampleLine", "OROGraphicSample", kMain, EARLY "/~Group:OROSampleControl", true},
    {"~BTERChannel", "ZCtrlButton", kMain, EARLY "/~Group:OROSampleControl", false},
    {"~BTERStereoMode", "ZCtrlButton", kMain, EARLY "/~Group:OROSampleControl", false},
    {"~BTERReverse", "ZCtrlButton", kMain, EARLY "/~Group:OROSampleControl", false},
    {"~BTERFirst", "ZCtrlButton", kMain, EARLY "/~Group:OROSampleControl", false},
    {"~BTERDir", "ZCtrlButton", kMain, EARLY "/~Group:OROSampleControl", false},
    {"~ERPresetList", "OROPresetBrowser", kMain, EARLY, false},
    {"~HDIRButton", "ZCtrlButton", kPresetList, EARLY "/~ERPresetList:OROPresetBrowser", false},
    {"~UserButton", "ZCtrlButton", kPresetList, EARLY "/~ERPresetList:OROPresetBrowser", false},
    {"", "ZCtrlButtonGroup", kPresetList, EARLY "/~ERPresetList:OROPresetBrowser", false},
    {"~ComposerGroup", "ZCtrlGroup", kMain, EARLY, false},
    {"~PatternButtons", "ZCtrlButtonGroup", kMain, EARLY "/~ComposerGroup:ZCtrlGroup", false},
    {"0", "ZCtrlButton", kMain, EARLY "/~ComposerGroup:ZCtrlGroup/~PatternButtons:ZCtrlButtonGroup", false},
    {"7", "ZCtrlButton", kMain, EARLY "/~ComposerGroup:ZCtrlGroup/~PatternButtons:ZCtrlButtonGroup", false},
    {"14", "ZCtrlButton", kMain, EARLY "/~ComposerGroup:ZCtrlGroup/~PatternButtons:ZCtrlButtonGroup", false},
    // tail
    {"~BTTComposer", "ZCtrlButton", kMain, TAIL, false},
    {"~Group", "OROSampleControl", kMain, TAIL, false},
    {"~FileText", "ZGraphicText", kMain, TAIL "/~Group:OROSampleControl", true},
    {"~IRLength", "ZGraphicText", kMain, TAIL "/~Group:OROSampleControl", true},
    {"SampleLine", "OROGraphicSample", kMain, TAIL "/~Group:OROSampleControl", true},
    {"~BTRTChannel", "ZCtrlButton", kMain, TAIL "/~Group:OROSampleControl", false},
    {"~BTRTStereoMode", "ZCtrlButton", kMain, TAIL "/~Group:OROSampleControl", false},
    {"~BTRTReverse", "ZCtrlButton", kMain, TAIL "/~Group:OROSampleControl", false},
    {"~BTRTFirst", "ZCtrlButton", kMain, TAIL "/~Group:OROSampleControl", false},
    {"~BTRTDir", "ZCtrlButton", kMain, TAIL "/~Group:OROSampleControl", false},
    {"~IRTailPresetList", "OROPresetBrowser", kMain, TAIL, false},
    {"~HDIRButton", "ZCtrlButton", kPresetList, TAIL "/~IRTailPresetList:OROPresetBrowser", false},
    {"~UserButton", "ZCtrlButton", kPresetList, TAIL "/~IRTailPresetList:OROPresetBrowser", false},
    {"", "ZCtrlButtonGroup", kPresetList, TAIL "/~IRTailPresetList:OROPresetBrowser", false},
    {"~TailRenderGroup", "ZCtrlGroup", kMain, TAIL, false},
    {"~Group", "ZCtrlGroup", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~TailDelay", "ZCtrlHorizontalFader", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~RoomSize", "ZCtrlHorizontalFader", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~Ambience", "ZCtrlHorizontalFader", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~Density", "ZCtrlHorizontalFader", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~Color", "ZCtrlHorizontalFader", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~TailDelay", "ZCtrlTextEdit", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~RoomSize", "ZCtrlTextEdit", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~Ambience", "ZCtrlTextEdit", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~Density", "ZCtrlTextEdit", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~Color", "ZCtrlTextEdit", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    {"~RenderTailPresetList", "OROPresetBrowser", kMain, TAIL "/~TailRenderGroup:ZCtrlGroup", false},
    // envelope
    {"~Group", "OROSampleControl", kMain, ENVELOPE, false},
    {"~FileText", "ZGraphicText", kMain, ENVELOPE "/~Group:OROSampleControl", true},
    {"SampleLine", "OROGraphicSample", kMain, ENVELOPE "/~Group:OROSampleControl", true},
    {"~BTEnvChannel", "ZCtrlButton", kMain, ENVELOPE "/~Group:OROSampleControl", false},
    {"~BTEnvStereoMode", "ZCtrlButton", kMain, ENVELOPE "/~Group:OROSampleControl", false},
    {"~BTEnvReverse", "ZCtrlButton", kMain, ENVELOPE "/~Group:OROSampleControl", false},
    {"~ADSR", "OROEnvelope", kMain, ENVELOPE, false},
    {"Line", "ZGraphicPolyLine", kMain, ENVELOPE "/~ADSR:OROEnvelope", true},
    {"AttackNode", "ZGraphicGroup", kMain, ENVELOPE "/~ADSR:OROEnvelope", true},
    {"ReleaseNode", "ZGraphicGroup", kMain, ENVELOPE "/~ADSR:OROEnvelope", true},
    {"LengthNode", "ZGraphicGroup", kMain, ENVELOPE "/~ADSR:OROEnvelope", true},
    // EQ overlay
    {"~BTEQBack", "ZCtrlButton", kMain, EQPAGE, false},
    {"~EQBTActive", "ZCtrlButton", kMain, EQPAGE, false},
    {"~Group", "ZCtrlGroup", kMain, EQPAGE, false},
    {"", "OROEQControl", kMain, EQPAGE "/~Group:ZCtrlGroup", false},
    {"EQ", "ZGraphicEQ", kMain, EQPAGE "/:OROEQControl", true},
    {"TNode", "ZGraphicImage", kMain, EQPAGE "/:OROEQControl", true},
    {"TNodeSelected", "ZGraphicImage", kMain, EQPAGE "/:OROEQControl", true},
    {"BTEQSelector", "ZCtrlButtonGroup", kMain, EQPAGE "/~Group:ZCtrlGroup", false},
    {"~EQBTOn1", "ZCtrlButton", kMain, EQPAGE "/~Group:ZCtrlGroup", false},
    {"~EQBTOn2", "ZCtrlButton", kMain, EQPAGE "/~Group:ZCtrlGroup", false},
    {"~EQBTOn3", "ZCtrlButton", kMain, EQPAGE "/~Group:ZCtrlGroup", false},
    {"~EQBTOn4", "ZCtrlButton", kMain, EQPAGE "/~Group:ZCtrlGroup", false},
    {"~EQPresetList", "OROPresetBrowser", kMain, EQPAGE, false},
    // import
    {"~Group", "OROSampleControl", kMain, IMPORT, false},
    {"~FileText1", "ZGraphicText", kMain, IMPORT "/~Group:OROSampleControl", true},
    {"ImportSampleLine", "OROGraphicSample", kMain, IMPORT "/~Group:OROSampleControl", true},
    {"~BTClear", "ZCtrlButton", kMain, IMPORT "/~Group:OROSampleControl", false},
    {"~FileText2", "ZCtrlButton", kMain, IMPORT, false},
    {"~FileText2", "ZGraphicText", kMain, IMPORT "/~FileText2:ZCtrlButton", true},
    {"~FileText3", "ZCtrlButton", kMain, IMPORT, false},
    {"~FileText3", "ZGraphicText", kMain, IMPORT "/~FileText3:ZCtrlButton", true},
    {"~BTPIChannel", "ZCtrlButton", kMain, IMPORT, false},
    {"~BTPIStereoMode", "ZCtrlButton", kMain, IMPORT, false},
    {"~BTPIReverse", "ZCtrlButton", kMain, IMPORT, false},
    {"~BTRemoveDirect", "ZCtrlButton", kMain, IMPORT, false},
    {"~BTTrim", "ZCtrlButton", kMain, IMPORT, false},
    {"~BTSaveModell", "ZCtrlButton", kMain, IMPORT, false},
    {"~ImportAudioFileBrowser", "OROAudioFileBrowser", kMain, IMPORT, false},
    // setup
    {"~AuxCtrl1", "ZCtrlComboBox", kMain, SETUP, false},
    {"~AuxCtrl2", "ZCtrlComboBox", kMain, SETUP, false},
    {"~CPUcharge", "ZCtrlComboBox", kMain, SETUP, false},
    {"~KnobMode", "ZCtrlComboBox", kMain, SETUP, false},
    {"~BTTooltip", "ZCtrlButton", kMain, SETUP, false},
    {"~BTRestore", "ZCtrlButton", kMain, SETUP, false},
    {"~BTDefault", "ZCtrlButton", kMain, SETUP, false},
    // about
    {"~BTCloseAbout", "ZCtrlButton", kMain, "~PageAbout:ZCtrlPage", false},
    {"~AboutTextGroup", "ZCtrlGroup", kMain, "~PageAbout:ZCtrlPage", false},
    {"~Version", "ZGraphicText", kMain, "~PageAbout:ZCtrlPage/~AboutTextGroup:ZCtrlGroup", true},
    // the browsers' content (the sub-layouts each browser reads)
    {"~MaximizeButton", "ZCtrlButton", kPresetList, "PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser", false},
    {"~SaveButton", "ZCtrlButton", kPresetList, "PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser", false},
    {"~DeleteButton", "ZCtrlButton", kPresetList, "PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser", false},
    {"", "ZCtrlFileList", kPresetList, "PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser", false},
    {"~MaximizeButton", "ZCtrlButton", kPresetList, EQPAGE "/~EQPresetList:OROPresetBrowser", false},
    {"", "ZCtrlFileList", kPresetList, EARLY "/~ERPresetList:OROPresetBrowser", false},
    {"~DeleteButton", "ZCtrlButton", kPresetList, TAIL "/~IRTailPresetList:OROPresetBrowser", false},
    {"~SaveButton", "ZCtrlButton", kPresetList, TAIL "/~TailRenderGroup:ZCtrlGroup/~RenderTailPresetList:OROPresetBrowser", false},
    {"~MaximizeButton", "ZCtrlButton", kAudioList, IMPORT "/~ImportAudioFileBrowser:OROAudioFileBrowser", false},
    {"", "ZCtrlFileList", kAudioList, IMPORT "/~ImportAudioFileBrowser:OROAudioFileBrowser", false},
    // the two layouts of controls the window does not show
    {"", "OROGateControl", "PageGate.xml", "", false},
    {"", "ORODelayControl", "PageDelay.xml", "", false},
};

// Where the design puts a control (window coordinates): the chain of named containers down to it
// (as in kLookedUp) and its rectangle.
struct Placed {
    // Split by chainOf and followed from the window with findControl, so it obeys the same rules
    // as the chains in kLookedUp, except that the last step is the control itself.
    const char* path;
    // Left, top, width and height in pixels. The test converts ZRect, whose right and bottom are
    // inclusive, before it compares: 630, 52, 56, 20 stands for columns 630 to 685 and rows 52 to
    // 71.
    int x, y, w, h;
};

// Positions count from the window's corner and not from the parent's. The save button of
// ~MainPresetList sits 314 right of and 4 below its browser at 316, 48, so its row says 630, 52.
// When a container moves in the layout, the rows of everything inside it have to move too. Rows
// may share a rectangle, as ~FileText2 and ~FileText3 do.
const Placed kPlaced[] = {
    // the browsers' buttons and lists, placed by their sub-layouts inside each browser
    {"PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser/~SaveButton:ZCtrlButton", 630, 52, 56, 20},
    {"PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser/~DeleteButton:ZCtrlButton", 688, 52, 24, 20},
    {"PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser/~MaximizeButton:ZCtrlButton", 716, 52, 22, 20},
    {"PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser/:ZCtrlScrollClipArea", 318, 78, 410, 202},
    {"PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser/:ZCtrlVerticalScrollbar", 731, 80, 7, 198},
    {EARLY "/~ERPresetList:OROPresetBrowser/~HDIRButton:ZCtrlButton", 531, 84, 58, 20},
    {EARLY "/~ERPresetList:OROPresetBrowser/~UserButton:ZCtrlButton", 589, 84, 44, 20},
    {EARLY "/~ERPresetList:OROPresetBrowser/:ZCtrlScrollClipArea", 470, 110, 258, 170},
    {EARLY "/~ERPresetList:OROPresetBrowser/:ZCtrlVerticalScrollbar", 731, 112, 7, 166},
    {TAIL "/~TailRenderGroup:ZCtrlGroup/~RenderTailPresetList:OROPresetBrowser/:ZCtrlScrollClipArea", 358, 110, 370, 170},
    {EQPAGE "/~EQPresetList:OROPresetBrowser/~SaveButton:ZCtrlButton", 630, 84, 56, 20},
    {IMPORT "/~ImportAudioFileBrowser:OROAudioFileBrowser/~MaximizeButton:ZCtrlButton", 716, 52, 22, 20},
    {IMPORT "/~ImportAudioFileBrowser:OROAudioFileBrowser/:ZCtrlScrollClipArea", 470, 78, 258, 202},
    {"PageSwitch:ZCtrlButtonGroup/~BTPagePresets:ZCtrlButton", 146, 6, 72, 28},
    {"PageSwitch:ZCtrlButtonGroup/~BTPageSetup:ZCtrlButton", 368, 6, 72, 28},
    {"~BTAbout:ZCtrlButton", 8, 6, 128, 28},
    {"~Process:ZCtrlGroup", 448, 11, 108, 18},
    {"~PresetName:ZCtrlTextEdit", 564, 7, 178, 26},
    {"~BTMuteIn:ZCtrlButton", 88, 294, 36, 18},
    {"~BTMonoIn:ZCtrlButton", 126, 294, 36, 18},
    {"~InGain:ZCtrlPoti", 46, 316, 56, 74},
    {"~InWidth:ZCtrlPoti", 106, 316, 56, 74},
    {"~OutWidth:ZCtrlPoti", 588, 316, 56, 74},
    {"~DWGain:ZCtrlPoti", 648, 316, 56, 74},
    {"~VUInputL:ZCtrlVerticalResizeFader", 16, 318, 6, 76},
    {"~VUOutputR:ZCtrlVerticalResizeFader", 728, 318, 6, 76},
    {"~BTSParameterDisplay:ZCtrlButtonGroup", 177, 294, 395, 32},
    {"~BTSParameterDisplay:ZCtrlButtonGroup/~BTP1:ZCtrlButton", 179, 294, 75, 32},
    {"~BTSParameterDisplay:ZCtrlButtonGroup/~BTP5:ZCtrlButton", 495, 294, 75, 32},
    {"~BTSParameterDisplay:ZCtrlButtonGroup/~BTP3:ZCtrlButton/:ZCtrlTextEdit", 341, 310, 67, 14},
    {"~ParameterPotis:ZCtrlGroup", 177, 330, 395, 64},
    {"~ParameterPotis:ZCtrlGroup/~LevelPotis:ZCtrlGroup/~P1:ZCtrlPoti", 184, 330, 64, 64},
    {"~ParameterPotis:ZCtrlGroup/~LevelBiPotis:ZCtrlGroup/~P3:ZCtrlPoti", 342, 330, 64, 64},
    {"~ParameterPotis:ZCtrlGroup/~PanPotis:ZCtrlGroup/~P5:ZCtrlPoti", 500, 330, 64, 64},
    {"PagePresets:ZCtrlPage", 8, 48, 734, 234},
    {"PagePresets:ZCtrlPage/~Group:ZCtrlGroup", 8, 48, 300, 234},
    {"PagePresets:ZCtrlPage/~PresetType:ZCtrlComboBox", 20, 92, 132, 24},
    {"PagePresets:ZCtrlPage/~PresetSize:ZCtrlComboBox", 164, 92, 132, 24},
    {"PagePresets:ZCtrlPage/~PresetApplication:ZCtrlTextEdit", 20, 142, 276, 24},
    {"PagePresets:ZCtrlPage/~PresetFormat:ZCtrlTextEdit", 20, 226, 164, 24},
    {"PagePresets:ZCtrlPage/~PresetLength:ZCtrlTextEdit", 196, 226, 100, 24},
    {"PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser", 316, 48, 426, 234},
    {"~PageEdit:ZCtrlPage/~PageEditGroup:ZCtrlPageGroup", 8, 48, 734, 234},
    {"~PageEdit:ZCtrlPage/~BTEarlyRef:ZCtrlButton", 8, 48, 128, 24},
    {"~PageEdit:ZCtrlPage/~BTTail:ZCtrlButton", 136, 48, 64, 24},
    {"~PageEdit:ZCtrlPage/~BTEnvelope:ZCtrlButton", 200, 48, 88, 24},
    {"~PageEdit:ZCtrlPage/~BTPageEQ:ZCtrlButton", 682, 48, 60, 24},
    {EARLY "/~BTERComposer:ZCtrlButton", 522, 48, 152, 24},
    {EARLY "/~Group:OROSampleControl", 8, 80, 452, 202},
    {EARLY "/~BTERChannel:ZCtrlButton", 16, 252, 58, 22},
    {EARLY "/~BTERStereoMode:ZCtrlButton", 78, 252, 96, 22},
    {EARLY "/~BTERDir:ZCtrlButton", 346, 252, 64, 22},
    {EARLY "/~ERPresetList:OROPresetBrowser", 468, 80, 274, 202},
    {EARLY "/~ComposerGroup:ZCtrlGroup", 8, 80, 734, 202},
    {EARLY "/~PatternButtons:ZCtrlButtonGroup", 16, 108, 719, 168},
    {EARLY "/~PatternButtons:ZCtrlButtonGroup/0:ZCtrlButton", 16, 108, 139, 52},
    {EARLY "/~PatternButtons:ZCtrlButtonGroup/8:ZCtrlButton", 451, 166, 139, 52},
    {EARLY "/~PatternButtons:ZCtrlButtonGroup/14:ZCtrlButton", 596, 224, 139, 52},
    {TAIL "/~BTTComposer:ZCtrlButton", 522, 48, 152, 24},
    {TAIL "/~Group:OROSampleControl", 8, 80, 452, 202},
    {TAIL "/~BTRTFirst:ZCtrlButton", 256, 252, 86, 22},
    {TAIL "/~IRTailPresetList:OROPresetBrowser", 468, 80, 274, 202},
    {TAIL "/~TailRenderGroup:ZCtrlGroup", 8, 80, 734, 202},
    {TAIL "/~TailRenderGroup:ZCtrlGroup/~Group:ZCtrlGroup", 8, 80, 340, 202},
    {TAIL "/~TailDelay:ZCtrlHorizontalFader", 160, 112, 60, 20},
    {TAIL "/~Color:ZCtrlHorizontalFader", 160, 240, 60, 20},
    {TAIL "/~TailDelay:ZCtrlTextEdit", 228, 112, 100, 20},
    {TAIL "/~Color:ZCtrlTextEdit", 228, 240, 100, 20},
    {TAIL "/~RenderTailPresetList:OROPresetBrowser", 356, 80, 386, 202},
    {ENVELOPE "/~Group:OROSampleControl", 8, 80, 734, 202},
    {ENVELOPE "/~BTEnvReverse:ZCtrlButton", 178, 252, 74, 22},
    {ENVELOPE "/~ADSR:OROEnvelope", 18, 108, 714, 136},
    {EQPAGE, 8, 48, 734, 234},
    {EQPAGE "/~BTEQBack:ZCtrlButton", 8, 48, 70, 24},
    {EQPAGE "/~EQBTActive:ZCtrlButton", 590, 48, 152, 24},
    {EQPAGE "/~Group:ZCtrlGroup", 8, 80, 452, 202},
    {EQPAGE "/:OROEQControl", 16, 88, 436, 154},
    {EQPAGE "/BTEQSelector:ZCtrlButtonGroup", 16, 250, 435, 24},
    {EQPAGE "/~EQBTOn4:ZCtrlButton", 16, 250, 24, 24},
    {EQPAGE "/~EQBTOn1:ZCtrlButton", 346, 250, 24, 24},
    {EQPAGE "/~EQPresetList:OROPresetBrowser", 468, 80, 274, 202},
    {IMPORT "/~Group:OROSampleControl", 8, 48, 452, 234},
    {IMPORT "/~BTClear:ZCtrlButton", 396, 52, 56, 20},
    {IMPORT "/~FileText2:ZCtrlButton", 16, 104, 436, 22},
    {IMPORT "/~FileText3:ZCtrlButton", 16, 104, 436, 22},
    {IMPORT "/~BTPIChannel:ZCtrlButton", 16, 230, 58, 22},
    {IMPORT "/~BTRemoveDirect:ZCtrlButton", 256, 230, 106, 22},
    {IMPORT "/~BTTrim:ZCtrlButton", 366, 230, 90, 22},
    {IMPORT "/~BTSaveModell:ZCtrlButton", 330, 256, 122, 22},
    {IMPORT "/~ImportAudioFileBrowser:OROAudioFileBrowser", 468, 48, 274, 234},
    {SETUP "/~AuxCtrl1:ZCtrlComboBox", 188, 76, 170, 22},
    {SETUP "/~AuxCtrl2:ZCtrlComboBox", 188, 106, 170, 22},
    {SETUP "/~CPUcharge:ZCtrlComboBox", 559, 76, 170, 22},
    {SETUP "/~KnobMode:ZCtrlComboBox", 188, 197, 170, 22},
    {SETUP "/~BTTooltip:ZCtrlButton", 188, 227, 170, 22},
    {SETUP "/~BTRestore:ZCtrlButton", 559, 197, 170, 22},
    {SETUP "/~BTDefault:ZCtrlButton", 559, 243, 170, 24},
    {"~PageAbout:ZCtrlPage/~AboutTextGroup:ZCtrlGroup", 260, 84, 420, 176},
    {"~PageAbout:ZCtrlPage/~BTCloseAbout:ZCtrlButton", 710, 56, 24, 24},
};

// One link of a container chain; an empty name asks for the first element of the class.
struct Step {
    std::string name;
    std::string cls;
};

// Cuts the path at each '/' and every piece at its first ':'.
// "PageSwitch:ZCtrlButtonGroup/~BTPageSetup:ZCtrlButton" gives two steps, PageSwitch with
// ZCtrlButtonGroup and ~BTPageSetup with ZCtrlButton. An empty path gives no steps, so the walk
// stays at the window. Neither names nor classes may contain a '/'.
std::vector<Step> chainOf(const char* path) {
    std::vector<Step> steps;
    std::stringstream in(path);
    std::string item;
    while (std::getline(in, item, '/')) {
        // Every piece needs its colon. Without one, find returns npos, and npos + 1 wraps to 0, so
        // the whole piece would become both name and class.
        const std::size_t colon = item.find(':');
        steps.push_back({item.substr(0, colon), item.substr(colon + 1)});
    }
    return steps;
}

// Builds the label for failure messages and lint reports, for example "~BTAbout ZCtrlButton in the
// window (ORO.xml)". A row without a name starts with "(first)", since it stands for the first
// element of its class.
std::string describe(const LookedUp& row) {
    return std::string(*row.name ? row.name : "(first)") + " " + row.cls + " in " + (*row.within ? row.within : "the window") +
           " (" + row.layout + ")";
}

// Asks the shared factory, which can hold an entry that has no create function; such a class
// counts as not creatable. The fixture calls getPluginEnvironment before any test body asks, so
// only tests on that fixture should rely on the answer.
bool creatable(const std::string& cls) {
    const ZGUIClassFactoryEntry* entry = ZGUIObject::sClassFactory.find(cls.c_str());
    return entry && entry->create;
}

// The element as the layout text has it: the named containers of its own file, then itself.
std::string xpathOf(const LookedUp& row) {
    // For ~BTP1 inside ~BTSParameterDisplay the result is
    // //ZCtrlButtonGroup[@Name="~BTSParameterDisplay"]//ZCtrlButton[@Name="~BTP1"]. Whether the
    // row is a graphic plays no part, because controls and graphics are both plain elements in the
    // text.
    std::string path;
    // The containers of a sub-layout's element stand in ORO.xml, so an XPath that named them would
    // match nothing in the sub-layout. ~UserButton in PresetList.xml is therefore searched as
    // //ZCtrlButton[@Name="~UserButton"] anywhere in its file.
    if (std::string(row.layout) == kMain) {
        for (const Step& s : chainOf(row.within)) {
            // The double slash accepts any depth, as the chains need: EARLY leaves out the page
            // group between its two pages, and a single slash would demand a direct child.
            path += "//" + s.cls;
            if (!s.name.empty())
                path += "[@Name=\"" + s.name + "\"]";
        }
    }
    path += "//" + std::string(row.cls);
    // Rows without a name get no predicate, so any element of the class below the containers
    // satisfies them.
    if (*row.name)
        path += "[@Name=\"" + std::string(row.name) + "\"]";
    return path;
}

// Lets xmllint evaluate count(...) and reads the number it prints. Counting keeps "no match" (0,
// with a successful exit) apart from a failed run, which gives -1. That matters for the callers
// that expect 0: a missing tool, an unreadable file or a broken XPath makes them fail instead of
// pass.
int countInLayout(const std::string& layout, const std::string& xpath) {
    // The layout is a bare file name here, joined to the layout folder. The XPath holds double
    // quotes and brackets, so it is passed through quote to reach xmllint as a single argument.
    const RunResult r = run("xmllint --xpath " + quote("count(" + xpath + ")") + " " +
                            quote(std::string(ONDEVAR_LAYOUT_DIR) + "/" + layout));
    return r.status == 0 ? std::atoi(r.output.c_str()) : -1;
}

// The one search step shared by the placement test, the tree test and the lint. A missing control
// comes back as null, which the callers check before they take the next step from it.
ZCtrlBase* findControl(ZCtrlBase* in, const std::string& name, const std::string& cls) {
    if (name.empty())
        return in->findChildOfClass(cls.c_str());
    return in->findChild(name, cls.c_str());
}

// Opens a complete editor in a host window for each test and tears it down afterwards. Tests that
// need only the layout files use the plain EditorLayoutText suite and do without this cost.
class EditorLayout : public ::testing::Test {
protected:
    void SetUp() override {
        beginHeadlessEditorTest();
        // Has to come before the editor is opened and before creatable is asked, since it puts the
        // editor's classes into the factory.
        getPluginEnvironment();
        effect = makeEffectWithEditor();
        // Larger than the editor's own 750 x 410 pixels, so the editor fits inside its host.
        const int size[2] = {800, 500};
        hostWindow.setSize(size);
        hostWindow.show();
        // The editor takes the host's window handle as an untyped pointer, so the host window is
        // shown first. When opening fails, the fatal assertion in SetUp makes the framework skip
        // the test body, and TearDown still runs.
        ASSERT_TRUE(editorOf(*effect)->open(reinterpret_cast<void*>(hostWindow.window())));
    }
    void TearDown() override {
        // SetUp may have stopped before the effect existed, hence the test for null. The order
        // matters: the editor is closed while its effect and its host window are still there, then
        // the effect goes, then the window, and the headless session ends last.
        if (effect)
            editorOf(*effect)->close();
        effect.reset();
        hostWindow.destroyWindow();
        endHeadlessEditorTest();
    }
    // Valid only between SetUp and TearDown, as it reaches the window through the effect.
    OROWindow& window() { return editorOf(*effect)->editorWindow(); }

    // Constructed with the fixture, before SetUp runs, so the content folder is in place when the
    // editor opens. Declared first, it is also destroyed last, after the effect and the host
    // window.
    TestContent content;
    CPWidget hostWindow;
    std::unique_ptr<ReverbEffect> effect;
};

// With --noout xmllint parses a file and prints no document, so the exit status is the result.
TEST(EditorLayoutText, EveryLayoutIsWellFormed) {
    for (const char* layout : {kMain, kPresetList, kAudioList, "PageGate.xml", "PageDelay.xml"}) {
        const RunResult r = run("xmllint --noout " + quote(std::string(ONDEVAR_LAYOUT_DIR) + "/" + layout));
        // 127 is the shell's status for a command it cannot find. The fatal assertion stops at the
        // first file, as the others would fail for the same reason.
        ASSERT_NE(r.status, 127) << "xmllint is not installed";
        EXPECT_EQ(r.status, 0) << layout << ": " << r.output;
    }
}

// Asks for at least one match and not exactly one: rows found by class alone, or by a name used on
// several pages, can match more than once. The -1 of a failed xmllint run fails here as well.
TEST(EditorLayoutText, EveryLookedUpElementIsInItsLayout) {
    for (const LookedUp& row : kLookedUp)
        EXPECT_GE(countInLayout(row.layout, xpathOf(row)), 1) << describe(row) << ": " << xpathOf(row);
}

// Checks the layout text only, so the tips of controls are covered whether or not the factory can
// create their class.
TEST(EditorLayoutText, ThePresetNameIsReadOnlyAndEveryNamedControlHasATip) {
    EXPECT_EQ(countInLayout(kMain, "//ZCtrlTextEdit[@Name=\"~PresetName\"][@Editable=\"False\"]"), 1);
    for (const char* cls : {"ZCtrlButton", "ZCtrlPoti", "ZCtrlComboBox", "ZCtrlTextEdit", "ZCtrlHorizontalFader",
                            "ZCtrlVerticalResizeFader", "OROEnvelope"}) {
        // Selects the controls whose name begins with "~" and that lack a ZToolTipInfo child with
        // a non-empty Text. The expected count is 0, so a new named control of these classes needs
        // a tip to pass.
        const std::string untipped = "//" + std::string(cls) + "[starts-with(@Name,\"~\")][not(ZToolTipInfo[@Text!=\"\"])]";
        EXPECT_EQ(countInLayout(kMain, untipped), 0) << cls;
    }
    // The pattern buttons have plain numbers such as "0" or "14" for names, which the "~" filter
    // above passes over. The single slash limits the check to direct children of the group, and
    // here the presence of the tip element is enough.
    EXPECT_EQ(countInLayout(kMain, "//ZCtrlButtonGroup[@Name=\"~PatternButtons\"]/ZCtrlButton[not(ZToolTipInfo)]"), 0);
    EXPECT_EQ(countInLayout(kMain, "//ZCtrlButtonGroup[@Name=\"BTEQSelector\"]/ZCtrlButton[not(ZToolTipInfo)]"), 0);
    // Exactly one button of each name must carry a tip, so a second copy of a button in the
    // sub-layout fails too.
    for (const char* name : {"~SaveButton", "~DeleteButton", "~MaximizeButton", "~HDIRButton", "~UserButton"})
        EXPECT_EQ(countInLayout(kPresetList, "//ZCtrlButton[@Name=\"" + std::string(name) + "\"][ZToolTipInfo]"), 1) << name;
}

TEST(EditorLayoutText, EveryBrowserReadsItsSubLayout) {
    EXPECT_EQ(countInLayout(kMain, "//OROPresetBrowser[@ResourceName=\"PresetList.xml\"]"), 5);
    EXPECT_EQ(countInLayout(kMain, "//OROPresetBrowser"), 5);
    EXPECT_EQ(countInLayout(kMain, "//OROAudioFileBrowser[@ResourceName=\"AudioFileList.xml\"]"), 1);
    // One leading slash matches only the document's root element, unlike the // of the other
    // queries.
    EXPECT_EQ(countInLayout(kPresetList, "/OROPresetBrowser"), 1) << "the root names the browser's class";
    EXPECT_EQ(countInLayout(kAudioList, "/OROAudioFileBrowser"), 1);
    // Looks at every element that has a UserPath, whatever its class, and expects none with
    // another value. Elements without the attribute are not counted.
    EXPECT_EQ(countInLayout(kMain, "//*[@UserPath][@UserPath!=\"user\"]"), 0) << "the user-model folder is \"user\"";
    EXPECT_EQ(countInLayout(kMain, "//OROPresetBrowser[@UserPath=\"user\"][@HDirPath=\"Models\"]"), 2);
}

// Both references to these pages stand under the element name aZCtrlPage, which a query for
// ZCtrlPage does not match. The first check would fail as soon as one of them became a real
// ZCtrlPage with a ResourceName.
TEST(EditorLayoutText, TheGateAndDelayPagesStayOutOfTheWindow) {
    EXPECT_EQ(countInLayout(kMain, "//ZCtrlPage[@ResourceName]"), 0);
    EXPECT_EQ(countInLayout(kMain, "//aZCtrlPage[@ResourceName=\"PageGate.xml\"]"), 1);
    EXPECT_EQ(countInLayout(kMain, "//aZCtrlPage[@ResourceName=\"PageDelay.xml\"]"), 1);
    // The page files themselves keep ZCtrlPage as their root element, with the page's name on it.
    EXPECT_EQ(countInLayout("PageGate.xml", "/ZCtrlPage[@Name=\"PageGate\"]"), 1);
    EXPECT_EQ(countInLayout("PageDelay.xml", "/ZCtrlPage[@Name=\"PageDelay\"]"), 1);
}

// Opens each layout by name through the resource lookup and compares its length in bytes with the
// file in the layout folder. A layout that was edited but not packed again shows up as a
// difference in size.
TEST_F(EditorLayout, EveryLayoutIsPackedIntoTheModule) {
    // The content folder has no resource files, so the names open the module's own copies.
    for (const char* layout : {kMain, kPresetList, kAudioList, "PageGate.xml", "PageDelay.xml"}) {
        // A new stream for each layout, so nothing of the previous one is left in it.
        CPMemBinaryInputStream stream;
        ASSERT_TRUE(openResource(stream, layout)) << layout;
        EXPECT_EQ(static_cast<std::uintmax_t>(stream.memFile()->size()),
                  std::filesystem::file_size(std::string(ONDEVAR_LAYOUT_DIR) + "/" + layout))
            << layout;
    }
}

// Follows each path from the window and compares the control's rectangle with the table. No page
// is brought to the front first: the positions are read from the tree, for pages in front and
// behind alike.
TEST_F(EditorLayout, ControlsSitOnTheDesignsRectangles) {
    int skipped = 0;
    for (const Placed& row : kPlaced) {
        // Every class on the path has to be creatable, not only the last one: a container that
        // cannot be created would leave its whole content out of the tree.
        bool buildable = true;
        for (const Step& s : chainOf(row.path))
            buildable = buildable && creatable(s.cls);
        if (!buildable) {
            ++skipped; // a class on the path is not built yet: checked in the layout text only
            continue;
        }
        // Each step starts from the control found by the step before. The assertion is fatal
        // because the next step, or windowRect, would otherwise use a null pointer.
        ZCtrlBase* c = &window();
        for (const Step& s : chainOf(row.path)) {
            c = findControl(c, s.name, s.cls);
            ASSERT_NE(c, nullptr) << row.path << ": no " << s.name << " " << s.cls;
        }
        const ZRect r = c->windowRect();
        EXPECT_EQ(r.left, row.x) << row.path;
        EXPECT_EQ(r.top, row.y) << row.path;
        // Right and bottom are the last column and row inside the control, hence the + 1. For
        // ~BTAbout at 8, 6 with 128 x 28 pixels, right is 135 and bottom 33.
        EXPECT_EQ(r.right - r.left + 1, row.w) << row.path;
        EXPECT_EQ(r.bottom - r.top + 1, row.h) << row.path;
    }
    // Skipped rows do not fail the test, so their number is printed to keep the gap visible.
    if (skipped)
        std::printf("%d placements not checked: a class on their path is not built yet\n", skipped);
}

// The counterpart of the text check on the built window. Since the browsers' sub-layouts are part
// of that tree, their elements are looked up here through the whole chain, browser included, which
// the XPath for those files cannot do.
TEST_F(EditorLayout, EveryLookedUpElementTheFactoryCanBuildIsInTheTree) {
    int checked = 0;
    std::string textOnly;
    for (const LookedUp& row : kLookedUp) {
        // rfind with position 0 tests only the start of the name: "PageGate.xml" gives 0 and is
        // skipped, while "PresetList.xml" gives npos and is checked.
        if (std::string(row.layout).rfind("Page", 0) == 0)
            continue; // never read into the window
        // The element's own class is tested along with those of its containers, because within
        // does not include the element.
        bool buildable = creatable(row.cls);
        for (const Step& s : chainOf(row.within))
            buildable = buildable && creatable(s.cls);
        if (!buildable) {
            textOnly += "\n  " + describe(row);
            continue;
        }
        ZCtrlBase* in = &window();
        for (const Step& s : chainOf(row.within)) {
            in = findControl(in, s.name, s.cls);
            ASSERT_NE(in, nullptr) << describe(row) << ": no " << s.name << " " << s.cls;
        }
        // Graphics live in a list of their own beside a control's child controls, so the last step
        // needs a different search. That is why "~FileText2" can be a button and, inside that
        // button, a text.
        if (row.graphic)
            EXPECT_NE(in->graphics().findChild(row.name, row.cls), nullptr) << describe(row);
        else
            EXPECT_NE(findControl(in, row.name, row.cls), nullptr) << describe(row);
        ++checked;
    }
    // Guards against an empty success: if the factory knew few or none of the classes, almost
    // every row would be skipped and the loop would pass without having checked anything.
    EXPECT_GT(checked, 100);
    if (!textOnly.empty())
        std::printf("checked in the layout text only (a class the factory cannot build yet):%s\n", textOnly.c_str());
}

// Fixes the page numbers. A page's index follows from its place in the layout, and
// RendersEveryPage selects pages by these same numbers, so reordering pages in ORO.xml has to be
// matched in both tests.
TEST_F(EditorLayout, TheMainPageGroupShowsOnePageAndTheTabsSwitchIt) {
    auto* pages = dynamic_cast<ZCtrlPageGroup*>(window().childOfClass("ZCtrlPageGroup"));
    ASSERT_NE(pages, nullptr) << "the first direct child page group";
    // The position in this array is the expected index: "PagePresets" is page 0 and "~PageEditEQ"
    // page 5.
    const char* names[] = {"PagePresets", "~PageEdit", "~PageImport", "~PageSetup", "~PageAbout", "~PageEditEQ"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pages->indexOfPage(window().findPage(names[i])), i) << names[i];
    // Two button groups are called PageSwitch, one for the main pages and one inside
    // ~PageEditGroup, so the main one is taken from the main page group itself.
    auto* tabs = dynamic_cast<ZCtrlButtonGroup*>(pages->childByNameAndClass("PageSwitch", "ZCtrlButtonGroup"));
    ASSERT_NE(tabs, nullptr);
    // Children are drawn in list order, so the last index puts the tabs above the pages. With 7
    // children the tabs must have index 6.
    EXPECT_EQ(static_cast<int>(pages->children().size()) - 1, pages->children().indexOf(tabs)) << "the tabs are drawn last";
    auto* edit = dynamic_cast<ZCtrlPageGroup*>(window().findChild("~PageEditGroup", "ZCtrlPageGroup"));
    ASSERT_NE(edit, nullptr);
    // These indices are the section numbers in the shots of RendersEveryPage.
    EXPECT_EQ(edit->indexOfPage(window().findPage("~PageEditEarly")), 0);
    EXPECT_EQ(edit->indexOfPage(window().findPage("~PageEditTail")), 1);
    EXPECT_EQ(edit->indexOfPage(window().findPage("~PageEditEnvelope")), 2);
}

// Brings each page to the front, paints the whole window and passes the picture to dumpTestImage.
// Size and a simple contrast check are all it asserts; the pictures are meant to be looked at.
TEST_F(EditorLayout, RendersEveryPage) {
    auto* pages = dynamic_cast<ZCtrlPageGroup*>(window().childOfClass("ZCtrlPageGroup"));
    auto* edit = dynamic_cast<ZCtrlPageGroup*>(window().findChild("~PageEditGroup", "ZCtrlPageGroup"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(edit, nullptr);
    struct Shot {
        const char* file;
        int page;
        // Page of ~PageEditGroup. It is set for every shot but shows only when the main page is 1,
        // the edit page; the other shots use 0.
        int section;
    };
    const Shot shots[] = {{"presets", 0, 0},       {"edit-early", 1, 0}, {"edit-tail", 1, 1}, {"edit-envelope", 1, 2},
                          {"import", 2, 0},        {"setup", 3, 0},      {"about", 4, 0},     {"edit-eq", 5, 0}};
    for (const Shot& s : shots) {
        // Both groups are switched before the paint, so one pass shows the final state.
        // {"edit-tail", 1, 1} selects the edit page and, within it, the tail section.
        pages->setPage(s.page);
        edit->setPage(s.section);
        // ZRect includes its right and bottom edges, so 749 and 409 cover the full 750 x 410
        // pixels asserted below.
        window().redrawRect(ZRect(0, 0, 749, 409));
        window().paintDirtyRects();
        // The two pixels compared below lie outside the page area, which covers rows 48 to 281:
        // row 20 is in the tab row, and row 286 is in the gap above the parameter display, which
        // begins at row 294. A window filled with a single colour fails.
        const CPImage& image = window().backBuffer();
        ASSERT_EQ(image.width(), 750);
        ASSERT_EQ(image.height(), 410);
        // the header and the strip are drawn on every page
        EXPECT_NE(image.pixel(300, 20), image.pixel(300, 286)) << s.file;
        dumpTestImage(image, s.file);
    }
}

// ---- The lint: every image name a layout uses resolves, and every element the editor looks up
// is there. It lists what fails and fails when the list is not empty.

struct ImageUse {
    // Kept once per use, not once per name; the lint reports a name only the first time.
    std::string name;
    // A file name, a path through the built window or a caption number, depending on where the use
    // was collected. It serves only the report.
    std::string where;
};

// Walks a graphic and everything below it, depth first. Each level adds its name, or its class
// when it has none, to the path in where, so a report can point at a graphic without a name.
// Graphics without an image add no entry, but their children are still visited.
void collectGraphicImages(ZGraphicBase* g, const std::string& where, std::vector<ImageUse>& out) {
    const std::string here = where + "/" + (g->name().empty() ? std::string(g->className()) : g->name());
    if (!g->image().empty())
        out.push_back({g->image(), here});
    for (ZGraphicBase* child : g->children())
        collectGraphicImages(child, here, out);
}

// Covers both trees of a control: its own graphics first, then its child controls with theirs.
// Called on the window, it reaches every image set on a graphic at that moment, including those
// set by code and not by a layout.
void collectControlImages(ZCtrlBase* c, const std::string& where, std::vector<ImageUse>& out) {
    const std::string here = where + "/" + (c->name().empty() ? std::string(c->className()) : c->name());
    for (ZGraphicBase* g : c->graphics().children())
        collectGraphicImages(g, here, out);
    for (ZCtrlBase* child : c->children())
        collectControlImages(child, here, out);
}

// The values of one attribute in a layout file (xmllint prints them as  Name="value").
std::vector<std::string> attributeValues(const std::string& layout, const std::string& xpath) {
    // Takes a full path, unlike countInLayout, which adds the layout folder itself. The XPath
    // selects the attributes directly and not a count, and xmllint reports an empty selection as
    // an error, so a status other than 0 simply yields no values.
    const RunResult r = run("xmllint --xpath " + quote(xpath) + " " + quote(layout));
    std::vector<std::string> values;
    // Scans for =" and reads up to the next quote. In the output Image="LedOn" with one space
    // before it, =" is found at 6 and the closing quote at 13, so the value is the 5 characters
    // from 8. The search goes on behind the closing quote.
    for (std::size_t at = r.output.find("=\""); r.status == 0 && at != std::string::npos;
         at = r.output.find("=\"", at + 1)) {
        const std::size_t end = r.output.find('"', at + 2);
        values.push_back(r.output.substr(at + 2, end - at - 2));
        at = end;
    }
    return values;
}

// Searches subfolders too. A directory iterator promises no order, so the list is sorted to give
// reports the same order on every run.
std::vector<std::string> layoutFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ONDEVAR_LAYOUT_DIR))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Where an element the editor looks up is missing: "" when it is there.
std::string whereMissing(OROWindow& window, const LookedUp& row) {
    // The layout text is checked first and for every row, as this works without the factory. A
    // failed xmllint run gives -1 and is reported as missing too.
    if (countInLayout(row.layout, xpathOf(row)) < 1)
        return "not in " + std::string(row.layout);
    if (std::string(row.layout).rfind("Page", 0) == 0)
        return ""; // never read into the window
    bool buildable = creatable(row.cls);
    for (const Step& s : chainOf(row.within))
        buildable = buildable && creatable(s.cls);
    // Counts as present, because the text check above has passed and the tree cannot hold the
    // element.
    if (!buildable)
        return "";
    ZCtrlBase* in = &window;
    for (const Step& s : chainOf(row.within)) {
        in = findControl(in, s.name, s.cls);
        // Returns a reason where the tree test uses a fatal assertion, so the lint can go on and
        // list every missing element in one run.
        if (!in)
            return "its container " + s.name + " " + s.cls + " is not in the built window";
    }
    const bool found = row.graphic ? in->graphics().findChild(row.name, row.cls) != nullptr
                                   : findControl(in, row.name, row.cls) != nullptr;
    return found ? "" : "not in the built window";
}

// Works in three stages: gather the names that can resolve, gather every use of an image, then
// compare. Comparison waits until all files have been read, so a layout may use an image declared
// in a file that comes later in the list.
TEST_F(EditorLayout, LintEveryImageResolvesAndNoLookedUpElementIsMissing) {
    // What an image name can resolve to: the module's images, image files in the resource folder,
    // images the layouts declare, the built-in "#" images.
    std::set<std::string> resolvable;
    for (const auto& entry : resourceIndex("ZIMG"))
        resolvable.insert(entry.first);
    // Read from the layout folder, which gets a trailing slash here as it is passed as a prefix
    // and not joined as a path.
    CPAutoPtrArray<CPBitmapResource> files;
    loadImageFolder(std::string(ONDEVAR_LAYOUT_DIR) + "/", "", files);
    for (std::size_t i = 0; i < files.size(); ++i)
        resolvable.insert(files[i]->name);

    std::vector<ImageUse> uses;
    std::vector<std::string> problems;
    for (const std::string& layout : layoutFiles()) {
        const std::string file = std::filesystem::path(layout).filename().string();
        // A declared image can be used under its UniqueName, while its Path must name a file
        // relative to the layout folder. The two attributes are read separately, so a missing file
        // is reported even when nothing uses the image.
        for (const std::string& name : attributeValues(layout, "//ZResources/Image/@UniqueName"))
            resolvable.insert(name);
        for (const std::string& path : attributeValues(layout, "//ZResources/Image/@Path"))
            if (!std::filesystem::exists(std::filesystem::path(ONDEVAR_LAYOUT_DIR) / path))
                problems.push_back("declared image file " + path + " (" + file + ") does not exist");
        // Takes the Image attribute of any element, including those whose class the factory cannot
        // create and which the walk through the window would miss.
        for (const std::string& name : attributeValues(layout, "//@Image"))
            uses.push_back({name, file});
    }
    // Adds what the running editor really holds. Many names come up a second time here, which does
    // no harm since each unresolved name is reported once.
    collectControlImages(&window(), "window", uses);
    // The knob binding shows each caption as its pre-rendered image.
    for (int i = 0; i < OROWindow::kCaptionCount; ++i)
        if (!window().knobCaption(i).caption.empty())
            uses.push_back({window().knobCaption(i).imageName(), "caption " + std::to_string(i)});

    std::set<std::string> reported;
    for (const ImageUse& use : uses) {
        // A leading "#" is not enough to pass: the image must also be in the cache, so a misspelt
        // built-in name is still reported.
        const bool builtIn = !use.name.empty() && use.name[0] == '#' && CPImageCache::find(use.name) != nullptr;
        // The insert runs only for names that failed both other tests, and its result is true only
        // the first time. Ten uses of one unknown image give one problem, with the place of the
        // first use.
        if (!builtIn && !resolvable.count(use.name) && reported.insert(use.name).second)
            problems.push_back("unresolved image \"" + use.name + "\" (" + use.where + ")");
    }
    // Repeats the text and tree checks of the tests above, so that the printed report is complete
    // on its own.
    for (const LookedUp& row : kLookedUp) {
        const std::string why = whereMissing(window(), row);
        if (!why.empty())
            problems.push_back("missing element " + describe(row) + ": " + why);
    }

    std::string list;
    for (const std::string& p : problems)
        list += "\n  " + p;
    // The set removes repeats, so the summary can give the number of different names beside the
    // number of uses.
    std::set<std::string> names;
    for (const ImageUse& u : uses)
        names.insert(u.name);
    // Printed on success too, which lets a reader see that the lint really had uses and elements
    // to check.
    std::printf("layout lint: %zu image uses of %zu names, %zu looked-up elements; %zu problems%s\n", uses.size(),
                names.size(), std::size(kLookedUp), problems.size(), list.c_str());
    // One expectation at the very end instead of one per problem, so a single run shows the
    // complete list.
    EXPECT_TRUE(problems.empty()) << list;
}

} // namespace
