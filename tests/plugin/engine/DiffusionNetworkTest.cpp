// The diffusion chains and the feedback filters run in vector lanes against the same units and
// sections run one by one: outputs and buffers must be the same bit for bit, through setting
// changes, flushes and clears.
#include "DiffusionNetwork.h"
#include "DiffusionUnit.h"
#include "OnePoleLanes.h"
#include "OnePoleSection.h"
#include "ReverbTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kChains = kNumChains;
constexpr int kStages = kUnitsPerChain;

// Compares bits because == would take 0.0 and -0.0 as equal and a NaN as different from itself.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Two copies of the network's units on memory of their own, as the engine lays them out.
struct Units {
    DiffusionUnit units[kChains][kStages];
    std::vector<float> memory[kChains];
    Units() {
        for (int c = 0; c < kChains; ++c) {
            // The memory gets its full size before pointers into it are handed out, and must not
            // be resized afterwards.
            memory[c].assign(kDiffusionChainSamples, 0.0f);
            float* m = memory[c].data();
            // The units of a chain lie end to end, each starting where the one before it ends, so
            // their lengths together must fit in kDiffusionChainSamples.
            for (int u = 0; u < kStages; ++u) {
                units[c][u].init(m, kDiffusionUnitLengths[u]);
                m += kDiffusionUnitLengths[u];
            }
        }
    }
    // The scale multiplies each unit's prime, so 0 gives every unit a delay of 0; the density
    // multiplies the gain factors in the same way.
    void set(float scale, float density) {
        for (int c = 0; c < kChains; ++c)
            for (int u = 0; u < kStages; ++u) {
                units[c][u].setDelay(scale * static_cast<float>(kDiffusionPrimes[c][u]));
                units[c][u].setGain(density * kDiffusionGainFactors[u]);
            }
    }
};

TEST(DiffusionNetwork, MatchesTheUnitsRunOneByOne) {
    // The fixed seed makes a failure repeat with the same blocks and samples.
    std::mt19937 gen(21);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    Units alone, lanes;
    DiffusionNetwork network;
    alone.set(1.0f, 0.5f);
    lanes.set(1.0f, 0.5f);
    // bind must take over the delays and gains set just before, as no configure call comes ahead
    // of the first samples.
    network.bind(lanes.units);
    int mismatches = 0;
    for (int block = 0; block < 60 && mismatches == 0; ++block) {
        // Settings change between blocks: room sizes from tiny (delay 0) to beyond the buffers,
        // densities from 0 to above 1; now and then everything is cleared.
        const int event = static_cast<int>(gen() % 4);
        if (event == 0) {
            // One draw in five takes an extreme, either 0 or 50 with equal chance; the others
            // spread from 0 to 3.
            const float scale = unit(gen) < 0.2f ? (unit(gen) < 0.5f ? 0.0f : 50.0f) : unit(gen) * 3.0f;
            const float density = unit(gen) * 1.2f;
            alone.set(scale, density);
            lanes.set(scale, density);
            // The network has to be told after its units change; without this call it could go on
            // with the old settings.
            network.configure(lanes.units);
        } else if (event == 1 && block % 7 == 0) {
            for (int c = 0; c < kChains; ++c)
                for (int u = 0; u < kStages; ++u) {
                    alone.units[c][u].clear();
                    lanes.units[c][u].clear();
                }
            // Units and network are cleared together, so that state held in either one cannot
            // survive on the lanes side.
            network.clear();
        }
        // Loud, quiet (decays into the flush range) or silent input.
        const float level = event == 2 ? 0.0f : std::pow(10.0f, -unit(gen) * 12.0f);
        // Reporting stops once 5 mismatches are reached, though one sample can add several, one
        // per chain. The outer loop then ends after this block.
        for (int i = 0; i < 500 && mismatches < 5; ++i) {
            float in[kChains], mid[kChains], end[kChains];
            for (float& x : in)
                x = noise(gen) * level;
            network.process(in, mid, end);
            for (int c = 0; c < kChains; ++c) {
                float x = in[c];
                DiffusionUnit* units = alone.units[c];
                x = units[0].process(x);
                x = units[1].process(x);
                x = units[2].process(x);
                // The mid output is taken after the third of the six units, the end output after
                // the last.
                const float expectedMid = x;
                x = units[3].process(x);
                x = units[4].process(x);
                x = units[5].process(x);
                if (!sameBits(mid[c], expectedMid) || !sameBits(end[c], x)) {
                    ADD_FAILURE() << "block " << block << " sample " << i << " chain " << c << ": " << mid[c]
                                  << ", " << end[c] << " expected " << expectedMid << ", " << x;
                    ++mismatches;
                }
            }
        }
    }
    // The buffers are compared too, since a wrong value still waiting in a delay would not have
    // reached an output yet.
    for (int c = 0; c < kChains; ++c)
        EXPECT_EQ(std::memcmp(alone.memory[c].data(), lanes.memory[c].data(),
                              sizeof(float) * kDiffusionChainSamples),
                  0)
            << "chain " << c << " memory";
}

} // namespace

namespace {

TEST(OnePoleLanes, MatchesFourSectionsRunOneByOne) {
    std::mt19937 gen(22);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    OnePoleSection low[4], high[4];
    OnePoleLanes lowLanes, highLanes;
    int mismatches = 0;
    for (int block = 0; block < 40 && mismatches == 0; ++block) {
        for (int k = 0; k < 4; ++k) {
            // The argument stays between 0.0005 and 0.9905, clear of both 0 and 1.
            low[k].designLowpass(unit(gen) * 0.99f + 0.0005f);
            high[k].designHighpass(unit(gen) * 0.99f + 0.0005f);
        }
        // The lanes do not design filters themselves; they take the coefficients of the four
        // sections, so this must follow each new design.
        lowLanes.copyCoefficients(low);
        highLanes.copyCoefficients(high);
        // Every third block flushes below 1e-3, the others below 1e-12. In block 9 the large limit
        // meets an input level of 1e-6, so the whole signal lies far below the limit.
        const float limit = block % 3 == 0 ? 1e-3f : 1e-12f;
        for (int k = 0; k < 4; ++k) {
            low[k].flushBelow(limit);
            high[k].flushBelow(limit);
        }
        lowLanes.flushBelow(limit);
        highLanes.flushBelow(limit);
        if (block % 5 == 4) {
            for (int k = 0; k < 4; ++k) {
                low[k].clear();
                high[k].clear();
            }
            lowLanes.clear();
            highLanes.clear();
        }
        const float level = block % 4 == 1 ? 1e-6f : 1.0f;
        for (int i = 0; i < 300 && mismatches < 5; ++i) {
            // Each lane gets a sample of its own, so that swapped or mixed lanes would show.
            float x[4];
            for (float& v : x)
                v = noise(gen) * level;
            const Float4 in = {x[0], x[1], x[2], x[3]};
            const Float4 lo = lowLanes.lowpass(in), hi = highLanes.highpass(in);
            // Each section advances by one sample here, in step with the single lane call above,
            // so the filter states stay comparable from block to block.
            for (int k = 0; k < 4; ++k) {
                const float l = low[k].lowpass(x[k]), h = high[k].highpass(x[k]);
                if (!sameBits(lo[k], l) || !sameBits(hi[k], h)) {
                    ADD_FAILURE() << "block " << block << " sample " << i << " lane " << k;
                    ++mismatches;
                }
            }
        }
    }
}

} // namespace
