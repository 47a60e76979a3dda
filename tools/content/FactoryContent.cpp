/*
 * Fills the content folder in a fixed order: the folders first, then one model file per room, the
 * presets, and last the optional library link. Each model is synthesised with a seed hashed from
 * the room's path, analysed channel by channel, then handed to the model writer with a header and
 * a random table. The first failure ends the run with a message in error, and what was written
 * before it stays on disk.
 */
#include "FactoryContent.h"

#include "FactoryPresets.h"
#include "ImpulseAnalysis.h"
#include "ModelFile.h"
#include "ProductRegistry.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr int kSampleRate = 44100;

// Figures: rt60, low rt60, high rt60, direct ms, first reflection ms, reflections, span ms,
// reflection level, tail start ms, tail build ms, tail level, brightness Hz, length s.
const std::vector<FactoryRoom> kRooms = {
    {"Models/Booth.hdir", {0.22, 0.26, 0.12, 1.0, 2.2, 10, 9.0, 0.45, 2.5, 3.0, 0.10, 9000, 0.45}, 30},
    {"Models/Studio Small.hdir",
     {0.45, 0.55, 0.25, 1.5, 3.0, 14, 16.0, 0.40, 4.0, 6.0, 0.09, 8000, 0.75},
     35},
    {"Models/Drum Room.hdir", {0.70, 0.85, 0.40, 2.0, 3.5, 16, 22.0, 0.50, 5.0, 8.0, 0.10, 10000, 1.0}, 40},
    {"Models/Tiled Room.hdir", {0.95, 0.90, 0.80, 2.0, 3.0, 20, 20.0, 0.55, 4.0, 6.0, 0.11, 14000, 1.25}, 35},
    {"Models/Club Stage.hdir", {1.20, 1.50, 0.60, 3.0, 5.0, 18, 35.0, 0.40, 8.0, 14.0, 0.09, 7000, 1.5}, 50},
    {"Models/Studio Large.hdir",
     {1.40, 1.60, 0.75, 3.0, 6.0, 18, 40.0, 0.38, 10.0, 16.0, 0.08, 9000, 1.7},
     49},
    {"Models/Scoring Stage.hdir",
     {2.00, 2.30, 1.10, 4.0, 8.0, 22, 60.0, 0.35, 14.0, 22.0, 0.08, 9000, 2.4},
     60},
    {"Models/Halls/Concert Hall.hdir",
     {2.60, 3.20, 1.40, 5.0, 11.0, 24, 80.0, 0.33, 20.0, 30.0, 0.07, 8000, 3.0},
     80},
    {"Models/Churches/Church.hdir",
     {4.50, 5.20, 2.20, 6.0, 15.0, 26, 110.0, 0.30, 28.0, 45.0, 0.07, 6000, 5.0},
     110},
};

// FNV-1a of the path: each room's seed and file table follow from its name alone.
uint32_t nameHash(const char* text) {
    // Bytes go in as unsigned char, so a path with non-ASCII bytes hashes alike where char is
    // signed. Renaming a room changes its hash, and with it the samples and the table in its
    // model.
    uint32_t h = 2166136261u;
    for (; *text; ++text)
        h = (h ^ static_cast<unsigned char>(*text)) * 16777619u;
    return h;
}

} // namespace

const std::vector<FactoryRoom>& factoryRooms() {
    return kRooms;
}

bool writeFactoryModel(const std::string& path, const FactoryRoom& room, std::string& error) {
    const uint32_t seed = nameHash(room.path);
    const std::vector<std::vector<float>> channels = synthesiseRoom(room.figures, kSampleRate, seed);
    const int length = static_cast<int>(channels[0].size());

    ModelChannelInfo records[kModelMaxChannels] = {};
    const float* samples[kModelMaxChannels] = {};
    int32_t lengths[kModelMaxChannels] = {};
    for (int c = 0; c < kRoomChannels; ++c) {
        // The effect removes the direct sound by default, so the analysis must find its end.
        AnalysisResult result{};
        // 44100 / 1000 is an integer division and gives 44 samples, about one millisecond. Only
        // the success of this analysis counts; the stored record comes from analyseModelChannel
        // below.
        const AnalysisParams params{kSampleRate / 1000, -30.0f, true};
        if (!analyseImpulseResponse(channels[c].data(), length, params, result)) {
            error = std::string(room.path) + ": channel " + std::to_string(c) + " cannot be analysed";
            return false;
        }
        analyseModelChannel(channels[c].data(), length, kSampleRate, true, records[c]);
        records[c].chunkId = static_cast<uint32_t>(ModelChunkId::ChannelInfo);
        records[c].chunkSize = kModelChannelInfoChunkSize;
        records[c].channel = c;
        // These pointers refer into channels, which must therefore stay alive and unresized until
        // writeModelFile returns.
        samples[c] = channels[c].data();
        lengths[c] = length;
    }

    ModelHeader header{};
    header.chunkId = static_cast<uint32_t>(ModelChunkId::Header);
    header.chunkSize = kModelHeaderChunkSize;
    header.formatTag = kModelFormatTag;
    header.version = kModelVersion;
    header.sampleRate = kSampleRate;
    header.channelCount = kRoomChannels;
    header.minLength = static_cast<uint32_t>(length);
    header.directSwitch = 1;
    header.removeSilence = 1;
    header.importGain = 0.5f; // 0 dB
    // Maps 30 to 120 ms onto 0 to 1: Booth's 30 ms gives 0, and Church's 110 ms gives 80 / 90,
    // about 0.89.
    header.crossover = static_cast<float>((room.crossoverMs - 30.0) / 90.0);

    // A table of its own for each model, with the scramble flag set.
    uint32_t table[kModelFileTableWords];
    // The synthesis seeds are seed * 4 + path and stay below 2^34, while this constant sets bit
    // 34, so the table never shares a seed with a channel's noise.
    ContentRandom random(seed ^ 0x5DEECE66DULL);
    for (uint32_t& word : table)
        word = random.next();
    table[kModelScrambleWord] |= kModelScrambleFlag;

    ModelFileContent content;
    content.fileTable = table;
    content.header = &header;
    content.channelInfo = records;
    content.samples = samples;
    content.lengths = lengths;
    content.channelCount = kRoomChannels;
    if (!writeModelFile(path, content)) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool writeFactoryContent(const std::string& contentFolder, const std::string& sndfileLibrary,
                         std::string& error) {
    namespace fs = std::filesystem;
    const fs::path root(contentFolder);
    std::error_code ec;
    for (const char* folder :
         {kFactoryModelFolder, kUserModelFolder, kPresetFolder, kEQPresetFolder, kTailPresetFolder, "bin/"}) {
        // A folder that exists already is not an error, so the tool can run again over its own
        // output.
        fs::create_directories(root / folder, ec);
        if (ec) {
            error = (root / folder).string() + ": " + ec.message();
            return false;
        }
    }
    for (const FactoryRoom& room : kRooms) {
        const fs::path file = root / room.path;
        fs::create_directories(file.parent_path(), ec);
        if (ec || !writeFactoryModel(file.string(), room, error)) {
            // A failed create_directories skips writeFactoryModel and leaves error empty, so the
            // message is made from ec here. This relies on the caller passing error in empty.
            if (error.empty())
                error = file.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    if (!writeFactoryPresets(contentFolder, error))
        return false;
    if (!sndfileLibrary.empty()) {
        const fs::path link = root / kSndfileContentPath;
        if (fs::is_symlink(link, ec) && fs::read_symlink(link, ec) == fs::path(sndfileLibrary))
            return true;
        // create_symlink fails when the name is taken, so an old link goes first. An error from
        // remove is overwritten by the next call, which then fails itself if something is still
        // there.
        fs::remove(link, ec);
        fs::create_symlink(sndfileLibrary, link, ec);
        if (ec) {
            error = link.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}
