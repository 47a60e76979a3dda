// The window's impulse-response views: which channel the views are sent for 2-, 4- and
// 6-channel models and imports in either stereo mode, the channel buttons' texts, the format
// and length texts by reverb mode, the stereo-mode buttons and the reversed display.
#include "WindowActionsFixture.h"

#include "OROEnvelope.h"
#include "OROGraphicSample.h"
#include "OROSampleControl.h"
#include "ZCtrlButton.h"
#include "ZCtrlTextEdit.h"
#include "ZGraphicText.h"

namespace {

using Texts = std::vector<std::string>;

// The tests set the model, import files and modes through the effect, call the window's update
// methods, and then read back what arrived. Results come from two sides: the texts in the layout's
// controls, and modelViews.last and importViews.last, which hold what the views were sent last. A
// test therefore calls the matching update method before it reads, or it would see the state of an
// earlier step.
class IRViews : public WindowActions {
protected:
    // The first text of a button's graphics.
    std::string buttonText(const char* name) {
        // A missing button or text comes back as a readable word instead of a null pointer, so a
        // layout that lost a control fails a text comparison and shows why.
        ZCtrlBase* button = window().findButton(name);
        if (button == nullptr)
            return "(missing)";
        ZGraphicBase* text = button->graphics().findChildOfClass("ZGraphicText");
        // The static_cast relies on the class name given to the search, so that name and the cast
        // type must be changed together.
        return text != nullptr ? static_cast<ZGraphicText*>(text)->text() : "(no text)";
    }
    std::string fieldText(const char* name) {
        auto* field = static_cast<ZCtrlTextEdit*>(window().findChild(name, "ZCtrlTextEdit"));
        return field != nullptr ? field->text() : "(missing)";
    }
    // Null when the page is absent or has no sample control. Callers check the result before they
    // use it.
    OROSampleControl* panel(const char* page) {
        ZCtrlBase* p = window().findPage(page);
        return p != nullptr ? static_cast<OROSampleControl*>(p->findChildOfClass("OROSampleControl")) : nullptr;
    }
    std::string lengthText(const char* page) {
        OROSampleControl* p = panel(page);
        // The early and tail pages both have a text of this name, so the search starts in the
        // page's own panel; a search from the window could not tell the two apart.
        ZGraphicBase* text = p != nullptr ? p->graphics().findChild("~IRLength", "ZGraphicText") : nullptr;
        return text != nullptr ? static_cast<ZGraphicText*>(text)->text() : "(missing)";
    }
    // Modes are an eighth of the parameter range apart: mode 1 is written as 0.125, mode 2 as 0.25
    // and mode 3 as 0.375.
    void setRevMode(int mode) { effect->setParameter(toIndex(ParamId::RevMode), static_cast<float>(mode) * 0.125f); }
    void setStereoMode(bool on) { effect->setParameter(toIndex(ParamId::IRStereoMode), on ? 1.0f : 0.0f); }
    // The model's views shown for each press of the channel button, from the first channel on:
    // "text:channel" with the button texts (all three the same) and the channel sent.
    Texts modelCycle(int presses) {
        Texts out;
        // The update comes first so that the channel and the button texts belong to the model
        // chosen last, not to the one before it.
        window().updateModelIRViews();
        // Going back to channel 0 gives each case the same start, wherever the previous case
        // stopped. The limit of 8 presses ends the loop even if channel 0 is not reached; the
        // comparison in the test then fails instead of the run hanging.
        for (int k = 0; k < 8 && window().modelChannel() != 0; ++k)
            window().cycleModelChannel();
        for (int k = 0; k < presses; ++k) {
            const std::string text = buttonText("~BTERChannel");
            EXPECT_EQ(buttonText("~BTRTChannel"), text);
            EXPECT_EQ(buttonText("~BTEnvChannel"), text);
            // The text is recorded before the press, so the first entry is the starting state. The
            // channel comes from the data sent to the views and not from the window's own counter,
            // as the two can differ: a 6-channel model in stereo gives "1/2:4", the first of two
            // shown channels, which is channel 4 of the model.
            out.push_back(text + ":" + std::to_string(modelViews.last.channel));
            window().cycleModelChannel();
        }
        return out;
    }
    // Works like modelCycle, but for the import page, which is read through a single channel
    // button and has its own channel counter.
    Texts importCycle(int presses) {
        Texts out;
        window().updateImportIRViews();
        for (int k = 0; k < 8 && window().importChannel() != 0; ++k)
            window().cycleImportChannel();
        for (int k = 0; k < presses; ++k) {
            out.push_back(buttonText("~BTPIChannel") + ":" + std::to_string(importViews.last.channel));
            window().cycleImportChannel();
        }
        return out;
    }
};

TEST_F(IRViews, ModelChannelsShownByChannelCountAndStereoMode) {
    struct Case {
        int channels;
        bool trueStereo;
        Texts cycle; // five presses
    };
    // With the mode off, two channels are shown: 0 and 1 of two, 0 and 3 of four, 4 and 5 of six.
    // With it on, models of four and six channels show 0 to 3, while a 2-channel model stays at
    // its two. Five presses are enough to see a cycle of four start again at the first channel.
    const Case cases[] = {
        {2, false, {"1/2:0", "2/2:1", "1/2:0", "2/2:1", "1/2:0"}},
        {2, true, {"1/2:0", "2/2:1", "1/2:0", "2/2:1", "1/2:0"}},
        {4, false, {"1/2:0", "2/2:3", "1/2:0", "2/2:3", "1/2:0"}},
        {4, true, {"1/4:0", "2/4:1", "3/4:2", "4/4:3", "1/4:0"}},
        {6, false, {"1/2:4", "2/2:5", "1/2:4", "2/2:5", "1/2:4"}},
        {6, true, {"1/4:0", "2/4:1", "3/4:2", "4/4:3", "1/4:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + (c.trueStereo ? " channels, true stereo" : " channels, stereo"));
        const std::string model = userModel("m" + std::to_string(c.channels) + ".irm", c.channels);
        chooseModel(model);
        setStereoMode(c.trueStereo);
        EXPECT_EQ(modelCycle(5), c.cycle);
        // The views are told the model's full channel count, even when the buttons offer fewer: 6
        // is expected here although the text says "1/2".
        EXPECT_EQ(modelViews.last.channels, c.channels);
        EXPECT_EQ(modelViews.last.length, 8820);
        EXPECT_EQ(modelViews.last.sampleRate, 44100);
        EXPECT_EQ(modelViews.last.window, &window());
        EXPECT_EQ(modelViews.last.file.name(), "m" + std::to_string(c.channels) + ".irm");
        EXPECT_EQ(modelViews.last.samples, effect->loadedModelStore().samples());
    }
}

TEST_F(IRViews, AShownChannelBeyondANewModelsCountFallsBackToTheFirst) {
    chooseModel(userModel("four.irm", 4));
    setStereoMode(true);
    window().updateModelIRViews();
    // Three presses lead from channel 0 over 1 and 2 to 3, the last of the four channels and one
    // that a 2-channel model does not have.
    window().cycleModelChannel();
    window().cycleModelChannel();
    window().cycleModelChannel();
    // Without this check the test could pass for the wrong reason, since a window still at channel
    // 0 would also meet the expectations below.
    ASSERT_EQ(window().modelChannel(), 3);
    chooseModel(userModel("two.irm", 2));
    window().updateModelIRViews();
    EXPECT_EQ(window().modelChannel(), 0);
    EXPECT_EQ(buttonText("~BTERChannel"), "1/2");
    EXPECT_EQ(modelViews.last.channel, 0);
}

TEST_F(IRViews, WithoutAModelTheViewsGetNothing) {
    // An empty name leaves the effect without a model.
    chooseModel("");
    window().updateModelIRViews();
    EXPECT_EQ(modelViews.last.channels, 0);
    EXPECT_EQ(modelViews.last.length, 0);
    EXPECT_EQ(modelViews.last.channel, 0);
    // The text is the channel index plus one, then the count. Without a model the index stays 0
    // and the count is 0, which gives "1/0".
    EXPECT_EQ(buttonText("~BTERChannel"), "1/0");
    EXPECT_FLOAT_EQ(window().modelIRSeconds(), 0.0f);
}

TEST_F(IRViews, ImportChannelsShownByCountAndImportStereoSwitch) {
    struct Case {
        int files;
        bool trueStereo;
        Texts cycle;
    };
    // Each file adds two channels. With the switch off only the first two are shown, so two files
    // still give "1/2" and "2/2". With it on the whole set is shown: three files give six
    // channels, unlike a 6-channel model, whose views stop at four.
    const Case cases[] = {
        {1, false, {"1/2:0", "2/2:1", "1/2:0"}},
        {2, false, {"1/2:0", "2/2:1", "1/2:0"}},
        {2, true, {"1/4:0", "2/4:1", "3/4:2", "4/4:3", "1/4:0"}},
        {3, true, {"1/6:0", "2/6:1", "3/6:2", "4/6:3", "5/6:4", "6/6:5", "1/6:0"}},
    };
    const int ids[] = {toIndex(ParamId::ImportIRWaveFile1), toIndex(ParamId::ImportIRWaveFile2),
                       toIndex(ParamId::ImportIRWaveFile3)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + (c.trueStereo ? " files, true stereo" : " files, stereo"));
        // All three file parameters are written in each case, the unused ones with an empty name,
        // so the number of files depends on the current row alone.
        for (int k = 0; k < 3; ++k) {
            const std::string file = k < c.files ? soxFile("i" + std::to_string(k) + ".wav", 48000, 9600, k + 1) : "";
            effect->setParameterFromText(ids[k], file.c_str());
        }
        effect->setParameter(toIndex(ParamId::ImportStereoSwitch), c.trueStereo ? 1.0f : 0.0f);
        EXPECT_EQ(importCycle(static_cast<int>(c.cycle.size())), c.cycle);
        // As with models, the count sent is that of the imported channels and does not shrink when
        // the switch is off: two files give 4 in both modes.
        EXPECT_EQ(importViews.last.channels, 2 * c.files);
        EXPECT_EQ(importViews.last.sampleRate, 48000);
        EXPECT_EQ(importViews.last.length, 9600);
        // Imported data is sent without a file path, whereas the model views get the model's file.
        EXPECT_TRUE(importViews.last.file.nativePath().empty());
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(IRViews, FormatAndLengthTextsByReverbMode) {
    // A factory model: scrambled words, 2 channels of 4410 samples at 44.1 kHz.
    ModelBytes factory(false, true);
    factory.header(44100, 1).channelInfo(0, 0, 10, 20, 1.0f).channelInfo(1, 0, 10, 20, 1.0f);
    // 4410 samples at 44100 Hz last 0.1 seconds, the length expected in the factory rows below.
    factory.samples(0, noiseBurst(4410, 1)).samples(1, noiseBurst(4410, 2));
    factory.save(at("Models/factory.hdir"));
    const std::string stereo = userModel("s.irm", 2, 0.25f, 44100, 8820);
    // 24000 samples at 48000 Hz give 0.5 seconds, against 8820 at 44100 Hz, or 0.2 seconds, for
    // the stereo model. Rate, length and channel count all differ, so a text left over from the
    // other model is noticed.
    const std::string trueStereo = userModel("t.irm", 4, 0.25f, 48000, 24000);

    struct Case {
        std::string model;
        int mode;
        const char* format;
        const char* length;   // "~PresetLength"
        const char* irLength; // "~IRLength" of the early and tail panels
    };
    // Mode 0 names the model's source alone, mode 1 puts ORO after it, mode 2 puts ORO before it
    // and mode 3 names just ORO. In mode 3 the model plays no part in the format: even a 2-channel
    // model reads "True Stereo". The preset length then says that no IR is in use, but the panels
    // keep the length of the loaded model. A factory model shows "HDIR" in place of its rate.
    const Case cases[] = {
        {stereo, 0, "44.1 kHz - Stereo", "0.2 sec", "Length: 0.2 sec"},
        {stereo, 1, "44.1 kHz/ORO - Stereo", "0.2 sec", "Length: 0.2 sec"},
        {stereo, 2, "ORO/44.1 kHz - Stereo", "0.2 sec", "Length: 0.2 sec"},
        {stereo, 3, "ORO - True Stereo", "no IR in use", "Length: 0.2 sec"},
        {trueStereo, 0, "48.0 kHz - True Stereo", "0.5 sec", "Length: 0.5 sec"},
        {trueStereo, 2, "ORO/48.0 kHz - True Stereo", "0.5 sec", "Length: 0.5 sec"},
        {"Models/factory.hdir", 0, "HDIR - Stereo", "0.1 sec", "Length: 0.1 sec"},
        {"Models/factory.hdir", 1, "HDIR/ORO - Stereo", "0.1 sec", "Length: 0.1 sec"},
        {"", 0, "no IR loaded", "0.0 sec", "Length: 0.0 sec"},
        {"", 1, "no IR loaded/ORO", "0.0 sec", "Length: 0.0 sec"},
        {"", 3, "ORO - True Stereo", "no IR in use", "Length: 0.0 sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + " in mode " + std::to_string(c.mode));
        chooseModel(c.model);
        setRevMode(c.mode);
        window().updateModelIRViews();
        window().updateIRInfo();
        EXPECT_EQ(fieldText("~PresetFormat"), c.format);
        EXPECT_EQ(fieldText("~PresetLength"), c.length);
        EXPECT_EQ(lengthText("~PageEditEarly"), c.irLength);
        EXPECT_EQ(lengthText("~PageEditTail"), c.irLength);
    }
    EXPECT_TRUE(boxes().empty());

    // The last row left the window without a model in mode 3, so a model and mode 0 are set again
    // to give the images something to show.
    chooseModel(trueStereo);
    setRevMode(0);
    window().updateModelIRViews();
    window().updateIRInfo();
    showPage("~BTPagePresets");
    writeImage("ir-views-presets");
    showPage("~BTPageEdit");
    click("~BTEarlyRef");
    writeImage("ir-views-early");
}

TEST_F(IRViews, StereoModeButtonsShowTheSettingAndAreAvailableOnlyForTrueStereoModels) {
    struct Case {
        int channels;
        bool trueStereo;
        bool available;
    };
    // Availability follows the model's channel count and not the setting: a 4-channel model with
    // the mode off still has usable buttons, since they are the way to turn it on.
    const Case cases[] = {{2, false, false}, {2, true, false}, {4, false, true}, {4, true, true}, {6, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + (c.trueStereo ? " channels, on" : " channels, off"));
        chooseModel(userModel("b" + std::to_string(c.channels) + ".irm", c.channels));
        setStereoMode(c.trueStereo);
        window().updateIRInfo();
        for (const char* name : {"~BTERStereoMode", "~BTRTStereoMode", "~BTEnvStereoMode"}) {
            SCOPED_TRACE(name);
            auto* button = static_cast<ZCtrlButton*>(window().findButton(name));
            ASSERT_NE(button, nullptr);
            // The button shows the setting even while it cannot be used, as for a 2-channel model
            // with the mode on.
            EXPECT_EQ(button->value(), c.trueStereo ? 1 : 0);
            EXPECT_EQ(button->isSelectable(), c.available);
            EXPECT_EQ(button->isMouseSelectable(), c.available);
        }
        // Choosing a 2-channel model must not write the parameter. The setting is kept and is
        // still there when a model with more channels is chosen later.
        EXPECT_FLOAT_EQ(effect->getParameter(toIndex(ParamId::IRStereoMode)), c.trueStereo ? 1.0f : 0.0f)
            << "a stereo model leaves the setting as it is";
    }
}

TEST_F(IRViews, TheReversedDisplayReachesEveryModelViewAndTheEnvelope) {
    // Switching on and then off again shows that the flag is also taken back, which a single pass
    // with true would not prove.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        window().showReversed(on);
        for (const char* page : {"~PageEditEarly", "~PageEditTail", "~PageEditEnvelope"}) {
            SCOPED_TRACE(page);
            OROSampleControl* p = panel(page);
            ASSERT_NE(p, nullptr);
            ASSERT_NE(p->sampleGraphic(), nullptr);
            EXPECT_EQ(p->sampleGraphic()->reversed(), on);
        }
        // The envelope curve is a control of its own beside the page's sample view, so it has to
        // be told separately and is checked separately.
        ZCtrlBase* envelopePage = window().findPage("~PageEditEnvelope");
        auto* envelope = static_cast<OROEnvelope*>(envelopePage->findChildOfClass("OROEnvelope"));
        ASSERT_NE(envelope, nullptr);
        EXPECT_EQ(envelope->reversed(), on);
    }
    OROSampleControl* import = panel("~PageImport");
    ASSERT_NE(import, nullptr);
    EXPECT_FALSE(import->sampleGraphic()->reversed()) << "the import view is never reversed";
}

} // namespace
