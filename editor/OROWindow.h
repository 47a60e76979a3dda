// The editor's root window: a ZWindow into which the main layout "ORO.xml" is read on the first
// open. It receives the effect's pushes (EditorWindowInterface) and keeps the editor's view
// state. The pushes reach it only on the thread that opened the editor.
#pragma once

#include "EditorWindowInterface.h"
#include "ParamTables.h"
#include "ZWindow.h"

#include <atomic>
#include <string>
#include <thread>

class ReverbEffect;

class OROWindow : public ZWindow, public EditorWindowInterface {
public:
    explicit OROWindow(ReverbEffect* effect);
    ~OROWindow() override;
    ZGUI_CLASS(OROWindow, ZWindow)

    // Reads the layout and shows the effect's state in it; false when the layout does not load.
    bool build();
    // Reads the layout of guiLayoutPath into the window.
    bool loadLayout();
    void finishLoad() override;
    // Makes the window's OS window anew on parent's window (a child when child is set).
    void attachToParent(CPWidget* parent, bool child);
    CPWidget* parentWidget() const { return _parentWidget; }

    // Reads the four meters from the effect (non-finite levels read 0).
    void updateMeters();

    // The thread that opened the editor; the pushes are taken only on it.
    void setWindowThread(std::thread::id thread) { _windowThread = thread; }

    // EditorWindowInterface.
    void updateParameter(int id, float value) override;
    void updateParameterText(int id, const char* text) override;
    void setPresetName(const char* name) override;
    void showProcessing(bool busy) override;
    void setViewState(const EditorViewState& state) override;
    EditorViewState getViewState() const override;
    bool onWindowThread() const override;
    bool mouseButtonHeld() const override { return _heldButtons.load(std::memory_order_relaxed) != 0; }

    // What the pushes left (shown by the controls once they are bound).
    float shownValue(int id) const { return isShownId(id) ? _values[id] : 0.0f; }
    const std::string& shownText(int id) const;
    const std::string& shownPresetName() const { return _presetName; }
    bool processingShown() const { return _processing; }
    int updateCount() const { return _updates; }
    float meterLevel(int meter) const { return meter >= 0 && meter < 4 ? _meters[meter] : 0.0f; }
    int meterUpdates() const { return _meterUpdates; }

    ReverbEffect* effect() const { return _effect; }

protected:
    static bool isShownId(int id) { return id >= 0 && id <= kLastParamId; }
    // The left and right buttons held in the window, from the input records.
    void setHeldButtons(int buttons) { _heldButtons.store(buttons & (kButtonLeft | kButtonRight)); }

private:
    ReverbEffect* _effect;
    // The view state: read by the chunk writer on whatever thread the host uses.
    std::atomic<int> _topPage{0};
    std::atomic<int> _editSection{1};
    std::atomic<int> _modelChannel{0};
    std::atomic<int> _importChannel{0};
    CPWidget* _parentWidget = nullptr;
    std::atomic<std::thread::id> _windowThread{std::thread::id()};
    std::atomic<int> _heldButtons{0};

    float _values[kLastParamId + 1] = {};
    std::string _texts[kLastParamId + 1];
    std::string _presetName;
    bool _processing = false;
    int _updates = 0;
    float _meters[4] = {};
    int _meterUpdates = 0;
};
