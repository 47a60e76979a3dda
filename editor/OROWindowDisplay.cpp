#include "OROWindow.h"

#include "ReverbEffect.h"

#include <cmath>

namespace {
constexpr int kMeterIds[4] = {toIndex(ParamId::VUinL), toIndex(ParamId::VUinR), toIndex(ParamId::VUoutL),
                              toIndex(ParamId::VUoutR)};
const std::string kNoText;
} // namespace

void OROWindow::updateMeters() {
    for (int i = 0; i < 4; ++i) {
        const float level = _effect->getParameter(kMeterIds[i]);
        _meters[i] = std::isfinite(level) ? level : 0.0f;
    }
    ++_meterUpdates;
}

bool OROWindow::onWindowThread() const {
    const std::thread::id thread = _windowThread.load();
    return thread != std::thread::id() && thread == std::this_thread::get_id();
}

void OROWindow::updateParameter(int id, float value) {
    if (!isShownId(id) || !onWindowThread())
        return;
    _values[id] = std::isfinite(value) ? value : 0.0f;
    ++_updates;
}

void OROWindow::updateParameterText(int id, const char* text) {
    if (!isShownId(id) || !onWindowThread())
        return;
    _texts[id] = text != nullptr ? text : "";
    ++_updates;
}

const std::string& OROWindow::shownText(int id) const {
    return isShownId(id) ? _texts[id] : kNoText;
}

void OROWindow::setPresetName(const char* name) {
    if (onWindowThread())
        _presetName = name != nullptr ? name : "";
}

void OROWindow::showProcessing(bool busy) {
    if (onWindowThread())
        _processing = busy;
}

void OROWindow::setViewState(const EditorViewState& state) {
    _topPage = state.topPage;
    _editSection = state.editSection;
    _modelChannel = state.modelChannel;
    _importChannel = state.importChannel;
}

EditorViewState OROWindow::getViewState() const {
    EditorViewState state;
    state.topPage = _topPage;
    state.editSection = _editSection;
    state.modelChannel = _modelChannel;
    state.importChannel = _importChannel;
    return state;
}

// Placeholder bodies: replaced as the window's parts land.
bool OROWindow::setProcessingVisible(bool /*visible*/) {
    return false;
}

void OROWindow::showModeButtons(int /*mode*/) {}

void OROWindow::updateKnobText(int /*index*/, float /*value*/, const char* /*knobName*/) {}

float levelToMeter(float /*level*/) {
    return 0.0f;
}
