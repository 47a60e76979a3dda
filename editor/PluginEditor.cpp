/*
 * Connects the host's editor calls to a window made of the program's own widgets. The window is
 * built once, on the first open; each open then attaches it to a placeholder for the host's window
 * and shows it, and close destroys both OS windows but keeps the built contents for the next open.
 * Idle calls drive event handling, the effect's fallback idle work and the meters. Keys and wheel
 * movements are turned into widget events and handed to the window, whose answer goes back to the
 * host for keys only.
 */
#include "PluginEditor.h"

#include "CPEventPump.h"
#include "ReverbEffect.h"

#include <algorithm>
#include <cmath>
#include <thread>

using namespace vst;

namespace {

// The host's virtual keys (VstKeyCode::virt).
enum VirtualKey {
    kVirtBack = 1,
    kVirtTab = 2,
    kVirtReturn = 4,
    kVirtPause = 5,
    kVirtEscape = 6,
    kVirtSpace = 7,
    kVirtEnd = 9,
    kVirtHome = 10,
    kVirtLeft = 11,
    kVirtUp = 12,
    kVirtRight = 13,
    kVirtDown = 14,
    kVirtPageUp = 15,
    kVirtPageDown = 16,
    kVirtSelect = 17,
    kVirtPrint = 18,
    kVirtEnter = 19,
    kVirtSnapshot = 20,
    kVirtInsert = 21,
    kVirtDelete = 22,
    kVirtHelp = 23,
    kVirtPad0 = 24,
    kVirtPad9 = 33,
    kVirtMultiply = 34,
    kVirtAdd = 35,
    kVirtSeparator = 36,
    kVirtSubtract = 37,
    kVirtDecimal = 38,
    kVirtDivide = 39,
    kVirtF1 = 40,
    kVirtF12 = 51,
    kVirtShift = 54,
    kVirtControl = 55,
    kVirtAlt = 56,
};

// Puts a key code in the high 16 bits, which leaves the low 16 bits free for a character.
constexpr int code(int keyCode) {
    return keyCode << 16;
}

// The keys of the numeric pad with NumLock off, pad 0 to pad 9.
constexpr int kPadKeys[10] = {kKeyInsert, kKeyEnd,   kKeyDown, kKeyPageDown, kKeyLeft,
                              kKeyPadCentre, kKeyRight, kKeyHome, kKeyUp,       kKeyPageUp};

// One operator key of the numeric pad: the character it types with NumLock on and the key code it
// stands for with NumLock off.
struct PadOperator {
    int virt;
    char character;
    int keyCode;
};
constexpr PadOperator kPadOperators[] = {
    {kVirtMultiply, '*', kKeyMultiply}, {kVirtAdd, '+', kKeyAdd},         {kVirtSeparator, ',', kKeyDelete},
    {kVirtSubtract, '-', kKeySubtract}, {kVirtDecimal, '.', kKeyDecimal}, {kVirtDivide, '/', kKeyDivide},
};

// Wheel steps of a host's wheel distance: truncated toward zero; a non-finite distance is none.
int wheelSteps(float distance) {
    // A NaN would pass through std::clamp unchanged, and converting it to int is undefined.
    if (!std::isfinite(distance))
        return 0;
    // Clamping before the cast keeps the value inside int's range: 2.7 gives 2, -0.9 gives 0 and
    // 5000 gives 1000.
    return static_cast<int>(std::clamp(distance, -1000.0f, 1000.0f));
}

} // namespace

PluginEditor::PluginEditor(ReverbEffect* effect) : AEffGUIEditor(effect), reverb(effect), window(effect) {
    // Top, left, bottom, right: 750 wide and 410 high until the first open takes the size from the
    // built window.
    rect = ERect{0, 0, 410, 750};
}

PluginEditor::~PluginEditor() {
    // A window still open (the effect deleted without effEditClose) goes with its OS window.
    window.hide();
    // The qualified name calls CPOSWidget's own version without virtual dispatch. The window goes
    // before the placeholder it is attached to.
    window.CPOSWidget::destroyWindow();
    hostWidget.destroyWindow();
}

bool PluginEditor::open(void* hostWindow) {
    // firstOpen is already false after a failed build, so without this flag a later open would
    // skip the build and show an unbuilt window.
    if (buildFailed)
        return false;
    window.setWindowThread(std::this_thread::get_id());
    if (firstOpen) {
        firstOpen = false;
        if (!window.build()) {
            buildFailed = true;
            return false;
        }
        // The rectangle's fields are 16 bits wide, so a height of 40000 is stored as 32767 and
        // does not turn negative.
        rect = ERect{0, 0, static_cast<VstInt16>(std::clamp(window.height(), 0, 32767)),
                     static_cast<VstInt16>(std::clamp(window.width(), 0, 32767))};
        if (hostWindow != nullptr) {
            window.setPosition(ZPoint(0, 0));
            window.setMouseSelectable(false);
        }
    }
    // Without a display there is no editor (the build needs none and stands for a later open).
    if (!cpScreenAvailable())
        return false;
    if (hostWindow != nullptr) {
        // The pointer's value is itself the window handle; it is not dereferenced.
        hostWidget.attach(reinterpret_cast<CPWindowHandle>(hostWindow), false);
        window.attachToParent(&hostWidget, true);
        if (window.osWindow() == 0) {
            // No display, or the host's window is gone: no editor rather than a stray window.
            hostWidget.destroyWindow();
            return false;
        }
    }
    // With a null hostWindow the attachment above is skipped and the window is shown on its own.
    // The base class hears of the open only once nothing can fail any more.
    window.show();
    AEffGUIEditor::open(hostWindow);
    return true;
}

// Only the OS windows are destroyed here; the window object keeps its contents, as open does not
// build a second time.
void PluginEditor::close() {
    window.hide();
    // Hiding commits a focused field; its edit ends now, as no button release will end it.
    reverb->endOpenEdits();
    window.CPOSWidget::destroyWindow();
    hostWidget.destroyWindow();
    AEffGUIEditor::close();
}

void PluginEditor::idle() {
    AEffGUIEditor::idle();
    cpIdlePump();
    const std::uint32_t now = ReverbEffect::tickCount();
    if (!reverb->hostSuppliesIdle || now - reverb->lastIdleTickCount() > kHostIdleTimeout)
        reverb->fxIdle();
    // Compared as a signed distance, so that the tick counter wrapping does not stop the meters.
    if (!meterClockStarted || static_cast<std::int32_t>(now - nextMeterTick) >= 0) {
        // The first call refreshes at once, because nextMeterTick holds no real deadline until
        // then.
        meterClockStarted = true;
        // Counted from this call and not from the missed deadline, so a late idle call causes no
        // burst of refreshes. The sum may wrap: set at 0xFFFFFFF0 it becomes 0x11, and a call at
        // 0xFFFFFFF8 then sees -25 and waits.
        nextMeterTick = now + kMeterInterval;
        window.updateMeters();
    }
}

// The base class sees the key first, but its answer is dropped: the result tells whether the
// window took the key. A key without a translation is reported as not taken.
bool PluginEditor::onKeyDown(VstKeyCode& key) {
    AEffGUIEditor::onKeyDown(key);
    CPKeyEvent event;
    event.key = translateVstKeyCode(key);
    if (event.key == 0)
        return false;
    return static_cast<CPWidget&>(window).onKeyDown(event) != 0;
}

bool PluginEditor::onKeyUp(VstKeyCode& key) {
    AEffGUIEditor::onKeyUp(key);
    CPKeyEvent event;
    event.key = translateVstKeyCode(key);
    if (event.key == 0)
        return false;
    return static_cast<CPWidget&>(window).onKeyUp(event) != 0;
}

bool PluginEditor::setKnobMode(VstInt32 mode) {
    AEffGUIEditor::setKnobMode(mode);
    window.applyKnobMode(mode);
    return true;
}

bool PluginEditor::onWheel(float distance) {
    AEffGUIEditor::onWheel(distance);
    CPMouseEvent event;
    // A distance between -1 and 1 still sends an event, with zero steps; the fraction is not
    // carried over to the next call.
    event.wheelSteps = wheelSteps(distance);
    static_cast<CPWidget&>(window).onMouseWheel(event);
    return false;
}

void PluginEditor::setParameter(int index, float value) {
    updateFlag = true;
    window.updateParameter(index, value);
}

void PluginEditor::draw(ERect* /*rect*/) {
    window.invalidateAll();
}

// Tries the fixed virtual keys first, then the function key and pad ranges, and last the plain
// character, so a virtual key that matches nothing still yields its character.
int PluginEditor::translateVstKeyCode(const VstKeyCode& key) {
    const int virt = key.virt;
    switch (virt) {
    case kVirtBack: return code(kKeyBack);
    case kVirtTab: return code(kKeyTab);
    case kVirtReturn:
    case kVirtEnter: return code(kKeyReturn);
    case kVirtPause: return code(kKeyPause);
    case kVirtEscape: return code(kKeyEscape);
    // Space fills both halves, the key code above and the character below.
    case kVirtSpace: return code(kKeySpace) + ' ';
    case kVirtEnd: return code(kKeyEnd);
    case kVirtHome: return code(kKeyHome);
    case kVirtLeft: return code(kKeyLeft);
    case kVirtUp: return code(kKeyUp);
    case kVirtRight: return code(kKeyRight);
    case kVirtDown: return code(kKeyDown);
    case kVirtPageUp: return code(kKeyPageUp);
    case kVirtPageDown: return code(kKeyPageDown);
    case kVirtSelect: return code(kKeySelect);
    case kVirtPrint: return code(kKeyPrint);
    case kVirtSnapshot: return code(kKeySnapshot);
    case kVirtInsert: return code(kKeyInsert);
    case kVirtDelete: return code(kKeyDelete);
    case kVirtHelp: return code(kKeyHelp);
    case kVirtShift: return code(kKeyShift);
    case kVirtControl: return code(kKeyControl);
    case kVirtAlt: return code(kKeyAlt);
    default: break;
    }
    // Mapped by offset, so the codes from kKeyF1 on must be consecutive: virtual key 42 gives
    // kKeyF1 + 2.
    if (virt >= kVirtF1 && virt <= kVirtF12)
        return code(kKeyF1 + virt - kVirtF1);
    if (virt >= kVirtPad0 && virt <= kVirtDivide) {
        // NumLock comes from the current keyboard state, not from the host's key event.
        const bool numLock = (getModifierState() & kNumLock) != 0;
        // Pad 7 is virtual key 31: '7' with NumLock on, kPadKeys[7], which is kKeyHome, with it
        // off.
        if (virt <= kVirtPad9)
            return numLock ? '0' + virt - kVirtPad0 : code(kPadKeys[virt - kVirtPad0]);
        // The table covers all six keys from kVirtMultiply to kVirtDivide, so this loop finds a
        // match for each key that reaches it.
        for (const PadOperator& op : kPadOperators) {
            if (op.virt == virt)
                return numLock ? op.character : code(op.keyCode);
        }
    }
    // A character: only the Basic Multilingual Plane is carried, Shift upper-cases ASCII letters.
    const int c = key.character;
    // Zero means no character, and a value above 0xFFFF would spill into the key code half.
    if (c < 1 || c > 0xFFFF)
        return 0;
    if ((key.modifier & 1) != 0 && c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    return c;
}
