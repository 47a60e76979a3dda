// The effect's GUI-thread work: string parameters with their model loads, imports and messages,
// typed entry, the idle call, the impulse-response hand-over and restored imports.
#include "EffectTestSupport.h"

#include "CPDialogHook.h"
#include "ReverbEngine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>

// Checks the work the effect does outside the audio call. Setting a text parameter loads a model
// or imports a file at once and reports a failure in a dialog, while the engine gets its response
// later, from fxIdle. The tests therefore set parameters, look at the stores and the recorded
// dialogs, then run idle calls or settle before they look at the engine or render sound. This
// class opens the engine's private response stage to them, with the render parameters writable so
// that a test can spoil one channel.
class ReverbEngineTestAccess {
public:
    static const IRChannelBuffers& loaded(const ReverbEngine& e) { return e.irStage._buffers; }
    static bool rendered(const ReverbEngine& e) { return e.irStage.isRendered(); }
    static RenderParams& renderParams(ReverbEngine& e, int k) { return e.irStage._renderParams[k]; }
};

namespace {

// A file made by sox: the arguments after the output format are sox's.
std::string soxFile(const TestContent& content, const std::string& name, const std::string& args) {
    const std::string path = content.file(name);
    // The bar splits the arguments around the output path: "-r 44100 -c 1 -b 16|synth 0.5
    // whitenoise" becomes sox -n -r 44100 -c 1 -b 16 'path' synth 0.5 whitenoise. The bar is
    // required, since without one the whole text would land on both sides of the path.
    const std::string command = "sox -n " + args.substr(0, args.find('|')) + " '" + path + "' " +
                                args.substr(args.find('|') + 1) + " 2>/dev/null";
    // An empty string stands for failure, which the tests assert against before they use the path.
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// A decaying stereo noise response of `seconds`, made by sox.
std::string stereoResponse(const TestContent& content, const std::string& name, double seconds = 0.5) {
    // The fade-out takes 95 percent of the length: for 0.5 seconds it lasts 0.475, so the noise
    // decays from 0.025 seconds to the end.
    return soxFile(content, name,
                   "-r 44100 -c 2 -b 24|synth " + std::to_string(seconds) + " whitenoise vol 0.5 fade q 0 " +
                       std::to_string(seconds) + " " + std::to_string(seconds * 0.95));
}

class EffectIdleTest : public ::testing::Test {
protected:
    // The default model must be on disk before makeEffect, because a new effect already holds it:
    // one test reads its 22050 samples without loading anything. The host's records are reset
    // first as well, so that they belong to this effect.
    void SetUp() override {
        writeTestModel(content.folder() + kDefaultModelPath, 2, 22050, 1);
        writeTestModel(content.folder() + "Models/Hall Small.hdir", 2, 11025, 7);
        gTestHost = TestHost();
        effect = makeEffect();
    }
    SettingsStore& store() { return effect->getSettingsStore(); }
    ReverbEngine& engine() { return ReverbEffectTestAccess::engine(*effect); }

    TestContent content;
    CPScriptedDialogs dialogs;
    // Declared last and so destroyed first, while the dialogs and the content folder still exist.
    std::unique_ptr<ReverbEffect> effect;
};

TEST_F(EffectIdleTest, ModelStringLoadsOrReports) {
    struct Case {
        const char* name;
        std::string text;
        int channels; // of the loaded model afterwards
        bool message; // "could not be loaded."
    };
    const Case cases[] = {
        {"factory model", "Models/Hall Small.hdir", 2, false},
        {"missing", "Models/None.hdir", 0, true},
        {"outside the content folder", "../Contents/Models/Hall Small.hdir", 0, true},
        {"empty clears", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearCalls();
        effect->setParameterFromText(toIndex(ParamId::ModFileName), c.text.c_str());
        // A failed load empties the store instead of keeping the former model: "missing" follows a
        // load of 2 channels and must leave 0.
        EXPECT_EQ(effect->loadedModelStore().channelCount(), c.channels);
        // The text is kept as entered even when nothing could be loaded from it.
        EXPECT_EQ(store().getString(toIndex(ParamId::ModFileName)), c.text);
        EXPECT_TRUE(ReverbEffectTestAccess::rebuildPending(*effect));
        ASSERT_EQ(dialogs.calls().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(dialogs.calls()[0].box.title, "Ondevar: Load Model");
            EXPECT_EQ(dialogs.calls()[0].box.text, c.text + " could not be loaded.");
            EXPECT_EQ(dialogs.calls()[0].box.flags, 1);
        }
    }
    // The emptied model gives the engine an empty response at the next idle call.
    effect->fxIdle();
    EXPECT_FALSE(ReverbEffectTestAccess::rebuildPending(*effect));
    EXPECT_FALSE(engine().isIRLoaded());
    effect->setParameterFromText(toIndex(ParamId::ModFileName), "Models/Hall Small.hdir");
    // The empty response is no dead end: a valid name and one idle call bring the engine back.
    effect->fxIdle();
    EXPECT_TRUE(engine().isIRLoaded());
    EXPECT_EQ(effect->loadedModelStore().minLength(), 11025);
}

TEST_F(EffectIdleTest, ImportsReportTheirFailures) {
    const std::string stereo = stereoResponse(content, "stereo.wav");
    const std::string mono = soxFile(content, "mono.wav", "-r 44100 -c 1 -b 16|synth 0.5 whitenoise");
    // 0.1 seconds is 100 ms, below the 120 ms that an import has to exceed.
    const std::string shortFile = soxFile(content, "short.wav", "-r 44100 -c 2 -b 16|synth 0.1 whitenoise");
    ASSERT_FALSE(stereo.empty());
    ASSERT_FALSE(mono.empty());
    ASSERT_FALSE(shortFile.empty());
    struct Case {
        const char* name;
        ParamId id;
        std::string path;
        const char* message; // after the path; null for none
    };
    const Case cases[] = {
        {"stereo", ParamId::ImportIRWaveFile2, stereo, nullptr},
        {"mono", ParamId::ImportIRWaveFile1, mono, " is not a stereo file."},
        {"too short", ParamId::ImportIRWaveFile1, shortFile,
         " is too short.\nThe impulse response must have be longer than 120 ms"},
        {"missing", ParamId::ImportIRWaveFile3, content.file("none.wav"), " is not a valid audio file."},
        {"empty", ParamId::ImportIRWaveFile3, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearCalls();
        effect->setParameterFromText(toIndex(c.id), c.path.c_str());
        // As with the model name, the path stays in the settings when the import fails.
        EXPECT_EQ(store().getString(toIndex(c.id)), c.path);
        ASSERT_EQ(dialogs.calls().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(dialogs.calls()[0].box.title, "Ondevar: IR import");
            EXPECT_EQ(dialogs.calls()[0].box.text, c.path + c.message);
        }
    }
    // Only the stereo file is held, in slots 2 and 3.
    ModelStore& imported = effect->importedModelStore();
    // Slot 0 belongs to the first import file, whose two attempts, mono and too short, both
    // failed.
    EXPECT_EQ(imported.samples()[0], nullptr);
    ASSERT_NE(imported.samples()[2], nullptr);
    // 0.5 seconds at 44100 Hz are 22050 samples.
    EXPECT_EQ(imported.length(2), 22050);
    // With PlayImportIR off an import does not ask for a rebuild.
    effect->fxIdle();
    // The idle call above has dealt with any earlier request, so a pending rebuild could come from
    // this import alone.
    effect->setParameterFromText(toIndex(ParamId::ImportIRWaveFile2), stereo.c_str());
    EXPECT_FALSE(ReverbEffectTestAccess::rebuildPending(*effect));
}

TEST_F(EffectIdleTest, TypedEntryAndItsEdit) {
    // A model of 88200 samples at 44100 Hz: seconds are taken against its length.
    writeTestModel(content.folder() + "Models/Two.hdir", 2, 88200, 3);
    effect->setParameterFromText(toIndex(ParamId::ModFileName), "Models/Two.hdir");
    effect->setParameterFromText(toIndex(ParamId::IRMainTime), "2.0");
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::IRMainTime)), 1.0f); // 1.615 clamped
    effect->setParameterFromText(toIndex(ParamId::IRMainTime), "0.5");
    // The value is 2 * 1.0575 * samples / length - 0.5. Typed as 0.5 seconds, or 22050 samples, it
    // is 0.52875 - 0.5 = 0.02875, inside the range; 2.0 seconds gave 2.115 - 0.5 = 1.615 and hit
    // the upper limit.
    EXPECT_NEAR(effect->getParameter(toIndex(ParamId::IRMainTime)), 44100.0 * 1.0575 / 88200.0 - 0.5, 1e-6);
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::IRMainTime)), "0.5 s");
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "Models/Two.hdir");
    // The typed value opened an automation edit; the next idle call without a button closes it.
    EXPECT_TRUE(gTestHost.endEdits.empty());
    effect->fxIdle();
    // Two values were typed for the same parameter before the idle call, yet the edit is closed
    // once, and the model name typed before them closes none.
    ASSERT_EQ(gTestHost.endEdits.size(), 1u);
    EXPECT_EQ(gTestHost.endEdits[0], toIndex(ParamId::IRMainTime));
    effect->fxIdle();
    EXPECT_EQ(gTestHost.endEdits.size(), 1u);
    // The import gain takes its text.
    effect->setParameterFromText(toIndex(ParamId::IRImportGain), "0 dB");
    EXPECT_EQ(store().getValue(toIndex(ParamId::IRImportGain)),
              paramTextToValue(toIndex(ParamId::IRImportGain), "0 dB"));
}

// The meters outlive the sound for a while: they hold through 20 idle calls without a new block
// and drop to zero at the 21st. Zeroing them at the first would make them flicker whenever the GUI
// idles faster than audio arrives.
TEST_F(EffectIdleTest, IdleWithoutAudioZeroesTheMeters) {
    settle(*effect);
    std::vector<float> loud(512, 0.8f), outL(512), outR(512);
    float* in[2] = {loud.data(), loud.data()};
    float* out[2] = {outL.data(), outR.data()};
    effect->processReplacing(in, out, 512);
    ASSERT_GT(effect->getParameter(toIndex(ParamId::VUinL)), 0.0f);
    // This call still finds a fresh block, so it is not among the 20 counted below.
    effect->fxIdle(); // the processed block
    for (int k = 0; k < 20; ++k)
        effect->fxIdle();
    EXPECT_EQ(ReverbEffectTestAccess::idleCount(*effect), 20);
    EXPECT_GT(effect->getParameter(toIndex(ParamId::VUinL)), 0.0f);
    effect->fxIdle();
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::VUinL)), 0.0f);
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::VUoutR)), 0.0f);
}

// Shows which model channels reach the engine. A stereo engine takes channels 0 and 3 of a
// four-channel model and 4 and 5 of a six-channel one, while true stereo takes the first four of
// either. Models of one or three channels give the engine nothing.
TEST_F(EffectIdleTest, ChannelsHandedToTheEngine) {
    struct Case {
        const char* name;
        int channels;
        float stereoMode;
        int engineChannels;
        int firstSource; // the model channel that becomes engine channel 0, 1, ...
        int sources[4];
    };
    const Case cases[] = {
        {"stereo", 2, 0.0f, 2, 0, {0, 1}},
        {"true stereo as stereo", 4, 0.0f, 2, 0, {0, 3}},
        {"true stereo", 4, 1.0f, 4, 0, {0, 1, 2, 3}},
        {"six as stereo", 6, 0.0f, 2, 0, {4, 5}},
        {"six as true stereo", 6, 0.75f, 4, 0, {0, 1, 2, 3}},
        {"mono", 1, 0.0f, 0, 0, {}},
        {"three", 3, 0.0f, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Models/C" + std::to_string(c.channels) + ".hdir";
        writeTestModel(content.folder() + name, c.channels, 4410, 11);
        // Set before the idle call, which picks the channels by this mode.
        effect->setParameter(toIndex(ParamId::IRStereoMode), c.stereoMode);
        effect->setParameterFromText(toIndex(ParamId::ModFileName), name.c_str());
        effect->fxIdle();
        const IRChannelBuffers& loaded = ReverbEngineTestAccess::loaded(engine());
        // Asserted, not just expected, because the count bounds the loop below; at 0 no channel is
        // compared.
        ASSERT_EQ(engine().getIRChannels(), c.engineChannels);
        ModelStore& model = effect->loadedModelStore();
        for (int k = 0; k < c.engineChannels; ++k) {
            const float* source = model.samples()[c.sources[k]];
            ASSERT_EQ(loaded.length(), 4410);
            // Compared byte for byte: the samples are handed over unchanged, with no gain or
            // resampling at this point.
            EXPECT_EQ(std::memcmp(loaded.channel(k), source, 4410 * sizeof(float)), 0) << k;
        }
    }
}

TEST_F(EffectIdleTest, AResponseWithAChannelThatCannotBeRenderedIsDropped) {
    settle(*effect);
    ReverbEngine& e = engine();
    ASSERT_EQ(e.getIRChannels(), 2);
    e.renderTail();
    EXPECT_TRUE(ReverbEngineTestAccess::rendered(e));
    // The second channel cannot be prepared: no half response reaches the convolver.
    ReverbEngineTestAccess::renderParams(e, 1).irRate = 0.0f;
    e.renderTail();
    // The earlier good render is withdrawn too, although the first channel could still be
    // prepared.
    EXPECT_FALSE(ReverbEngineTestAccess::rendered(e));
}

// Plays an imported file, saves it as a model, loads that into a second effect and expects the
// same sound from both.
TEST_F(EffectIdleTest, ImportPlaysAndSavesAsAUserModel) {
    const std::string wav = stereoResponse(content, "room.wav", 0.4);
    ASSERT_FALSE(wav.empty());
    // A model removes its direct sound when it was analysed with the direct switch on; an import
    // always plays it. Saved with the switch off, the model keeps it too.
    effect->setParameter(toIndex(ParamId::IRDirectSwitch), 0.0f);
    effect->setParameter(toIndex(ParamId::PlayImportIR), 1.0f);
    // The import happens here; settle then brings it to the engine, and the render must wait for
    // that.
    effect->setParameterFromText(toIndex(ParamId::ImportIRWaveFile1), wav.c_str());
    settle(*effect);
    ASSERT_EQ(engine().getIRChannels(), 2);
    const std::vector<float> imported = renderClick(*effect, 32768);
    ASSERT_TRUE(effect->saveImportAsModel((content.folder() + "user/room.irm").c_str()));

    // A fresh effect has no import of its own, so what it plays comes from the saved model.
    auto user = makeEffect();
    user->setParameterFromText(toIndex(ParamId::ModFileName), "user/room.irm");
    ASSERT_EQ(user->loadedModelStore().channelCount(), 2);
    settle(*user);
    const std::vector<float> model = renderClick(*user, 32768);
    ASSERT_EQ(imported.size(), model.size());
    double energy = 0.0, difference = 0.0;
    for (size_t i = 0; i < model.size(); ++i) {
        // Stops at the first sample that is not a number or infinite, before it spoils both sums.
        ASSERT_TRUE(std::isfinite(model[i]));
        energy += static_cast<double>(imported[i]) * imported[i];
        difference +=
            (static_cast<double>(imported[i]) - model[i]) * (static_cast<double>(imported[i]) - model[i]);
    }
    // A floor on the energy keeps two nearly silent renders from passing as a match.
    EXPECT_GT(energy, 1e-3);
    // The two may differ by 1e-8 of the energy, an amplitude ratio of 1e-4 or -80 dB, which leaves
    // room for rounding on the way through the model file.
    EXPECT_LT(difference, 1e-8 * energy);
    EXPECT_TRUE(dialogs.calls().empty());
}

// The chunk carries the names of the imported files, and setChunk reads them from disk again. The
// test restores it with the file present, then with the file removed, then with names that are no
// regular files.
TEST_F(EffectIdleTest, RestoredChunkImportsItsFilesAgain) {
    const std::string wav = stereoResponse(content, "restored.wav", 0.4);
    ASSERT_FALSE(wav.empty());
    effect->setParameter(toIndex(ParamId::PlayImportIR), 1.0f);
    effect->setParameterFromText(toIndex(ParamId::ImportIRWaveFile1), wav.c_str());
    settle(*effect);
    const std::vector<uint8_t> chunk = chunkOf(*effect);
    const std::vector<float> before = renderClick(*effect, 16384);

    auto restored = makeEffect();
    // setChunk takes a writable pointer, so it gets a copy and the chunk stays as it was for the
    // next effect.
    std::vector<uint8_t> bytes = chunk;
    ASSERT_EQ(restored->setChunk(bytes.data(), static_cast<vst::VstInt32>(bytes.size()), false), 1);
    EXPECT_EQ(restored->importedModelStore().channelCount(), 2);
    settle(*restored);
    EXPECT_EQ(ReverbEffectTestAccess::engine(*restored).getIRChannels(), 2);
    // Equal sample for sample, without a tolerance: the same file and settings must give the same
    // render.
    EXPECT_EQ(renderClick(*restored, 16384), before);
    EXPECT_TRUE(dialogs.calls().empty());

    // A file that is gone is reported once.
    std::filesystem::remove(wav);
    auto missing = makeEffect();
    bytes = chunk;
    missing->setChunk(bytes.data(), static_cast<vst::VstInt32>(bytes.size()), false);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].box.title, "Ondevar: IR import");
    EXPECT_EQ(dialogs.calls()[0].box.text, wav + " is not a valid audio file.");
    EXPECT_EQ(missing->importedModelStore().channelCount(), 0);

    // A name that is no regular file is not opened: one message names every failure.
    ASSERT_EQ(mkfifo(content.file("pipe.wav").c_str(), 0600), 0);
    auto pipes = makeEffect();
    pipes->setParameter(toIndex(ParamId::PlayImportIR), 1.0f);
    // Written straight into the settings store, not through setParameterFromText, which is the
    // call that imports. The names only need to get into the chunk.
    pipes->getSettingsStore().setString(toIndex(ParamId::ImportIRWaveFile1),
                                        content.file("pipe.wav").c_str());
    pipes->getSettingsStore().setString(toIndex(ParamId::ImportIRWaveFile3), "/");
    bytes = chunkOf(*pipes);
    // Drops the messages so far, so that the one counted below comes from restoring the target.
    dialogs.clearCalls();
    auto target = makeEffect();
    target->setChunk(bytes.data(), static_cast<vst::VstInt32>(bytes.size()), false);
    // Two files fail but one box opens, with a line for each in the order of the parameters; the
    // second import, left empty, adds no line.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].box.text,
              content.file("pipe.wav") + " is not a valid audio file.\n" + "/ is not a valid audio file.");
}

TEST_F(EffectIdleTest, ImportInformationAndPushesWithoutAnEditor) {
    IRInfo info;
    EXPECT_EQ(effect->getModelIRInfo(info), 2);
    EXPECT_EQ(info.length, 22050);
    EXPECT_EQ(info.sampleRate, 44100);
    // The information points at the store's own sample array, not at a copy.
    EXPECT_EQ(info.samples, effect->loadedModelStore().samples());
    // Without an import the answer is 0 channels.
    EXPECT_EQ(effect->getImportIRInfo(info), 0);
    EXPECT_EQ(effect->getEditorWindow(), nullptr);
    // Every push is a no-op while there is no window.
    effect->refreshGUI();
    effect->pushPendingParamsToGUI();
}

} // namespace
