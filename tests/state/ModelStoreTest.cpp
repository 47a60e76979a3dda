/*
 * Exercises loading, saving, analysing and describing impulse models through files in temporary
 * folders. Valid files come either from writeModel, which goes through the shared writer, or from
 * the byte builder, which can also produce byte orders, scrambling and faults; a ModelStore then
 * loads them and its state is compared with the source data or with a second store. The
 * damaged-file tests state for each fault both whether the load succeeds and what remains in the
 * store, as a failed load can still leave channels behind. The analysis tests plant records that a
 * fresh analysis would not produce, which shows whether the store kept a record or replaced it.
 */
#include "ImpulseAnalysis.h"
#include "ModelFile.h"
#include "ModelStore.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// The key derivation is part of every shipped factory model: these values must never change.
TEST(ModelScrambleKey, KnownAnswers) {
    uint32_t table[kModelFileTableWords];
    for (int k = 0; k < kModelFileTableWords; ++k)
        table[k] = 0x01010101u * static_cast<uint32_t>(k) ^ 0xA5A5A5A5u;
    struct Case {
        uint32_t position;
        uint32_t key;
    };
    // The first two positions are 69, where the first chunk of a file starts, and 73, the word
    // after it. The key depends on the position as well as on the table.
    const Case cases[] = {
        {69, 0xBFECAF7Fu},   {73, 0xFE8703ABu},     {1000, 0xFE24AF61u},
        {4096, 0xF2451E86u}, {123457, 0xDBF8DBA2u}, {0x7FFFFFFCu, 0x488269A6u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelScrambleKey(c.position, table), c.key) << "position " << c.position;
}

// The source data of a model file; the index in channels is the channel number written to the
// file.
struct Model {
    std::vector<std::vector<float>> channels;
    uint32_t sampleRate = 44100;
};

// Writes the channels through the shared writer with valid records, as the content tool does.
std::string writeModel(const TempDir& dir, const std::string& name, const Model& model, bool scrambled) {
    uint32_t table[kModelFileTableWords];
    for (int k = 0; k < kModelFileTableWords; ++k)
        table[k] = 0x9E3779B9u * static_cast<uint32_t>(k + 3);
    // The flag is set or cleared explicitly because the fill pattern gives that word an arbitrary
    // value.
    if (scrambled)
        table[kModelScrambleWord] |= kModelScrambleFlag;
    else
        table[kModelScrambleWord] &= ~kModelScrambleFlag;
    ModelHeader header{};
    header.chunkId = 0x10006;
    header.chunkSize = 284;
    header.formatTag = 141;
    header.version = 0x10001;
    header.sampleRate = model.sampleRate;
    header.channelCount = static_cast<uint32_t>(model.channels.size());
    header.directSwitch = 1;
    header.importGain = 0.5f;
    header.crossover = 0.2f;
    // A marker in a reserved word, looked for again after a save and a load.
    header.reserved[59] = 0xfeedfaceu;
    ModelChannelInfo info[kModelMaxChannels] = {};
    const float* samples[kModelMaxChannels] = {};
    int32_t lengths[kModelMaxChannels] = {};
    for (size_t c = 0; c < model.channels.size(); ++c) {
        info[c].chunkId = 0x10007;
        info[c].chunkSize = 104;
        info[c].channel = static_cast<int32_t>(c);
        // The three positions lie well inside the shortest channel used here, 3000 samples, so a
        // load accepts the record and does not analyse the channel anew.
        info[c].onset = 1;
        info[c].peakIndex = 2;
        info[c].directEnd = info[c].directEndCopy1 = info[c].directEndCopy2 = 3;
        info[c].peak = 0.9f;
        info[c].tailPeak = 0.3f;
        // Each channel has its own gain, 1.5, 2.5, 3.5 and so on, so swapped records and a wrong
        // minimum show up.
        info[c].gain = 1.5f + static_cast<float>(c);
        info[c].reserved[14] = 7;
        samples[c] = model.channels[c].data();
        lengths[c] = static_cast<int32_t>(model.channels[c].size());
    }
    // The content only points at the local arrays and at the model's samples, so all of them must
    // outlive the write below.
    ModelFileContent content;
    content.fileTable = table;
    content.header = &header;
    content.channelInfo = info;
    content.samples = samples;
    content.lengths = lengths;
    content.channelCount = static_cast<int>(model.channels.size());
    const std::string path = dir.file(name);
    EXPECT_TRUE(writeModelFile(path, content));
    return path;
}

// Channel c has 3000 + 517 * c samples and its own seed, so the lengths of four channels are 3000,
// 3517, 4034 and 4551, and channel 0 sets the minimum.
Model unequalChannels(int count) {
    Model m;
    for (int c = 0; c < count; ++c)
        m.channels.push_back(noiseBurst(3000 + 517 * c, 11 + c));
    return m;
}

// Samples are compared as bytes, so even a changed sign of zero counts as a difference. A failed
// ASSERT leaves only this helper; the calling test goes on.
void expectSameSamples(const ModelStore& store, const Model& model) {
    ASSERT_EQ(store.channelCount(), static_cast<int>(model.channels.size()));
    for (size_t c = 0; c < model.channels.size(); ++c) {
        ASSERT_EQ(store.length(static_cast<int>(c)), static_cast<int>(model.channels[c].size()));
        EXPECT_EQ(0, std::memcmp(store.samples()[c], model.channels[c].data(), 4 * model.channels[c].size()))
            << "channel " << c;
    }
}

// Compares headers, records and samples as raw words, which covers the reserved words too and
// needs no tolerance. Only the channels counted by channelCount are visited, so samples behind a
// gap are not compared.
void expectSameModel(const ModelStore& a, const ModelStore& b) {
    ASSERT_EQ(a.channelCount(), b.channelCount());
    uint32_t wa[kModelHeaderWords], wb[kModelHeaderWords];
    recordToWords(a.header(), wa);
    recordToWords(b.header(), wb);
    // Words 0 and 1 are the chunk id and size, which frame the record and are not part of the
    // model's content.
    for (int k = 2; k < kModelHeaderWords; ++k)
        EXPECT_EQ(wa[k], wb[k]) << "header word " << k;
    for (int c = 0; c < a.channelCount(); ++c) {
        ASSERT_EQ(a.length(c), b.length(c));
        EXPECT_EQ(0, std::memcmp(a.samples()[c], b.samples()[c], 4 * static_cast<size_t>(a.length(c))));
        uint32_t ra[kModelChannelInfoWords], rb[kModelChannelInfoWords];
        recordToWords(a.channelInfo(c), ra);
        recordToWords(b.channelInfo(c), rb);
        for (int k = 2; k < kModelChannelInfoWords; ++k)
            EXPECT_EQ(ra[k], rb[k]) << "channel " << c << " record word " << k;
    }
}

// The parameter is the number of channels.
class ModelRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(ModelRoundTrip, SaveAndLoadAreBitExact) {
    TempDir dir;
    const Model model = unequalChannels(GetParam());
    ModelStore first;
    ASSERT_TRUE(first.load(writeModel(dir, "in.irm", model, false).c_str()));
    expectSameSamples(first, model);
    EXPECT_FALSE(first.needsAnalysis());

    // The import gain is handed to save as the bit pattern of a float, so it is compared as bits
    // after loading.
    const uint32_t gainBits = floatBits(0.625f);
    ASSERT_TRUE(first.save(dir.file("out.irm").c_str(), 1, gainBits, 0.33f));
    EXPECT_EQ(first.fileTable()[kModelScrambleWord] & kModelScrambleFlag, 0u);
    ModelStore second;
    ASSERT_TRUE(second.load(dir.file("out.irm").c_str()));
    // save also updates the header of the store it is called on; otherwise the new switch, gain
    // and crossover in the file would differ from first here.
    expectSameModel(first, second);
    expectSameSamples(second, model);
    EXPECT_EQ(second.fileTable()[kModelScrambleWord] & kModelScrambleFlag, 0u);
    EXPECT_EQ(second.header().channelCount, static_cast<uint32_t>(GetParam()));
    EXPECT_EQ(second.header().minLength, 3000u);
    EXPECT_EQ(second.header().removeSilence, 1u);
    EXPECT_EQ(floatBits(second.header().importGain), gainBits);
    EXPECT_EQ(second.header().crossover, 0.33f);
    EXPECT_EQ(second.header().reserved[59], 0xfeedfaceu); // reserved words kept
    EXPECT_EQ(second.minLength(), 3000);
    // No temporary file is left beside the saved one.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.is_regular_file() ? 1 : 0;
    // The two files are in.irm and out.irm.
    EXPECT_EQ(files, 2);
}

INSTANTIATE_TEST_SUITE_P(Channels, ModelRoundTrip, ::testing::Values(2, 4, 6));

TEST(ModelStoreVariants, BigEndianAndScrambledReadAsThePlainFile) {
    TempDir dir;
    const std::vector<float> left = noiseBurst(2500, 1), right = noiseBurst(2400, 2);
    // Builds the same content in each form, so that any difference between the loaded stores comes
    // from the encoding alone.
    auto build = [&](bool bigEndian, bool scrambled) {
        ModelBytes b(bigEndian, scrambled);
        b.header(48000, 0).words({0x12345, 12, 99}); // an unknown chunk is skipped
        // The record of channel 1 comes before that of channel 0: records belong to a channel by
        // the number they carry, not by their order in the file.
        b.channelInfo(1, 10, 20, 30, 2.0f).channelInfo(0, 11, 21, 31, 3.0f);
        b.samples(0, left).samples(1, right);
        return b;
    };
    struct Variant {
        const char* name;
        bool bigEndian, scrambled;
    };
    const Variant variants[] = {{"plain", false, false},
                                {"big-endian", true, false},
                                {"scrambled", false, true},
                                {"big-endian scrambled", true, true}};
    ModelStore plain;
    build(false, false).save(dir.file("plain.hdir"));
    ASSERT_TRUE(plain.load(dir.file("plain.hdir").c_str()));
    EXPECT_EQ(plain.sampleRate(), 48000);
    EXPECT_EQ(plain.channelInfo(1).onset, 10);
    EXPECT_EQ(plain.channelInfo(0).gain, 3.0f);
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const ModelBytes bytes = build(v.bigEndian, v.scrambled);
        // Makes sure that the builder's scrambling changes the bytes at all, as the comparison of
        // the stores would also pass on a second plain file.
        if (v.scrambled) {
            EXPECT_NE(bytes.bytes(), build(v.bigEndian, false).bytes());
        }
        bytes.save(dir.file("variant.hdir"));
        ModelStore store;
        ASSERT_TRUE(store.load(dir.file("variant.hdir").c_str()));
        expectSameModel(plain, store);
        // The loaded table still tells how the file was stored, although the samples and records
        // are held in plain form.
        EXPECT_EQ(modelTableIsScrambled(store.fileTable()), v.scrambled);
    }
}

TEST(ModelStoreVariants, ScrambledFileFromTheSharedWriterLoads) {
    TempDir dir;
    const Model model = unequalChannels(4);
    ModelStore plain, scrambled;
    ASSERT_TRUE(plain.load(writeModel(dir, "plain.hdir", model, false).c_str()));
    ASSERT_TRUE(scrambled.load(writeModel(dir, "scrambled.hdir", model, true).c_str()));
    EXPECT_TRUE(modelTableIsScrambled(scrambled.fileTable()));
    expectSameModel(plain, scrambled);
    // A user save of a factory model is written plain.
    ASSERT_TRUE(scrambled.save(dir.file("copy.irm").c_str(), 0, 0, 0.0f));
    ModelStore copy;
    ASSERT_TRUE(copy.load(dir.file("copy.irm").c_str()));
    EXPECT_FALSE(modelTableIsScrambled(copy.fileTable()));
    expectSameSamples(copy, model);
}

// Damaged files: each either fails or loads with the stated channel count, never crashes and
// never allocates what the file does not hold.
struct DamagedCase {
    const char* name;
    ModelBytes bytes;
    // The expected result of load. A file that fails may still leave channels behind, so the two
    // fields below are checked in either case.
    bool loads;
    // The expected channelCount, which counts the leading run of filled slots and not every slot
    // with samples.
    int channels;
    int minLength;
};

std::vector<DamagedCase> damagedCases() {
    const std::vector<float> x = noiseBurst(600, 3);
    std::vector<float> withNaN = x, withInfinity = x;
    withNaN[17] = std::nanf("");
    // The bad value is the last of the 600 samples, so a check that stops short of the end would
    // miss it.
    withInfinity[599] = -INFINITY;
    std::vector<DamagedCase> cases;
    // Unless given, the kept channels are the 600 samples of x.
    auto add = [&](const char* name, ModelBytes b, bool loads, int channels, int minLength = -1) {
        cases.push_back({name, std::move(b), loads, channels,
                         minLength >= 0 ? minLength
                         : channels > 0 ? 600
                                        : 0});
    };
    add("only magic and table", ModelBytes(), true, 0);
    // Chunk sizes include the 8 bytes of id and size: four words make 16. A size of 8 is therefore
    // an empty chunk, and a smaller one cannot be valid.
    add("unknown chunk skipped", std::move(ModelBytes().header().words({0x999, 16, 1, 2}).samples(0, x)),
        true, 1);
    add("unknown chunk of size 8", std::move(ModelBytes().words({0x999, 8}).samples(0, x)), true, 1);
    add("unknown chunk past the end", std::move(ModelBytes().header().words({0x999, 4000, 1})), false, 0);
    add("chunk size below 8", std::move(ModelBytes().words({0x999, 4})), false, 0);
    // The chunk is consistent in itself, 2 + 68 words being 280 bytes, so only the comparison with
    // the required 284 can reject it.
    add("header of wrong size",
        std::move(ModelBytes().words({0x10006, 280}).words(std::vector<uint32_t>(68, 0))), false, 0);
    // The accepted rates run from 1000 to 1000000 with both ends included, as the cases on either
    // side of each limit show.
    add("header rate 0", std::move(ModelBytes().header(0)), false, 0);
    add("header rate 999", std::move(ModelBytes().header(999)), false, 0);
    add("header rate 1000", std::move(ModelBytes().header(1000)), true, 0);
    add("header rate 1 MHz", std::move(ModelBytes().header(1000000)), true, 0);
    add("header rate above 1 MHz", std::move(ModelBytes().header(1000001)), false, 0);
    add("channel info of size 100", std::move(ModelBytes().header().channelInfo(0, 1, 2, 3, 1.0f, 100)),
        false, 0);
    add("channel info for channel 6", std::move(ModelBytes().header().channelInfo(6, 1, 2, 3, 1.0f)), false,
        0);
    add("samples for channel 6", std::move(ModelBytes().header().samples(6, x)), false, 0);
    add("samples for channel -1", std::move(ModelBytes().header().samples(-1, x)), false, 0);
    // Four times this count does not fit in 32 bits, so the comparison with the chunk size must
    // not be made with a product that wraps round.
    add("samples count 0x7FFFFFFF",
        std::move(ModelBytes().header().samplesHead(0, 0x7FFFFFFF, 48 + 4 * 600).floats(x)), false, 0);
    // The chunk size of 2448 bytes is a head of 48 and 600 samples; 599 samples would need 2444.
    add("samples count and size disagree",
        std::move(ModelBytes().header().samplesHead(0, 599, 48 + 4 * 600).floats(x)), false, 0);
    add("samples size not a whole word",
        std::move(ModelBytes().header().samplesHead(0, 600, 48 + 4 * 600 + 2).floats(x).rawBytes({0, 0})),
        false, 0);
    // Here count and size agree, 4 * 100000 being 400000, so only the length of the file shows
    // that the samples are not there.
    add("samples chunk larger than the file",
        std::move(ModelBytes().header().samplesHead(0, 100000, 48 + 400000).floats(x)), false, 0);
    // Ten words are 40 bytes, less than the 48 of a samples head, so subtracting the head from the
    // size would go below zero.
    add("samples size below its head",
        std::move(ModelBytes().header().words({0x10008, 40, 0, 0, 0, 0, 0, 0, 0, 0})), false, 0);
    // Three bytes cannot hold a chunk head, so the load fails, yet channel 0 was complete by then
    // and stays.
    add("stray trailing bytes", std::move(ModelBytes().header().samples(0, x).rawBytes({1, 2, 3})), false, 1);
    // The five bytes are a whole chunk id, 0x10006 in little-endian order, and the first byte of a
    // size.
    add("truncated chunk head", std::move(ModelBytes().header().rawBytes({6, 0, 1, 0, 28})), false, 0);
    // Slot 1 is empty, so the leading run ends after channel 0, although the file itself is
    // accepted.
    add("channels 0 and 2 without 1", std::move(ModelBytes().header().samples(0, x).samples(2, x)), true, 1);
    add("later samples replace earlier ones",
        std::move(ModelBytes().header().samples(0, noiseBurst(9000, 4)).samples(0, x)), true, 1);
    // A channel without samples is still a channel: it is counted, and it pulls the minimum length
    // down to 0.
    add("samples with n = 0", std::move(ModelBytes().header().samples(0, {})), true, 1, 0);
    add("NaN sample in channel 1", std::move(ModelBytes().header().samples(0, x).samples(1, withNaN)), false,
        1);
    // Channel 1 is sound, but without channel 0 there is no leading run, so the count is 0.
    add("infinite sample in channel 0",
        std::move(ModelBytes().header().samples(0, withInfinity).samples(1, x)), false, 0);
    return cases;
}

TEST(ModelStoreDamaged, FailOrLoadAsStated) {
    TempDir dir;
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        c.bytes.save(dir.file("damaged.hdir"));
        ModelStore store;
        EXPECT_EQ(store.load(dir.file("damaged.hdir").c_str()), c.loads);
        EXPECT_EQ(store.channelCount(), c.channels);
        EXPECT_EQ(store.minLength(), c.minLength);
        // The rate has to be in range even after a rejected header, so a bad value such as 0 must
        // not reach the store.
        EXPECT_GE(store.sampleRate(), 1000);
        EXPECT_LE(store.sampleRate(), 1000000);
        // Whatever is kept is playable: no NaN or infinity, in any slot.
        for (int slot = 0; slot < kModelMaxChannels; ++slot) {
            const float* p = store.samples()[slot];
            if (p != nullptr) {
                EXPECT_TRUE(std::all_of(p, p + store.length(slot), [](float v) { return std::isfinite(v); }))
                    << "slot " << slot;
            }
        }
    }
}

TEST(ModelStoreDamaged, WrongMagicAndMissingFileFail) {
    TempDir dir;
    ModelStore store;
    EXPECT_FALSE(store.load(dir.file("missing.hdir").c_str()));
    EXPECT_FALSE(store.load(dir.path().c_str())); // a folder
    std::vector<uint8_t> bytes = ModelBytes().bytes();
    // The unchanged bytes would load as an empty model, so the failure comes from this one letter.
    bytes[0] = 'X';
    writeAll(dir.file("magic.hdir"), bytes);
    EXPECT_FALSE(store.load(dir.file("magic.hdir").c_str()));
    // The magic is right, but the file ends after 7 bytes, long before the 69 that precede the
    // first chunk.
    writeAll(dir.file("short.hdir"), {'Q', 'K', 'M', 'F', 0, 1, 2});
    EXPECT_FALSE(store.load(dir.file("short.hdir").c_str()));
    EXPECT_EQ(store.channelCount(), 0);
}

TEST(ModelStoreDamaged, CutOffSamplesLeaveNoUndefinedChannel) {
    TempDir dir;
    const std::vector<float> x = noiseBurst(700, 5);
    std::vector<uint8_t> bytes = ModelBytes().header().samples(0, x).samples(1, x).bytes();
    // Ten bytes are two and a half samples, so the cut falls inside channel 1, whose head still
    // promises 700.
    bytes.resize(bytes.size() - 10);
    writeAll(dir.file("cut.hdir"), bytes);
    ModelStore store;
    EXPECT_FALSE(store.load(dir.file("cut.hdir").c_str()));
    // Channel 0 was complete and stays; the cut channel 1 is not kept half-read.
    EXPECT_EQ(store.channelCount(), 1);
    EXPECT_EQ(store.length(0), 700);
}

TEST(ModelStoreRecords, UnusableRecordsAreAnalysedAnew) {
    TempDir dir;
    std::vector<float> x(4000, 0.0f);
    x[100] = 1.0f;
    // The remainder, less 6, runs from -6 to 6, which gives a repeatable noise-like tail between
    // -1 and 1 before scaling. For k = 300 the remainder is 2 and the factor -4 / 6.
    for (int k = 300; k < 4000; ++k)
        x[k] = 0.2f * std::exp(-0.001f * k) * ((k * 7919) % 13 - 6) / 6.0f;
    struct Case {
        const char* name;
        int32_t onset, peakIndex, directEnd;
        float gain;
        bool kept;
    };
    // Each rejected case spoils one field of the valid record. The channel has 4000 samples, so an
    // onset of 4000 is the first position past its end.
    const Case cases[] = {
        {"valid record kept", 5, 6, 7, 2.5f, true},     {"onset past the end", 4000, 6, 7, 2.5f, false},
        {"negative peak index", 5, -1, 7, 2.5f, false}, {"direct end past the end", 5, 6, 5000, 2.5f, false},
        {"NaN gain", 5, 6, 7, std::nanf(""), false},    {"infinite gain", 5, 6, 7, INFINITY, false},
    };
    ModelChannelInfo fresh{};
    analyseModelChannel(x.data(), 4000, 44100, true, fresh);
    ASSERT_EQ(fresh.onset, 100 - 44); // the 1 ms window reaches the impulse 44 samples early
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBytes b;
        // The record precedes its samples in the file, so its positions can be held against the
        // length only once the samples have been read. The switch of 1 matches the true given to
        // the fresh analysis above.
        b.header(44100, 1).channelInfo(0, c.onset, c.peakIndex, c.directEnd, c.gain).samples(0, x);
        b.save(dir.file("records.hdir"));
        ModelStore store;
        ASSERT_TRUE(store.load(dir.file("records.hdir").c_str()));
        const ModelChannelInfo& r = store.channelInfo(0);
        if (c.kept) {
            EXPECT_EQ(r.onset, c.onset);
            EXPECT_EQ(r.gain, c.gain);
        } else {
            EXPECT_EQ(r.onset, fresh.onset);
            EXPECT_EQ(r.peakIndex, fresh.peakIndex);
            EXPECT_EQ(r.directEnd, fresh.directEnd);
            EXPECT_EQ(r.gain, fresh.gain);
        }
    }
    // A channel without any record is analysed too.
    ModelBytes missing;
    missing.header(44100, 1).samples(0, x);
    missing.save(dir.file("missing.hdir"));
    ModelStore store;
    ASSERT_TRUE(store.load(dir.file("missing.hdir").c_str()));
    EXPECT_EQ(store.channelInfo(0).directEnd, fresh.directEnd);
    EXPECT_EQ(store.channelInfo(0).gain, fresh.gain);
}

TEST(ModelStoreSave, EmptyStoreWritesHeaderOnly) {
    TempDir dir;
    ModelStore store;
    ASSERT_TRUE(store.save(dir.file("empty.irm").c_str(), 0, 0, 0.0f));
    const std::vector<uint8_t> bytes = readAll(dir.file("empty.irm"));
    // 69 bytes come before the first chunk and 284 are the header, so there are no record or
    // samples chunks.
    ASSERT_EQ(bytes.size(), size_t(69 + 284));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QKMF");
    EXPECT_EQ(bytes[4], 0);
    ModelStore back;
    ASSERT_TRUE(back.load(dir.file("empty.irm").c_str()));
    EXPECT_EQ(back.channelCount(), 0);
    EXPECT_EQ(back.header().channelCount, 0u);
    EXPECT_EQ(back.header().minLength, 0u);
    EXPECT_EQ(back.sampleRate(), 44100);
}

TEST(ModelStoreSave, FailedSaveKeepsTheOldFile) {
    {
        // An old model under the longest name a folder takes: the temporary name beside it is too
        // long to create, so the save fails before anything could replace the old file.
        TempDir dir;
        // 251 letters and the four of the extension make 255, the usual limit for one name on
        // Linux file systems.
        const std::string old = dir.file(std::string(251, 'm') + ".irm");
        const std::vector<uint8_t> oldBytes =
            ModelBytes().header(48000).samples(0, noiseBurst(500, 9)).bytes();
        writeAll(old, oldBytes);
        ASSERT_EQ(readAll(old), oldBytes);
        ModelStore store;
        // The store holds a real model here, so the failing save has channels to write and the old
        // file something to lose.
        ASSERT_TRUE(store.load(writeModel(dir, "other.irm", unequalChannels(2), false).c_str()));
        EXPECT_FALSE(store.save(old.c_str(), 0, 0, 0.0f));
        EXPECT_EQ(readAll(old), oldBytes);
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 2); // the old file and the model it was loaded from
    }
    TempDir dir;
    ModelStore store;
    EXPECT_FALSE(store.save(dir.file("no/such/folder/x.irm").c_str(), 0, 0, 0.0f));
    // A folder in the way cannot be replaced: the save fails and leaves no temporary file.
    std::filesystem::create_directory(dir.file("taken.irm"));
    EXPECT_FALSE(store.save(dir.file("taken.irm").c_str(), 0, 0, 0.0f));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // Only the folder taken.irm is left; a forgotten temporary file would make this 2.
    EXPECT_EQ(entries, 1);
}

TEST(ModelStoreChannels, CountAndDescription) {
    TempDir dir;
    const Model model = unequalChannels(4);
    ModelStore store;
    ASSERT_TRUE(store.load(writeModel(dir, "four.hdir", model, false).c_str()));
    ModelChannelSummary summary{};
    ModelChannelEntry entries[6] = {};

    // The arguments are the first channel and the count. The summary holds minima over the
    // described channels, while each entry carries the values of one channel.
    store.describeChannels(0, 4, summary, entries);
    EXPECT_EQ(summary.entryCount, 4);
    EXPECT_EQ(summary.minLength, 3000);
    EXPECT_EQ(summary.minPeakIndex, 2);
    EXPECT_EQ(summary.sampleRate, 44100);
    EXPECT_EQ(summary.minGain, 1.5f);
    EXPECT_EQ(entries[3].peakIndex, 2);
    EXPECT_EQ(entries[3].directEnd, 3);
    EXPECT_EQ(entries[3].peak, 0.9f);
    EXPECT_EQ(entries[3].tailPeak, 0.3f);
    EXPECT_EQ(entries[3].unused, 0);

    // A count of 3 describes the two direct paths, channels 0 and 3.
    store.describeChannels(0, 3, summary, entries);
    EXPECT_EQ(summary.entryCount, 2);
    EXPECT_EQ(summary.minLength, 3000);
    // The minimum comes from channel 0; channel 3 alone would give 4.5.
    EXPECT_EQ(summary.minGain, 1.5f);
    // Channels 2 and 3 have 4034 and 4551 samples and gains of 3.5 and 4.5, so both minima belong
    // to channel 2.
    store.describeChannels(2, 2, summary, entries);
    EXPECT_EQ(summary.entryCount, 2);
    EXPECT_EQ(summary.minLength, 3000 + 2 * 517);
    EXPECT_EQ(summary.minGain, 3.5f);

    // A count of 0 describes no channel but still reports the rate of the model.
    store.describeChannels(0, 0, summary, entries);
    EXPECT_EQ(summary.entryCount, 0);
    EXPECT_EQ(summary.sampleRate, 44100);

    store.clear();
    EXPECT_EQ(store.channelCount(), 0);
    EXPECT_EQ(store.minLength(), 0);
    EXPECT_TRUE(store.needsAnalysis());
    EXPECT_EQ(store.sampleRate(), 44100);
}

} // namespace

namespace {

// Every slot holding samples is analysed, not only the leading run that channelCount counts.
TEST(ModelStoreAnalysis, CoversSlotsAfterAGap) {
    TempDir dir;
    std::vector<float> x = noiseBurst(5000, 12, 0.05f), y = noiseBurst(7000, 13, 0.05f);
    // One loud sample in each quiet noise gives the analysis a clear direct sound, at a different
    // place in each channel.
    x[150] = 0.8f;
    y[400] = 0.9f;
    ModelBytes b;
    b.header(44100, 0)
        .channelInfo(0, 5, 6, 7, 2.5f)
        .channelInfo(2, 5, 6, 7, 2.5f)
        .samples(0, x)
        .samples(2, y);
    b.save(dir.file("gap.hdir"));
    ModelStore store;
    ASSERT_TRUE(store.load(dir.file("gap.hdir").c_str()));
    ASSERT_EQ(store.channelCount(), 1);
    ASSERT_NE(store.samples()[2], nullptr);
    ASSERT_EQ(store.channelInfo(2).onset, 5); // the file's record, kept until analysed

    EXPECT_TRUE(store.analyse(true));
    ModelChannelInfo fresh0{}, fresh2{};
    analyseModelChannel(x.data(), 5000, 44100, true, fresh0);
    analyseModelChannel(y.data(), 7000, 44100, true, fresh2);
    // If the fresh onset happened to be 5 as well, the comparisons below could not tell a new
    // record from the old one.
    ASSERT_NE(fresh2.onset, 5);
    EXPECT_EQ(store.channelInfo(0).onset, fresh0.onset);
    EXPECT_EQ(store.channelInfo(2).onset, fresh2.onset);
    EXPECT_EQ(store.channelInfo(2).peakIndex, fresh2.peakIndex);
    EXPECT_EQ(store.channelInfo(2).directEnd, fresh2.directEnd);
    EXPECT_EQ(store.channelInfo(2).gain, fresh2.gain);
    EXPECT_EQ(store.channelInfo(1).gain, 0.0f); // the empty slot between is left alone
}

// A loaded model keeps the records of its file until an analysis with another switch is asked for.
TEST(ModelStoreAnalysis, AnalysesOnlyWhenStaleOrSwitched) {
    TempDir dir;
    std::vector<float> x = noiseBurst(6000, 8, 0.05f);
    // The silent start moves the onset of a fresh analysis close to sample 200, at most 44 samples
    // ahead of it, so it cannot be mistaken for the 5 in the file's record.
    for (int k = 0; k < 200; ++k)
        x[k] = 0.0f;
    x[200] = 0.9f;
    ModelBytes b;
    // The second header argument is the direct switch the records were made with, 0 here, which is
    // why a request with false finds nothing to do.
    b.header(44100, 0).channelInfo(0, 5, 6, 7, 2.5f).samples(0, x);
    b.save(dir.file("m.hdir"));
    ModelStore store;
    ASSERT_TRUE(store.load(dir.file("m.hdir").c_str()));
    EXPECT_FALSE(store.needsAnalysis());

    store.analyseIfNeeded(false); // records are current and the switch is the last one: nothing
    EXPECT_EQ(store.channelInfo(0).onset, 5);
    EXPECT_EQ(store.channelInfo(0).gain, 2.5f);

    store.analyseIfNeeded(true); // the other switch: analysed
    ModelChannelInfo fresh{};
    analyseModelChannel(x.data(), 6000, 44100, true, fresh);
    EXPECT_EQ(store.channelInfo(0).onset, fresh.onset);
    EXPECT_EQ(store.channelInfo(0).directEnd, fresh.directEnd);
    EXPECT_EQ(store.channelInfo(0).gain, fresh.gain);
    EXPECT_EQ(store.header().directSwitch, 1u);

    store.analyseIfNeeded(true);
    EXPECT_EQ(store.channelInfo(0).gain, fresh.gain);
    // analyse works without asking whether it is needed. With the switch off there is no search
    // for the end of the direct sound, so directEnd falls back to the onset.
    EXPECT_TRUE(store.analyse(false));
    EXPECT_EQ(store.header().directSwitch, 0u);
    EXPECT_EQ(store.channelInfo(0).directEnd, store.channelInfo(0).onset);
}

} // namespace
