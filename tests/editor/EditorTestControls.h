#pragma once

#include "OROParameterModel.h"
#include "ZCtrlButton.h"
#include "ZGraphicGroup.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// An on/off button: two state graphics "0" and "1" in its "Values".
inline ZCtrlButton* switchButton(ZCtrlBase* parent, const char* name) {
    auto* button = new ZCtrlButton(parent, name);
    auto* values = new ZGraphicGroup(nullptr, "Values");
    button->graphics().appendChild(values);
    values->appendChild(new ZGraphicGroup(nullptr, "0"));
    values->appendChild(new ZGraphicGroup(nullptr, "1"));
    return button;
}

// Records every write; texts are what the test says they are.
class RecordingModel : public OROParameterModel {
public:
    void setParameter(int index, float value) override {
        writes.push_back("set " + std::to_string(index) + " " + std::to_string(value));
        if (onSet)
            onSet();
    }
    void setParameterText(int index, const std::string& text) override {
        writes.push_back("text " + std::to_string(index) + " " + text);
        texts[index] = "[" + text + "]";
        if (onText)
            onText();
    }
    std::string getParameterText(int index) override {
        const auto found = texts.find(index);
        return found == texts.end() ? std::string(" ") : found->second;
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(writes);
        return out;
    }
    std::vector<std::string> writes;
    std::map<int, std::string> texts;
    // Run after each value or text write (as an editor re-binding its controls would).
    std::function<void()> onSet;
    std::function<void()> onText;
};
