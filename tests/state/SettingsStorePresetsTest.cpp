// The settings store's preset streams against a small fake target: what is read from the
// target, what is handed back to it, and what the result asks the target to do next.
#include "SettingsStore.h"

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "ModelStore.h"
#include "ParamTables.h"
#include "PresetTarget.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Stands in for the real target and records what the store hands it, so a test can compare both
// ends. Writer and reader are separate instances, and nothing passes between them but the chunk
// bytes.
class FakeTarget : public PresetTarget {
public:
    FakeTarget() {
        // Each id gets its own value, for example 0.07 for id 7, so a value that lands on the
        // wrong id shows up in a comparison.
        for (int id = 0; id < kNumHostParams; ++id)
            values[id] = 0.01f * static_cast<float>(id);
    }
    // Every call is recorded in order, even for an id outside the array, and only then is the
    // range checked before storing. The notified flag is sticky: one notifying call sets it for
    // the rest of the target's life.
    void applyParameter(int id, float value, bool notifyGUI) override {
        applied.emplace_back(id, value);
        notified = notified || notifyGUI;
        if (id >= 0 && id < kNumHostParams)
            values[id] = value;
    }
    float presetParameter(int id) override { return id >= 0 && id < kNumHostParams ? values[id] : 0.0f; }
    // The caller's buffer must hold kPresetProgramNameBuffer bytes. A longer name is cut to fit
    // and still ends with a terminator.
    void presetName(char* out) override { std::snprintf(out, kPresetProgramNameBuffer, "%s", name.c_str()); }
    void setPresetName(const char* text) override { name = text; }
    void readEditorViewState(EditorViewState& state) override { state = view; }
    // Hands out the target's own model, so a load by the store is visible afterwards through the
    // fake's model field.
    ModelStore& loadedModelStore() override { return model; }

    float values[kNumHostParams] = {};
    std::vector<std::pair<int, float>> applied;
    bool notified = false;
    std::string name = "Fake Room";
    EditorViewState view;
    ModelStore model;
};

// A content folder holding one stereo model, "Models/Room.hdir".
class StoreContent : public TestContent {
public:
    StoreContent() {
        ModelBytes model;
        model.header(44100, 1);
        for (int c = 0; c < 2; ++c)
            model.channelInfo(c, 10, 10, 40, 1.0f).samples(c, noiseBurst(4410, 3 + static_cast<uint32_t>(c)));
        model.save(folder() + "Models/Room.hdir");
    }
};

// Returns an empty vector when there is no memory file or the store fails to write, so callers can
// test for emptiness. The bytes are copied because the memory file belongs to the local stream.
std::vector<uint8_t> chunkOf(SettingsStore& store, FakeTarget& target) {
    CPMemBinaryOutputStream out;
    if (out.memFile() == nullptr || !store.writeChunk(out, target))
        return {};
    // The write position serves as the size, which holds as long as writeChunk leaves it at the
    // end of the data.
    const int size = out.memFile()->tell();
    const uint8_t* data = static_cast<const uint8_t*>(out.memFile()->data());
    return std::vector<uint8_t>(data, data + size);
}

ChunkReadResult readChunk(SettingsStore& store, FakeTarget& target, const std::vector<uint8_t>& bytes,
                          bool withGlobals, bool notifyGUI) {
    // data() of an empty vector may be null or not, so null is passed explicitly together with
    // size 0.
    CPMemBinaryInputStream in(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    return store.readChunk(in, target, withGlobals, notifyGUI);
}

} // namespace

TEST(SettingsStorePresets, RoundTripThroughTheTarget) {
    StoreContent content;
    SettingsStore source;
    source.setString(toIndex(ParamId::ModFileName), "Models/Room.hdir");
    FakeTarget writer;
    writer.values[toIndex(ParamId::DryWet)] = 0.25f;
    // Four distinct numbers, so swapped fields would be noticed: 2 comes back as topPage in the
    // writing store, 3 as modelChannel in the reading one.
    writer.view = {2, 1, 3, 0};
    const std::vector<uint8_t> chunk = chunkOf(source, writer);
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(source.viewState().topPage, 2); // the view state is read from the target

    SettingsStore store;
    FakeTarget reader;
    const ChunkReadResult result = readChunk(store, reader, chunk, true, false);
    EXPECT_TRUE(result.accepted);
    EXPECT_TRUE(result.modelLoaded);
    EXPECT_EQ(reader.model.channelCount(), 2);
    EXPECT_EQ(reader.name, "Fake Room");
    EXPECT_EQ(store.viewState().modelChannel, 3);
    // The floats are compared exactly, with no tolerance, so the chunk has to carry each one
    // unchanged.
    for (int id = 0; id < kNumHostParams; ++id)
        EXPECT_EQ(reader.values[id], writer.values[id]) << id;
    EXPECT_FALSE(reader.notified);
    // The records reach the target in stream order, the three restored switches after them.
    ASSERT_GE(reader.applied.size(), 3u);
    // The size check above ends the test if fewer than three calls were recorded. Without it, n -
    // 3 would wrap around to a huge unsigned index.
    const size_t n = reader.applied.size();
    EXPECT_EQ(reader.applied[n - 3].first, toIndex(ParamId::PlayImportIR));
    EXPECT_EQ(reader.applied[n - 2].first, toIndex(ParamId::InputMute));
    EXPECT_EQ(reader.applied[n - 1].first, toIndex(ParamId::InputMono2All));
}

TEST(SettingsStorePresets, ResultSaysWhatTheTargetDoesNext) {
    StoreContent content;
    // In these rows a reimport needs both a playing import and globals, a settings refresh needs
    // both globals and notification, and a string refresh follows notification alone. The third
    // row, for instance, has the import playing but no globals, so it asks for nothing.
    const struct {
        const char* name;
        bool playImport;
        bool withGlobals;
        bool notifyGUI;
        bool reimport;
        bool refreshSettings;
    } kCases[] = {
        {"bank chunk, import playing", true, true, false, true, false},
        {"bank chunk, model playing", false, true, false, false, false},
        {"program chunk, import playing", true, false, false, false, false},
        {"preset file, import playing", true, true, true, true, true},
        {"program preset, notified", true, false, true, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SettingsStore source;
        source.setString(toIndex(ParamId::ModFileName), "Models/Room.hdir");
        // The switch travels inside the chunk, while the other two inputs of a row are arguments
        // of the read.
        source.setValue(toIndex(ParamId::PlayImportIR), c.playImport ? 1.0f : 0.0f);
        FakeTarget writer;
        const std::vector<uint8_t> chunk = chunkOf(source, writer);

        SettingsStore store;
        FakeTarget reader;
        const ChunkReadResult result = readChunk(store, reader, chunk, c.withGlobals, c.notifyGUI);
        EXPECT_TRUE(result.accepted);
        EXPECT_TRUE(result.modelLoaded);
        EXPECT_EQ(result.reimportAudioFiles, c.reimport);
        EXPECT_EQ(result.refreshSettings, c.refreshSettings);
        EXPECT_EQ(result.refreshStrings, c.notifyGUI);
        EXPECT_EQ(reader.notified, c.notifyGUI);
    }
}

TEST(SettingsStorePresets, RefusedStreamAppliesNothing) {
    StoreContent content;
    SettingsStore store;
    FakeTarget target;
    const std::vector<uint8_t> cases[] = {{}, {'Q', 'K', 'P', 'X', 0, 0, 0, 0}, {1, 2, 3}};
    for (const auto& bytes : cases) {
        // Both flags are on, the combination under which an accepted preset asks for refreshes, so
        // the false results come from the refusal itself. One target serves all three streams,
        // which lets the single check after the loop cover them together.
        const ChunkReadResult result = readChunk(store, target, bytes, true, true);
        EXPECT_FALSE(result.accepted);
        EXPECT_FALSE(result.modelLoaded);
        EXPECT_FALSE(result.reimportAudioFiles || result.refreshSettings || result.refreshStrings);
    }
    EXPECT_TRUE(target.applied.empty());
}

TEST(SettingsStorePresets, ModelNamesStayInTheContentFolder) {
    StoreContent content;
    // The form of the name decides, not where it leads: the absolute row names the very file that
    // StoreContent saved and is still not loaded.
    const struct {
        const char* name;
        std::string model;
        bool loaded;
    } kCases[] = {
        {"relative", "Models/Room.hdir", true},
        {"parent", "../Contents/Models/Room.hdir", false},
        {"leading separator", "/Models/Room.hdir", false},
        {"leading backslash", "\\Models\\Room.hdir", false},
        {"absolute", content.folder() + "Models/Room.hdir", false},
        {"drive", "C:Models/Room.hdir", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SettingsStore source;
        source.setString(toIndex(ParamId::ModFileName), c.model.c_str());
        FakeTarget writer;
        const std::vector<uint8_t> chunk = chunkOf(source, writer);

        SettingsStore store;
        FakeTarget reader;
        // A model is loaded beforehand so that a channel count of 0 means the old one was dropped.
        // On a new target, 0 could just as well mean that nothing had happened.
        ASSERT_TRUE(reader.model.loadContentModel("Models/Room.hdir"));
        const ChunkReadResult result = readChunk(store, reader, chunk, false, false);
        // A refused model name does not refuse the chunk: the rest of the preset is still
        // accepted, only without a model.
        EXPECT_TRUE(result.accepted);
        EXPECT_EQ(result.modelLoaded, c.loaded);
        EXPECT_EQ(reader.model.channelCount(), c.loaded ? 2 : 0);
    }
}
