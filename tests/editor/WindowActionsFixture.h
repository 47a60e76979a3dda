// The editor window of EditorWindowTestSupport.h with the files its actions work on: the preset
// folders, user models made by the model store from sox-made audio files, and recorders of the
// window's impulse-response signals.
#pragma once

#include "EditorWindowTestSupport.h"

#include "CPEventPump.h"
#include "IRViewInfo.h"
#include "ModelStore.h"
#include "OROFileEvent.h"
#include "os/headless/CPHeadlessScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The last record a window's impulse-response signal carried.
struct IRViewRecorder {
    int count = 0;
    IRViewInfo last;
    static void on(void* context, void* argument) {
        auto* self = static_cast<IRViewRecorder*>(context);
        ++self->count;
        self->last = *static_cast<const IRViewInfo*>(argument);
    }
};

class WindowActions : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        for (const char* list : {"Presets", "EQ", "Tail"})
            std::filesystem::create_directories(at(list));
        window().modelIRChanged().connect(&modelViews, &IRViewRecorder::on);
        window().importIRChanged().connect(&importViews, &IRViewRecorder::on);
        dialogs.clearCalls();
        gEditorHost.updateDisplays = 0;
    }
    void TearDown() override {
        if (effect) {
            window().modelIRChanged().disconnect(&modelViews);
            window().importIRChanged().disconnect(&importViews);
        }
        EditorWindowTest::TearDown();
    }

    const std::string& folder() const { return content.folder(); }
    std::string at(const std::string& relative) const { return content.folder() + relative; }

    // The modifier state the window system reports from now on (kControl held, or 0).
    void holdModifiers(int state) {
        CPOSEvent e;
        e.type = CPOSEvent::kMotion;
        e.window = window().osWindow();
        e.x = 1;
        e.y = 1;
        e.state = state;
        cposHeadlessInject(e);
        cpIdlePump();
    }

    // A stereo sox-made sine file of frames frames at rate (seed makes each file differ).
    std::string soxFile(const std::string& name, int rate = 44100, long frames = 8820, int seed = 1) {
        const std::string path = content.file(name);
        // The rate is given to the null input too, so that synth counts frames at the file's rate.
        EXPECT_TRUE(runProgram({"sox", "-r", std::to_string(rate), "-n", "-r", std::to_string(rate), "-c", "2", "-b",
                                "16", path, "synth", std::to_string(frames) + "s", "sine",
                                std::to_string(200 + 100 * seed), "vol", "0.5"}))
            << name;
        return path;
    }
    // A user model of channels (2, 4 or 6) channels made by the model store from sox-made files,
    // saved as "user/<name>" with the given crossover; returns its path relative to the content folder.
    std::string userModel(const std::string& name, int channels, float crossover = 0.25f, int rate = 44100,
                          long frames = 8820) {
        ModelStore store;
        for (int slot = 0; slot < channels; slot += 2) {
            const std::string wav = soxFile(name + std::to_string(slot) + ".wav", rate, frames, slot + 1);
            EXPECT_EQ(store.importAudioFile(wav.c_str(), slot), kImportOk) << wav;
        }
        store.analyse(true);
        const std::string relative = std::string("user/") + name;
        EXPECT_TRUE(store.save(at(relative).c_str(), 0, floatBits(0.5f), crossover)) << relative;
        return relative;
    }
    void chooseModel(const std::string& relative) {
        effect->setParameterFromText(toIndex(ParamId::ModFileName), relative.c_str());
    }
    // The file event a browser emits for path.
    static OROFileEvent fileEvent(const std::string& path, int buttons = 0, ZCtrlBase* browser = nullptr) {
        OROFileEvent e;
        e.browser = browser;
        e.file = CPFileInfo(path);
        e.buttons = buttons;
        return e;
    }
    ZCtrlBase* browser(const char* name) { return window().findChild(name, "OROPresetBrowser"); }
    // The texts of the message boxes shown since the last call.
    std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const CPScriptedDialogs::Call& c : dialogs.calls())
            if (!c.isSaveDialog)
                out.push_back(c.box.title + ": " + c.box.text);
        dialogs.clearCalls();
        return out;
    }
    std::string programName() {
        char name[64] = {};
        effect->getProgramName(name);
        return name;
    }
    static bool exists(const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(path, error));
    }

    IRViewRecorder modelViews;
    IRViewRecorder importViews;
};
