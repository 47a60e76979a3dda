// The factory presets that the build stages, read back through a real effect.
#include "EffectTestSupport.h"

#include "CPDialogHook.h"

#include <gtest/gtest.h>

namespace {

// Ends with a slash, so relative preset and model names are simply appended.
const std::string kStaged = std::string(ONDEVAR_STAGE_DIR) + "/Contents/";

// The registry of a private config home names the staged content folder.
class FactoryPresetsTest : public ::testing::Test {
protected:
    // Runs before the test body creates an effect, so the content location is in the store by
    // then. A skip here also keeps the body from running.
    void SetUp() override {
        if (!std::filesystem::exists(kStaged + "Presets/Large Studio.fxp"))
            GTEST_SKIP() << "no staged content in " << kStaged;
        // An ofstream does not create missing folders. The temporary stream below is closed at the
        // end of its statement, so the entry is written out before SetUp returns.
        std::filesystem::create_directories(std::filesystem::path(registry.storeFile()).parent_path());
        std::ofstream(registry.storeFile()) << "Content Location=" << kStaged << "\n";
    }
    IsolatedRegistry registry;
    CPScriptedDialogs dialogs;
};

TEST_F(FactoryPresetsTest, TheDefaultPresetIsANewEffectsState) {
    auto effect = makeEffect();
    EXPECT_EQ(effect->loadedModelStore().channelCount(), 4);
    // Byte for byte, so a changed default in the effect also needs a newly written Large Studio
    // preset.
    EXPECT_EQ(chunkOf(*effect), readAll(kStaged + "Presets/Large Studio.fxp"));
}

TEST_F(FactoryPresetsTest, EveryPresetLoads) {
    struct Case {
        const char* file;
        const char* model;
        ParamId changed;
        float value;
    };
    const Case cases[] = {
        {"Presets/Large Studio.fxp", "Models/Studio Large.hdir", ParamId::DryWet, 0.5f},
        {"Presets/Drum Room.fxp", "Models/Drum Room.hdir", ParamId::DryWet, 0.35f},
        {"Presets/Concert Hall.fxp", "Models/Halls/Concert Hall.hdir", ParamId::PreDelay, 0.2f},
        {"Presets/Church.fxp", "Models/Churches/Church.hdir", ParamId::DryWet, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto effect = makeEffect();
        // 0.9 differs from the four expected values, so the check after loading cannot pass on a
        // value that was there before.
        effect->setParameter(toIndex(c.changed), 0.9f);
        SettingsStore& store = effect->getSettingsStore();
        EXPECT_TRUE(store.loadPresetFile((kStaged + c.file).c_str(), *effect, false).modelLoaded);
        EXPECT_STREQ(store.getString(toIndex(ParamId::ModFileName)), c.model);
        EXPECT_EQ(effect->loadedModelStore().channelCount(), 4);
        EXPECT_EQ(effect->getParameter(toIndex(c.changed)), c.value);
    }

    auto effect = makeEffect();
    SettingsStore& store = effect->getSettingsStore();
    // Exact file sizes, so a change in the layout of these two formats shows up here.
    EXPECT_EQ(readAll(kStaged + "EQ/Warm.eq").size(), 209u);
    EXPECT_EQ(readAll(kStaged + "Tail/Long Tail.rt").size(), 193u);
    EXPECT_TRUE(store.loadEQPresetFile((kStaged + "EQ/Warm.eq").c_str(), *effect));
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::EQOnOff)), 1.0f);
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::LSGain)), 0.6f);
    EXPECT_TRUE(store.loadTailPresetFile((kStaged + "Tail/Long Tail.rt").c_str(), *effect));
    EXPECT_EQ(effect->getParameter(toIndex(ParamId::TailMainTime)), 0.6f);
    // Covers the whole test: none of the loads above may have raised a dialog.
    EXPECT_TRUE(dialogs.calls().empty());
}

} // namespace
