// A scripted host for effects driven directly, a content folder with its own models, and the
// helpers that run the effect until its engine has settled.
#pragma once

#include "ReverbEffect.h"
#include "StateTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class ReverbEffectTestAccess {
public:
    static ReverbEngine& engine(ReverbEffect& e) { return e.engine; }
    static bool rebuildPending(ReverbEffect& e) { return e.irRebuildPending; }
    static int idleCount(ReverbEffect& e) { return e.idleCount; }
};

struct TestHost {
    std::vector<int> endEdits;
};
inline TestHost gTestHost;

inline vst::VstIntPtr testHostCallback(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32 index,
                                       vst::VstIntPtr, void*, float) {
    switch (opcode) {
    case vst::audioMasterVersion:
        return vst::kVstVersion;
    case vst::audioMasterGetCurrentProcessLevel:
        return vst::kVstProcessLevelUser;
    case vst::audioMasterEndEdit:
        gTestHost.endEdits.push_back(index);
        return 1;
    default:
        return 0;
    }
}

// A plain stereo (or n-channel) model of decaying noise with its analysis records.
inline void writeTestModel(const std::string& path, int channels = 2, int length = 22050, uint32_t seed = 1,
                           uint32_t sampleRate = 44100) {
    ModelBytes model;
    model.header(sampleRate, 1);
    for (int c = 0; c < channels; ++c) {
        std::vector<float> x = noiseBurst(length, seed + static_cast<uint32_t>(c));
        for (int i = 0; i < length; ++i)
            x[static_cast<size_t>(i)] *= std::exp(-6.0f * static_cast<float>(i) / static_cast<float>(length));
        x[0] = 0.0f;
        x[10] = 0.9f;
        model.channelInfo(c, 10, 10, 40, 1.0f).samples(c, x);
    }
    model.save(path);
}

inline std::unique_ptr<ReverbEffect> makeEffect() {
    return std::make_unique<ReverbEffect>(testHostCallback);
}

// Prepares for audio at 44100 Hz with blocks of 512 and runs idle calls and silent blocks until
// the engine is idle (at most a few seconds of blocks).
inline void settle(ReverbEffect& effect) {
    effect.setSampleRate(44100.0f);
    effect.setBlockSize(512);
    effect.resume();
    std::vector<float> zeros(512, 0.0f), outL(512), outR(512);
    float* in[2] = {zeros.data(), zeros.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (int k = 0; k < 400; ++k) {
        effect.processReplacing(in, out, 512);
        effect.fxIdle();
        if (!ReverbEffectTestAccess::engine(effect).isBusy() &&
            !ReverbEffectTestAccess::rebuildPending(effect))
            break;
    }
}

// The left and right output of a click at the start of `frames` samples, in blocks of 512.
inline std::vector<float> renderClick(ReverbEffect& effect, int frames) {
    std::vector<float> inL(512), inR(512), outL(512), outR(512), result;
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (int pos = 0; pos < frames; pos += 512) {
        std::fill(inL.begin(), inL.end(), 0.0f);
        std::fill(inR.begin(), inR.end(), 0.0f);
        if (pos == 0)
            inL[0] = inR[0] = 1.0f;
        effect.processReplacing(in, out, 512);
        result.insert(result.end(), outL.begin(), outL.end());
        result.insert(result.end(), outR.begin(), outR.end());
    }
    return result;
}

inline std::vector<uint8_t> chunkOf(ReverbEffect& effect) {
    void* data = nullptr;
    const vst::VstInt32 size = effect.getChunk(&data, false);
    if (size <= 0 || data == nullptr)
        return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}
