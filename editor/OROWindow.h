// The editor's root window: a ZWindow into which the main layout "ORO.xml" is read on the first
// open. It owns the parameter model with every link, the knob caption table and the page state,
// and it is the receiver of every named control's signal. It receives the effect's pushes
// (EditorWindowInterface) only on the thread that opened the editor.
//
// The work is split over several files: OROWindow.cpp (construction, build, pages and edit
// sections), OROWindowConnections.cpp (the connection table and the plain handlers),
// OROWindowKnobs.cpp (knob captions and binding), OROWindowDisplay.cpp (the pushes, value displays
// and meters), OROWindowActions.cpp (preset, model and import actions) and OROWindowIRViews.cpp
// (the impulse-response views and texts).
#pragma once

#include "CPSignal.h"
#include "EditorWindowInterface.h"
#include "OROEffectParameterModel.h"
#include "OROKnobCaption.h"
#include "ParamTables.h"
#include "ZWindow.h"

#include <atomic>
#include <string>
#include <thread>

class CPFileInfo;
class OROEQControl;
class OROEnvelope;
struct OROFileEvent;
struct OROFolderEvent;
class ZCtrlPageGroup;
class ReverbEffect;
class ZCtrlButtonGroup;
class ZCtrlFader;
class ZGraphicText;

// The edit section: the low 4 bits name the edit sub-page (1 early reflections, 2 tail,
// 3 envelope); bits 8-11 an overlay that replaces the edit page (0x400 the equaliser).
enum OROEditSection {
    kEditEarly = 1,
    kEditTail = 2,
    kEditEnvelope = 3,
    kEditPageMask = 0x0f,
    kEditOverlayMask = 0xf00,
    kEditOverlayEQ = 0x400,
};

// Which knob set shows a parameter in a generic knob slot.
enum OROKnobStyle {
    kLevel = 0,
    kBipolar = 1,
    kPan = 2,
    kInvertedLevel = 3,
    kNone = 4,
};

// The meter position 0..1 of a linear level: -60 dB and below 0, -30 dB 0.1, 0 dB 1.
float levelToMeter(float level);

class OROWindow : public ZWindow, public EditorWindowInterface {
public:
    static constexpr int kKnobStyleCount = 113;
    static constexpr int kKnobSlotCount = 5;
    static constexpr int kCaptionCount = 35;
    static constexpr int kAux1Caption = 33;
    static constexpr int kAux2Caption = 34;

    explicit OROWindow(ReverbEffect* effect);
    ~OROWindow() override;
    ZGUI_CLASS(OROWindow, ZWindow)

    // --- Build and pages (OROWindow.cpp) ---
    // Reads the layout and shows the effect's state in it; false when the layout does not load.
    bool build();
    // Reads the layout of guiLayoutPath into the window.
    bool loadLayout();
    void finishLoad() override;
    // Makes the window's OS window anew on parent's window (a child when child is set).
    void attachToParent(CPWidget* parent, bool child);
    CPWidget* parentWidget() const { return _parentWidget; }

    void showPresetsPage();
    void showEditPage();
    void showImportPage();
    void showSetupPage();
    void showAboutPage();
    void closeAboutPage();
    void selectEditSection(int section);
    void showEQSection();
    void leaveEQSection();
    // Shows the edit page or its overlay for editSection and sets the knob slots for it.
    void applyEditSection();
    void showEarlyComposer(bool on);
    void showTailComposer(bool on);
    // RevMode 0..3 from parameter 6 (out-of-range and non-finite values clamped): every place
    // that shows or binds by the reverb mode reads it here.
    int revMode() const;
    // A restored view state that can be shown: one that would hide every way back (a section
    // outside 1..3, an overlay other than none or the equaliser, a top page outside 0..3) gives
    // the defaults (presets page, early section); channels outside 0..3 read 0.
    static EditorViewState sanitizedViewState(const EditorViewState& state);
    // Shows the view state: the edit sub-page, the edit section and the top page (the import
    // page while PlayImportIR is on), each with its handler. setViewState stores
    // sanitizedViewState and calls it once the layout is there; build calls it too.
    void applyViewState();

    // --- Connections and handlers (OROWindowConnections.cpp) ---
    // Connects every named control's signal to its handler and files the parameter links.
    void connectControls();
    void onPatternChosen(ZCtrlBase* control);
    void onAttackTime();
    void onDecayTime();
    void onLength();
    void onAttackSlope();
    void onDecaySlope();
    void onRemoveSilence(ZCtrlBase* button);
    void onRemoveDirect(ZCtrlBase* button);
    void clearImportFiles();
    void onAux1Chosen(ZCtrlBase* combo);
    void onAux2Chosen(ZCtrlBase* combo);
    void onKnobModeChosen(ZCtrlBase* combo);
    void onCpuLoadChanged(ZCtrlBase* combo);
    void saveDefaultSettings();
    void onRestoreGlobals(ZCtrlBase* button);
    void onToolTipSwitch(ZCtrlBase* button);
    void onPresetSizeChosen(ZCtrlBase* combo);
    void onPresetTypeChosen(ZCtrlBase* combo);
    void onERComposer(ZCtrlBase* button);
    void onTailComposer(ZCtrlBase* button);
    void cycleModelChannel();
    void cycleImportChannel();
    void selectParameterDisplay(int knob);

    // --- Knob captions and binding (OROWindowKnobs.cpp) ---
    // Fills the caption table and the knob styles.
    void fillKnobTables();
    // Stores five caption indices in the slots and binds the knobs.
    void setKnobSlots(int slot1, int slot2, int slot3, int slot4, int slot5);
    // Rebinds the five slots: captions, value fields and knobs for the current RevMode.
    void bindKnobs();
    // The slots of eq's selected band; nothing for a null control.
    void selectEQBand(OROEQControl* eq);
    // Puts captionIndex's entry in the aux entry (33 or 34) and shows it in comboName.
    void setAuxAssignment(int captionIndex, int auxEntry, const char* comboName);
    // The first caption entry whose caption equals text exactly; -1 when none does.
    int findCaptionIndex(const std::string& text) const;
    const OROKnobCaption& knobCaption(int index) const { return _knobCaptions[index]; }
    int knobStyle(int id) const { return id >= 0 && id < kKnobStyleCount ? _knobStyles[id] : kNone; }
    int knobSlot(int slot) const { return _knobSlots[slot]; }
    int boundParameter(int slot) const { return _boundParameters[slot]; }

    // --- Pushes, displays and meters (OROWindowDisplay.cpp) ---
    // EditorWindowInterface.
    void updateParameter(int id, float value) override;
    void updateParameterText(int id, const char* text) override;
    void setPresetName(const char* name) override;
    void showProcessing(bool busy) override;
    void setViewState(const EditorViewState& state) override;
    EditorViewState getViewState() const override;
    bool onWindowThread() const override;
    bool mouseButtonHeld() const override { return _heldButtons.load(std::memory_order_relaxed) != 0; }

    // Makes the "Processing" box visible or hidden; false when it is missing or already so.
    bool setProcessingVisible(bool visible);
    // Reads the four meters from the effect (non-finite levels read 0); repaints on a change.
    void updateMeters();
    void showModeButtons(int mode);
    void updateKnobText(int index, float value, const char* knobName);
    // The thread that opened the editor; the pushes are taken only on it.
    void setWindowThread(std::thread::id thread) { _windowThread = thread; }

    // How often the pushes reached the window (for inspection).
    int updateCount() const { return _updates; }
    // The host's knob mode that the setting "from host" follows (0 without an editor shell).
    int hostKnobMode() const;

    // --- Preset, model and import actions (OROWindowActions.cpp) ---
    void onPresetChosen(const OROFileEvent& event);
    void onEQPresetChosen(const OROFileEvent& event);
    void onRenderTailPresetChosen(const OROFileEvent& event);
    void onModelChosen(const OROFileEvent& event);
    void savePreset(const OROFileEvent& event);
    void saveEQPreset(const OROFileEvent& event);
    void saveModelPreset(const OROFileEvent& event);
    void saveRenderTailPreset(const OROFileEvent& event);
    void deletePreset(const OROFileEvent& event);
    void deleteEQPreset(const OROFileEvent& event);
    void deleteModelPreset(const OROFileEvent& event);
    void deleteRenderTailPreset(const OROFileEvent& event);
    void confirmDelete(const CPFileInfo& file, const char* title);
    void onImportFileChosen(const OROFileEvent& event);
    void onAudioFolderChanged(const OROFolderEvent& event);
    void saveModel();

    // --- Impulse-response views and texts (OROWindowIRViews.cpp) ---
    void updateModelIRViews();
    void updateImportIRViews();
    void updateIRInfo();
    void showReversed(bool on);
    int modelChannelCount() const;
    int importChannelCount() const;
    void enableStereoModeButton(const char* name, int modelChannels);
    CPSignal& modelIRChanged() { return _modelIRChanged; }
    CPSignal& importIRChanged() { return _importIRChanged; }
    float modelIRSeconds() const { return _modelIRSeconds; }

    // --- State ---
    ReverbEffect* effect() const { return _effect; }
    OROEffectParameterModel& parameterModel() { return _parameterModel; }
    int topPage() const { return _topPage; }
    int editSection() const { return _editSection; }
    int modelChannel() const { return _modelChannel; }
    int importChannel() const { return _importChannel; }
    int aboutReturnPage() const { return _aboutReturnPage; }

protected:
    // The left and right buttons held in the window, from the input records.
    void setHeldButtons(int buttons) { _heldButtons.store(buttons & (kButtonLeft | kButtonRight)); }
    // The main page group: the window's first direct child of class ZCtrlPageGroup.
    ZCtrlPageGroup* mainPageGroup() const;

private:
    ReverbEffect* _effect;
    int _knobStyles[kKnobStyleCount];
    int _knobSlots[kKnobSlotCount] = {};
    int _boundParameters[kKnobSlotCount] = {-1, -1, -1, -1, -1};
    OROKnobCaption _knobCaptions[kCaptionCount];
    ZCtrlBase* _levelKnobs = nullptr;
    ZCtrlBase* _bipolarKnobs = nullptr;
    ZCtrlBase* _panKnobs = nullptr;
    ZCtrlFader* _vuInputL = nullptr;
    ZCtrlFader* _vuInputR = nullptr;
    ZCtrlFader* _vuOutputL = nullptr;
    ZCtrlFader* _vuOutputR = nullptr;
    ZCtrlButtonGroup* _parameterDisplay = nullptr;
    // The view state: read by the chunk writer on whatever thread the host uses.
    std::atomic<int> _topPage{0};
    int _aboutReturnPage = 0;
    std::atomic<int> _editSection{kEditEarly};
    std::atomic<int> _modelChannel{0};
    std::atomic<int> _importChannel{0};
    float _modelIRSeconds = 0.0f;
    CPWidget* _parentWidget = nullptr;
    OROEffectParameterModel _parameterModel;
    CPSignal _modelIRChanged;
    CPSignal _importIRChanged;

    std::atomic<std::thread::id> _windowThread{std::thread::id()};
    std::atomic<int> _heldButtons{0};

    int _updates = 0;

    // Connection and handler helpers.
    // The control of that name (null name: the first of the class), inside the control inName of
    // class inClass when one is named.
    ZCtrlBase* findIn(const char* name, const char* cls, const char* inName, const char* inClass) const;
    // Writes one value of the envelope whose signals the window follows.
    void writeEnvelopeValue(int id, float (OROEnvelope::*value)() const);
    // An edit of the user: through the parameter model, so that the host sees it as automation.
    void writeAutomated(int id, float value);
    // Sets or clears a RevMode bit from a composer button's state.
    void setRevModeBit(int bit, ZCtrlBase* button);

    // Window build, pages and knob binding helpers.
    void takeCurrentTopPage();
    void leaveImportPlayback();
    void returnFromAboutPage(ZCtrlPageGroup* group);
    void bindSlot(int slot, int mode);
    void bindKnobGroup(ZCtrlBase* group, int slot, bool shown, bool inverted, int parameter, float value);
    // Shows value in text: sized to it, realigned in its parent and rendered.
    static void showText(ZGraphicText* text, const std::string& value);
    // Shows text in the text field of that name (nothing when it is missing).
    void showFieldText(const char* name, const std::string& text);
};
