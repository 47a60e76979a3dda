// The preset stream through a real effect: layout of the written streams, the host chunk round
// trip, the three preset files, and damaged or hostile streams.
#include "EffectTestSupport.h"

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "CPDialogHook.h"
#include "PresetStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Writes, damages and reloads preset streams, checking their byte layout and what a stream may
// change in an effect. Streams come from chunkOf() on a live effect, from files saved by the
// settings store, and from StreamBuilder, which lays out the fields independently of the plug-in's
// writer. They go back in through setChunk() or the store's own calls, after which parameters,
// strings and the loaded model are compared. The offsets follow from a 5 byte prefix, an 84 byte
// header and 8 byte records: records start at 89, and the tail of a full stream at 89 + 60 * 8 =
// 569.
uint32_t wordAt(const std::vector<uint8_t>& b, size_t offset) {
    uint32_t w = 0;
    std::memcpy(&w, b.data() + offset, 4);
    return w;
}

// Overwrites four bytes in place. Like wordAt() it does not check the offset, which must leave
// four bytes before the end of the vector.
void putWord(std::vector<uint8_t>& b, size_t offset, uint32_t w) {
    std::memcpy(b.data() + offset, &w, 4);
}

float floatAt(const std::vector<uint8_t>& b, size_t offset) {
    float v = 0;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

// A Full stream built field by field, in either byte order, as another writer would make it.
class StreamBuilder {
public:
    explicit StreamBuilder(bool bigEndian = false) : _big(bigEndian) {}

    // The value is copied as its bit pattern, so that u32() can reverse its bytes like those of
    // any integer. A record takes 8 bytes and is counted for the header.
    StreamBuilder& record(int32_t id, float v) {
        u32(static_cast<uint32_t>(id), _body);
        uint32_t w;
        std::memcpy(&w, &v, 4);
        u32(w, _body);
        ++_records;
        return *this;
    }
    // A length word and then the raw bytes without a terminator. The length alone marks the end,
    // so a string with a zero inside is written whole.
    StreamBuilder& str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()), _body);
        _body.insert(_body.end(), s.begin(), s.end());
        return *this;
    }
    // A switch takes one byte, not a word, so the fields after it are not aligned to four bytes.
    StreamBuilder& flag(bool v) {
        _body.push_back(v ? 1 : 0);
        return *this;
    }
    StreamBuilder& i32(int32_t v) {
        u32(static_cast<uint32_t>(v), _body);
        return *this;
    }
    // A complete tail with the given strings and switches.
    StreamBuilder& tail(const std::string& model, const std::string& import1, bool playImport,
                        int32_t latency, const std::string& name, int32_t modelChannel) {
        // The order of these calls is the layout of the tail. Tests rely on the fixed values:
        // after a bank chunk they expect RestoreGlobalsInPreset and InputMute on,
        // AuxCtrl2Assignment at 4 and KnobMode at 1.
        str(model).str("Hall").str("Small").str("A test hall");
        str(import1).str("").str("");
        flag(playImport).flag(true).flag(true).i32(3).i32(4).flag(false).i32(latency).i32(1);
        flag(false).flag(false).flag(true).flag(true).str(name);
        // The closing four words are the view state. Tests read 2 back as topPage, 5 as
        // editSection and the third word as modelChannel.
        return i32(2).i32(5).i32(modelChannel).i32(0);
    }
    // Puts the prefix and the header before the body. totalSize counts the 21 * 4 = 84 header
    // bytes and the body, but not the 5 bytes ahead of them: sixty records without a tail give 84
    // + 480 = 564 in a stream of 569 bytes.
    std::vector<uint8_t> bytes(uint32_t kind = 0x10003, int32_t totalSizeDelta = 0) const {
        // The byte order is stated in a single byte, which a reader can interpret before it knows
        // the order of the words that follow.
        std::vector<uint8_t> out = {'Q', 'K', 'P', 'F', static_cast<uint8_t>(_big ? 1 : 0)};
        std::vector<uint32_t> header(21, 0);
        header[0] = kind;
        header[1] = static_cast<uint32_t>(84 + static_cast<int32_t>(_body.size()) + totalSizeDelta);
        header[2] = 141;
        // Header word n lies at byte 5 + 4 * n, so the record count is at 21, totalSize at 9 and
        // the format tag at 13. These are the offsets the tests check and patch.
        header[4] = static_cast<uint32_t>(_records);
        for (uint32_t w : header)
            u32(w, out);
        out.insert(out.end(), _body.begin(), _body.end());
        return out;
    }

private:
    void u32(uint32_t w, std::vector<uint8_t>& to) const {
        // The shifts give little-endian bytes whatever the machine, and the swaps reverse them:
        // 0x10003 is written as 03 00 01 00, or as 00 01 00 03 in a big-endian stream.
        uint8_t b[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
        if (_big)
            std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        to.insert(to.end(), b, b + 4);
    }

    bool _big;
    int _records = 0;
    std::vector<uint8_t> _body;
};

// Sixty records with a recognisable value per id.
StreamBuilder fullRecords(bool bigEndian = false) {
    // Id 0 holds 0.10, id 1 holds 0.11, id 3 holds 0.13 and id 59 holds 0.69. The values are
    // distinct and stay within 0 to 1, so a test can tell from a parameter's value which record
    // reached it.
    StreamBuilder b(bigEndian);
    for (int id = 0; id < 60; ++id)
        b.record(id, 0.01f * static_cast<float>(id) + 0.1f);
    return b;
}

class PresetStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both models are written before makeEffect(), because the effect loads the default one
        // while it is constructed. Their lengths differ, 22050 against 11025 samples, so
        // minLength() tells which of them is loaded.
        writeTestModel(content.folder() + kDefaultModelPath, 2, 22050, 1);
        writeTestModel(content.folder() + "Models/Hall Small.hdir", 2, 11025, 7);
        effect = makeEffect();
    }
    // An empty vector goes in as a null pointer with size 0. isPreset is true for the chunk of a
    // single program and false for that of the whole bank.
    int setChunk(ReverbEffect& e, std::vector<uint8_t> bytes, bool isPreset = false) {
        return e.setChunk(bytes.empty() ? nullptr : bytes.data(), static_cast<vst::VstInt32>(bytes.size()),
                          isPreset);
    }
    float param(int id) { return effect->getParameter(id); }
    std::string text(int id) { return effect->getSettingsStore().getString(id); }

    TestContent content;
    CPScriptedDialogs dialogs;
    std::unique_ptr<ReverbEffect> effect;
};

TEST_F(PresetStreamTest, FullStreamLayout) {
    effect->setParameter(toIndex(ParamId::DryWet), 0.25f);
    const std::vector<uint8_t> chunk = chunkOf(*effect);
    // The fixed offsets below are read without a bounds check, so the chunk must first be known to
    // hold the header and the sixty records.
    ASSERT_GT(chunk.size(), 89u + 480u);
    EXPECT_EQ(std::memcmp(chunk.data(), "QKPF", 4), 0);
    EXPECT_EQ(chunk[4], 0);
    EXPECT_EQ(wordAt(chunk, 5), 0x10003u);
    EXPECT_EQ(wordAt(chunk, 9) + 5, chunk.size()); // totalSize
    EXPECT_EQ(wordAt(chunk, 13), 141u);
    EXPECT_EQ(wordAt(chunk, 17), 0u);
    EXPECT_EQ(wordAt(chunk, 21), 60u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(wordAt(chunk, 25 + 4 * static_cast<size_t>(k)), 0u);
    for (int id = 0; id < 60; ++id) {
        const size_t at = 89 + 8 * static_cast<size_t>(id);
        EXPECT_EQ(wordAt(chunk, at), static_cast<uint32_t>(id));
        EXPECT_EQ(floatAt(chunk, at + 4), param(id)) << id;
    }
    // The tail opens with the default model's name.
    const size_t tail = 89 + 480;
    const std::string model = kDefaultModelPath;
    ASSERT_EQ(wordAt(chunk, tail), model.size());
    EXPECT_EQ(std::string(chunk.begin() + tail + 4, chunk.begin() + tail + 4 + model.size()), model);
    // The program name sits before the four view-state words.
    const std::string name = "Large Studio";
    // Counted from the end, because the strings before the name vary in length. The four words
    // take 16 bytes, and the name's length word stands 4 bytes before its first character.
    const size_t nameAt = chunk.size() - 16 - name.size();
    EXPECT_EQ(wordAt(chunk, nameAt - 4), name.size());
    EXPECT_EQ(std::string(chunk.begin() + nameAt, chunk.begin() + nameAt + name.size()), name);
}

TEST_F(PresetStreamTest, ChunkRoundTripGivesTheSameBytesAndSound) {
    effect->setParameter(toIndex(ParamId::DryWet), 0.8f);
    effect->setParameter(toIndex(ParamId::IRMainTime), 0.3f);
    effect->setParameter(toIndex(ParamId::EQOnOff), 1.0f);
    effect->setParameter(toIndex(ParamId::IRImportGain), 0.75f);
    effect->setParameterFromText(toIndex(ParamId::ModFileName), "Models/Hall Small.hdir");
    effect->setParameterFromText(toIndex(ParamId::RoomTypeString), "Hall");
    char name[] = "My Hall";
    effect->setProgramName(name);
    // Both effects are settled before their sound is compared, so that the engines have carried
    // out the rebuild that the changed parameters asked for.
    settle(*effect);
    const std::vector<uint8_t> saved = chunkOf(*effect);
    ASSERT_FALSE(saved.empty());

    auto fresh = makeEffect();
    ASSERT_EQ(setChunk(*fresh, saved), 1);
    settle(*fresh);
    EXPECT_EQ(chunkOf(*fresh), saved);
    // 11025 is the length of the Hall Small model, so the name in the chunk was not just stored
    // but loaded. The default model would give 22050.
    EXPECT_EQ(fresh->loadedModelStore().minLength(), 11025);
    char restored[64] = {};
    fresh->getProgramName(restored);
    EXPECT_STREQ(restored, "My Hall");

    const std::vector<float> a = renderClick(*effect, 8192);
    const std::vector<float> b = renderClick(*fresh, 8192);
    ASSERT_EQ(a.size(), b.size());
    double energy = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_FLOAT_EQ(a[i], b[i]) << i;
        energy += static_cast<double>(a[i]) * a[i];
    }
    // Two silent outputs would also be equal, so this makes sure there was sound to compare.
    EXPECT_GT(energy, 1e-6);
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(PresetStreamTest, PresetFilesOfEachKind) {
    const std::string full = content.file("a.fxp"), eq = content.file("a.eq"), tail = content.file("a.rt");
    SettingsStore& store = effect->getSettingsStore();
    ASSERT_TRUE(store.savePresetFile(full.c_str(), *effect));
    ASSERT_TRUE(store.saveEQPresetFile(eq.c_str(), *effect));
    ASSERT_TRUE(store.saveTailPresetFile(tail.c_str(), *effect));
    EXPECT_EQ(readAll(full), chunkOf(*effect));
    const std::vector<uint8_t> eqBytes = readAll(eq), tailBytes = readAll(tail);
    // An EQ stream ends with its records: 5 + 84 + 15 * 8 = 209 bytes, with a totalSize of 204.
    // The tail preset has 13 records, hence 5 + 84 + 13 * 8 = 193 and 188. The word at 89 is the
    // id of the first record, 45 and 9.
    ASSERT_EQ(eqBytes.size(), 209u);
    EXPECT_EQ(wordAt(eqBytes, 9), 204u);
    EXPECT_EQ(wordAt(eqBytes, 21), 15u);
    EXPECT_EQ(wordAt(eqBytes, 89), 45u);
    ASSERT_EQ(tailBytes.size(), 193u);
    EXPECT_EQ(wordAt(tailBytes, 9), 188u);
    EXPECT_EQ(wordAt(tailBytes, 21), 13u);
    EXPECT_EQ(wordAt(tailBytes, 89), 9u);

    // Changed values come back from their kind's file; the other kind's file is refused.
    auto other = makeEffect();
    SettingsStore& otherStore = other->getSettingsStore();
    // One parameter from each kind's range is marked with 0.9. A refused file must leave both
    // marks, and a file of one kind must leave the other kind's mark.
    other->setParameter(toIndex(ParamId::HSGain), 0.9f);
    other->setParameter(toIndex(ParamId::TailDelay), 0.9f);
    EXPECT_FALSE(otherStore.loadEQPresetFile(tail.c_str(), *other));
    EXPECT_FALSE(otherStore.loadTailPresetFile(eq.c_str(), *other));
    EXPECT_FALSE(otherStore.loadPresetFile(eq.c_str(), *other, true).modelLoaded);
    EXPECT_EQ(other->getParameter(toIndex(ParamId::HSGain)), 0.9f);
    EXPECT_EQ(other->getParameter(toIndex(ParamId::TailDelay)), 0.9f);
    EXPECT_TRUE(otherStore.loadEQPresetFile(eq.c_str(), *other));
    EXPECT_EQ(other->getParameter(toIndex(ParamId::HSGain)), param(toIndex(ParamId::HSGain)));
    EXPECT_EQ(other->getParameter(toIndex(ParamId::TailDelay)), 0.9f);
    EXPECT_TRUE(otherStore.loadTailPresetFile(tail.c_str(), *other));
    EXPECT_EQ(other->getParameter(toIndex(ParamId::TailDelay)), param(toIndex(ParamId::TailDelay)));
    EXPECT_TRUE(otherStore.loadPresetFile(full.c_str(), *other, true).modelLoaded);
    EXPECT_FALSE(otherStore.loadPresetFile(content.file("missing.fxp").c_str(), *other, true).modelLoaded);
    EXPECT_FALSE(otherStore.savePresetFile((content.file("no-such-folder") + "/x.fxp").c_str(), *other));
}

TEST_F(PresetStreamTest, GlobalsFollowRestoreGlobalsInPreset) {
    const std::vector<uint8_t> stream =
        fullRecords().tail("Models/Hall Small.hdir", "", false, 2, "P", 1).bytes();
    effect->setParameter(toIndex(ParamId::RestoreGlobalsInPreset), 0.0f);
    effect->setParameter(toIndex(ParamId::Input), 0.9f);
    effect->setParameter(toIndex(ParamId::DryWet), 0.95f);
    // The setting counts as it stood before the load. It is off, so Input and DryWet keep 0.9 and
    // 0.95 while the other records arrive, InWidth as 0.01 * 1 + 0.1 = 0.11. The switch in the
    // stream's tail takes effect for the next load.
    EXPECT_EQ(setChunk(*effect, stream), 1);
    EXPECT_EQ(param(toIndex(ParamId::Input)), 0.9f);
    EXPECT_EQ(param(toIndex(ParamId::DryWet)), 0.95f);
    EXPECT_FLOAT_EQ(param(toIndex(ParamId::InWidth)), 0.11f);
    // The stream turned the setting on again; now the two are restored.
    EXPECT_EQ(effect->getSettingsStore().getValue(toIndex(ParamId::RestoreGlobalsInPreset)), 1.0);
    EXPECT_EQ(setChunk(*effect, stream), 1);
    EXPECT_FLOAT_EQ(param(toIndex(ParamId::Input)), 0.1f);
    EXPECT_FLOAT_EQ(param(toIndex(ParamId::DryWet)), 0.13f);
}

TEST_F(PresetStreamTest, ProgramChunksAndPresetsLeaveTheGlobals) {
    const std::vector<uint8_t> stream =
        fullRecords().tail("Models/Hall Small.hdir", "x.wav", false, 2, "P", 1).bytes();
    SettingsStore& store = effect->getSettingsStore();
    const double latency = store.getValue(toIndex(ParamId::LatencyMode));
    // As a program chunk the stream brings its parameters, the model and the model's strings. The
    // import file, the switches, the view state and the program name keep their former values,
    // although the stream carries others.
    EXPECT_EQ(setChunk(*effect, stream, true), 1);
    EXPECT_FLOAT_EQ(param(toIndex(ParamId::EQOnOff)), 0.69f);
    EXPECT_EQ(text(toIndex(ParamId::ModFileName)), "Models/Hall Small.hdir");
    EXPECT_EQ(text(toIndex(ParamId::ApplicationString)), "A test hall");
    EXPECT_EQ(effect->loadedModelStore().minLength(), 11025);
    EXPECT_EQ(text(toIndex(ParamId::ImportIRWaveFile1)), "");
    EXPECT_EQ(store.getValue(toIndex(ParamId::InputMute)), 0.0);
    EXPECT_EQ(store.getValue(toIndex(ParamId::KnobMode)), 3.0);
    EXPECT_EQ(store.viewState().topPage, 0);
    char name[64] = {};
    effect->getProgramName(name);
    EXPECT_STREQ(name, "Large Studio");

    // A bank chunk takes them, but never LatencyMode.
    EXPECT_EQ(setChunk(*effect, stream, false), 1);
    EXPECT_EQ(text(toIndex(ParamId::ImportIRWaveFile1)), "x.wav");
    EXPECT_EQ(store.getValue(toIndex(ParamId::InputMute)), 1.0);
    EXPECT_EQ(store.getValue(toIndex(ParamId::KnobMode)), 1.0);
    EXPECT_EQ(store.getValue(toIndex(ParamId::AuxCtrl2Assignment)), 4.0);
    // The stream says 2, but the mode read before the first load has to stand after both.
    EXPECT_EQ(store.getValue(toIndex(ParamId::LatencyMode)), latency);
    EXPECT_EQ(store.viewState().topPage, 2);
    EXPECT_EQ(store.viewState().modelChannel, 1);
    effect->getProgramName(name);
    EXPECT_STREQ(name, "P");
}

TEST_F(PresetStreamTest, ByteReversedStreamsReadAsTheirLittleEndianTwin) {
    // The channel of -3 is a useful probe: its word is 0xfffffffd, which would read as 0xfdffffff
    // if the bytes were left reversed. It also shows that the view state takes a negative channel
    // as it is.
    const auto little = fullRecords(false).tail("Models/Hall Small.hdir", "", false, 0, "Twin", -3).bytes();
    const auto big = fullRecords(true).tail("Models/Hall Small.hdir", "", false, 0, "Twin", -3).bytes();
    auto twin = makeEffect();
    EXPECT_EQ(setChunk(*effect, little), 1);
    EXPECT_EQ(setChunk(*twin, big), 1);
    // Both effects write their chunks in the same byte order, so equal chunks mean that the two
    // streams were read alike.
    EXPECT_EQ(chunkOf(*effect), chunkOf(*twin));
    EXPECT_EQ(twin->getSettingsStore().viewState().modelChannel, -3);
    EXPECT_EQ(twin->getSettingsStore().viewState().editSection, 5);
}

TEST_F(PresetStreamTest, EveryPrefixIsRefusedWithoutChange) {
    effect->setParameter(toIndex(ParamId::DryWet), 0.8f);
    const std::vector<uint8_t> valid = chunkOf(*effect);
    auto target = makeEffect();
    const std::vector<uint8_t> before = chunkOf(*target);
    // Short prefixes break off inside the header, and longer ones hold less than their totalSize
    // claims. The same target takes them all, so a change made by any of them would still show in
    // the comparison after the loop.
    for (size_t n = 0; n < valid.size(); ++n) {
        std::vector<uint8_t> prefix(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(setChunk(*target, prefix), 0) << n;
    }
    EXPECT_EQ(chunkOf(*target), before);
    // The target must also have remained usable: the complete stream is accepted afterwards and
    // comes back byte for byte.
    EXPECT_EQ(setChunk(*target, valid), 1);
    EXPECT_EQ(chunkOf(*target), valid);
}

TEST_F(PresetStreamTest, DamagedStreams) {
    const std::vector<uint8_t> valid =
        fullRecords().tail("Models/Hall Small.hdir", "", false, 0, "Damaged", 0).bytes();
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int answer;        // setChunk's
        bool recordsApply; // the records' values arrive
    };
    // The tail starts with the length word of the model name. What follows that word is totalSize
    // - 84 - 480 - 4 bytes, so the "one past" case adds 1 to this to get the smallest length that
    // no longer fits.
    const size_t tail = 89 + 480;
    // Damage to the prefix, the header or the record count refuses the stream as a whole, whereas
    // damage to the tail still lets the records apply. In "record count just past" the count of
    // totalSize / 8 would need nearly totalSize bytes, but only totalSize - 84 are left after the
    // header. "fewer records" still includes id 1, the one checked below.
    const Case cases[] = {
        {"bad magic", [](std::vector<uint8_t>& b) { b[3] = 'X'; }, 0, false},
        {"format tag", [](std::vector<uint8_t>& b) { putWord(b, 13, 140); }, 0, false},
        {"EQ kind", [](std::vector<uint8_t>& b) { putWord(b, 5, 0x10004); }, 0, false},
        {"totalSize below 84", [](std::vector<uint8_t>& b) { putWord(b, 9, 83); }, 0, false},
        {"totalSize past the data", [](std::vector<uint8_t>& b) { putWord(b, 9, wordAt(b, 9) + 1); }, 0,
         false},
        {"negative totalSize", [](std::vector<uint8_t>& b) { putWord(b, 9, 0x80000000u); }, 0, false},
        {"record count past the data", [](std::vector<uint8_t>& b) { putWord(b, 21, 0x20000000u); }, 0,
         false},
        {"record count just past", [](std::vector<uint8_t>& b) { putWord(b, 21, wordAt(b, 9) / 8); }, 0,
         false},
        {"bytes after totalSize", [](std::vector<uint8_t>& b) { b.insert(b.end(), 100, 0xff); }, 1, true},
        {"huge model name length", [=](std::vector<uint8_t>& b) { putWord(b, tail, 0xfffffff0u); }, 1, true},
        {"name length one past",
         [=](std::vector<uint8_t>& b) { putWord(b, tail, wordAt(b, 9) - 84 - 480 - 4 + 1); }, 1, true},
        {"tail cut by totalSize", [](std::vector<uint8_t>& b) { putWord(b, 9, 84 + 480 + 2); }, 1, true},
        {"no tail", [](std::vector<uint8_t>& b) { putWord(b, 9, 84 + 480); }, 1, true},
        {"fewer records", [](std::vector<uint8_t>& b) { putWord(b, 21, 10); }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = makeEffect();
        // Differs from the 0.11 that the stream holds for this parameter, so its value afterwards
        // tells whether the records were applied.
        target->setParameter(toIndex(ParamId::InWidth), 0.5f);
        const std::vector<uint8_t> before = chunkOf(*target);
        std::vector<uint8_t> bytes = valid;
        c.damage(bytes);
        EXPECT_EQ(setChunk(*target, bytes), c.answer);
        if (!c.recordsApply) {
            EXPECT_EQ(chunkOf(*target), before);
            continue;
        }
        EXPECT_FLOAT_EQ(target->getParameter(toIndex(ParamId::InWidth)), 0.11f);
    }

    // A cut tail leaves the fields that were not read completely as they were.
    auto target = makeEffect();
    std::vector<uint8_t> cut = valid;
    // This leaves the name's length word and 10 of its 22 characters inside totalSize. The name
    // must not be taken in part, so the default model stays named and loaded.
    putWord(cut, 9, 84 + 480 + 4 + 10); // the model name is 22 bytes long
    EXPECT_EQ(setChunk(*target, cut), 1);
    EXPECT_EQ(target->getSettingsStore().getString(toIndex(ParamId::ModFileName)),
              std::string(kDefaultModelPath));
    EXPECT_EQ(target->loadedModelStore().minLength(), 22050);
}

TEST_F(PresetStreamTest, ProgramNamesAreCutAndTerminated) {
    struct Case {
        const char* name;
        std::string stored;
        const char* shown;
    };
    // 100 characters are shown as 23, which with the terminator fill 24 bytes. The explicit length
    // of 10 keeps the zero and "Other" in the stored string. The effect is shared by the cases, so
    // the empty name also has to replace the "Hall" of the case before it.
    const Case cases[] = {
        {"long", std::string(100, 'n'), "nnnnnnnnnnnnnnnnnnnnnnn"},
        {"embedded zero", std::string("Hall\0Other", 10), "Hall"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setChunk(*effect, fullRecords().tail(kDefaultModelPath, "", false, 0, c.stored, 0).bytes()),
                  1);
        char name[64];
        // With this filler a missing terminator would make the comparison fail instead of passing
        // on a zero that was already there.
        std::memset(name, 'x', sizeof name);
        effect->getProgramName(name);
        EXPECT_STREQ(name, c.shown);
    }
}

TEST_F(PresetStreamTest, RecordsOnlyReachTheHostParameters) {
    StreamBuilder b;
    // The first four ids are not ones a record may set. They must be passed over without stopping
    // the two valid records after them, which are placed by their id and not by their position.
    b.record(toIndex(ParamId::LatencyMode), 2.0f)
        .record(toIndex(ParamId::InputMute), 1.0f)
        .record(toIndex(ParamId::VUinL), 1.0f)
        .record(-1, 1.0f)
        .record(toIndex(ParamId::Size), 0.75f)
        .record(toIndex(ParamId::DryWet), 0.5f);
    b.tail("Models/Hall Small.hdir", "", false, 0, "R", 0);
    SettingsStore& store = effect->getSettingsStore();
    const double latency = store.getValue(toIndex(ParamId::LatencyMode));
    // Loaded as a program chunk, because then the InputMute switch in the tail is not taken
    // either, and the 0.0 below speaks for the record alone.
    EXPECT_EQ(setChunk(*effect, b.bytes(), true), 1);
    EXPECT_EQ(store.getValue(toIndex(ParamId::LatencyMode)), latency);
    EXPECT_EQ(store.getValue(toIndex(ParamId::InputMute)), 0.0);
    EXPECT_EQ(param(toIndex(ParamId::VUinL)), 0.0f);
    EXPECT_EQ(param(toIndex(ParamId::Size)), 0.75f);
    EXPECT_EQ(param(toIndex(ParamId::DryWet)), 0.5f);
}

TEST_F(PresetStreamTest, ModelNamesThatLeaveTheContentFolderLoadNothing) {
    const std::string outside = content.file("outside.hdir");
    // A complete model, so that a path leading to it is turned down for where it points and not
    // because the file cannot be read.
    writeTestModel(outside, 2, 4410, 3);
    struct Case {
        const char* name;
        std::string model;
    };
    // The length of 24 in "embedded zero" covers the 22 characters of an existing model's name,
    // the zero and an x. Code that stopped at the zero would find a valid name and load it.
    const Case cases[] = {
        {"empty", ""},
        {"parent", "../outside.hdir"},
        {"inner parent", "Models/../../outside.hdir"},
        {"embedded zero", std::string("Models/Hall Small.hdir\0x", 24)},
        {"missing", "Models/None.hdir"},
        {"leading separator", "/Models/Hall Small.hdir"},
        {"absolute", content.folder() + "Models/Hall Small.hdir"},
        {"drive", "C:Models/Hall Small.hdir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = makeEffect();
        // The default model is loaded to begin with, so the channel count of 0 below shows that a
        // refused name also drops the model loaded before.
        ASSERT_EQ(target->loadedModelStore().channelCount(), 2);
        CPMemBinaryInputStream in(nullptr, 0);
        const auto bytes = fullRecords().tail(c.model, "", false, 0, "M", 0).bytes();
        CPMemBinaryInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        // The store is called directly because its result tells whether a model was loaded,
        // whereas setChunk() answers whether the stream was accepted.
        EXPECT_FALSE(target->getSettingsStore().readChunk(stream, *target, true, false).modelLoaded);
        EXPECT_EQ(target->loadedModelStore().channelCount(), 0);
    }
}

TEST(PresetStreamFunctions, GlobalParametersAndRanges) {
    // Ids 0 and 3 are Input and DryWet, the two that RestoreGlobalsInPreset governs. The loop also
    // takes in -1 and ids beyond the host parameters, which must not count as global.
    for (int id = -1; id < 120; ++id)
        EXPECT_EQ(isGlobalParameter(id), id == 0 || id == 3) << id;
    PresetRecordRange range{0, 0};
    // An unknown kind has to be reported as false, since there is no range to give for it.
    EXPECT_FALSE(presetRecordRange(0x10006, range));
    ASSERT_TRUE(presetRecordRange(0x10003, range));
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.count(), 60);
    ASSERT_TRUE(presetRecordRange(0x10004, range));
    EXPECT_EQ(range.first, 45);
    EXPECT_EQ(range.count(), 15);
    ASSERT_TRUE(presetRecordRange(0x10005, range));
    EXPECT_EQ(range.first, 9);
    EXPECT_EQ(range.count(), 13);
}

TEST(PresetStreamFunctions, WriterCompletesTotalSizeAndFailsOnAClosedFile) {
    CPMemBinaryOutputStream body;
    // One word of body makes totalSize 84 + 4 = 88, and the file 5 bytes longer at 93. The writer
    // enters that total in the caller's header, which is why it can be checked there.
    body.write(7);
    PresetHeader header;
    header.kind = 0x10005;
    header.formatTag = 141;
    CPMemBinaryOutputStream out;
    ASSERT_TRUE(writePresetStream(out, body, header));
    EXPECT_EQ(header.totalSize, 88u);
    EXPECT_EQ(out.memFile()->size(), 93);
    // The folder does not exist, so the file is never opened, and the writer has to report the
    // failed write through its result.
    CPFileBinaryOutputStream file("/nonexistent-folder/x.rt");
    EXPECT_FALSE(writePresetStream(file, body, header));

    CPMemBinaryInputStream in(out.memFile()->data(), out.memFile()->size());
    PresetHeader read;
    ASSERT_TRUE(readPresetHeader(in, read));
    EXPECT_EQ(read.kind, 0x10005u);
    EXPECT_EQ(read.totalSize, 88u);
}

} // namespace
