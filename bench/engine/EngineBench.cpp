// Cost of one second of stereo audio through the engine, in blocks of the host's size. The
// time per iteration is the processing time per second of audio (its ratio to 1 s is the share
// of one core the engine needs in real time).
#include "DiffusionNetwork.h"
#include "ReverbEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Sets up one engine outside the timed loop, so only the process calls are measured. The engine is
// not reset between iterations: what it still holds from one second of noise runs on into the
// next.
void engineSecond(benchmark::State& state, int mode, float rate, int block) {
    auto engine = std::make_unique<ReverbEngine>();
    engine->setSampleRate(rate);
    engine->setBlockSize(block);
    // The mode goes in as a fraction of 8: mode 3 is sent as 0.375, mode 1 as 0.125.
    engine->setParameter(6, mode / 8.0f);
    engine->resume(true);
    const int frames = static_cast<int>(rate);
    std::vector<float> inL(frames), inR(frames), outL(block), outR(block);
    // The fixed seed gives every benchmark of the same rate the same noise, so their times can be
    // compared.
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    for (int i = 0; i < frames; ++i) {
        inL[i] = d(rng);
        inR[i] = d(rng);
    }
    for (auto _ : state) {
        for (int pos = 0; pos < frames; pos += block) {
            // The last block is cut to what is left of the second: 44100 frames in blocks of 512
            // make 86 full calls and one of 68.
            const int n = std::min(block, frames - pos);
            float* ins[2] = {inL.data() + pos, inR.data() + pos};
            float* outs[2] = {outL.data(), outR.data()};
            engine->process(ins, outs, n, true);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    // Iterations per second, inverted, is seconds per iteration. As an iteration is one second of
    // audio, 20 ms reads as 0.02 of a core.
    state.counters["realtime_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mode3_44k1_Block512(benchmark::State& state) {
    engineSecond(state, 3, 44100.0f, 512);
}
void BM_Mode3_96k_Block512(benchmark::State& state) {
    engineSecond(state, 3, 96000.0f, 512);
}
// Makes 690 process calls per second of audio where blocks of 512 make 87, so the gap between the
// two shows the cost per call.
void BM_Mode3_44k1_Block64(benchmark::State& state) {
    engineSecond(state, 3, 44100.0f, 64);
}
void BM_Mode1_44k1_Block512_NoResponse(benchmark::State& state) {
    engineSecond(state, 1, 44100.0f, 512);
}

// One second at 44.1 kHz through the four diffusion chains: 0 unit by unit, 1 in vector lanes.
void BM_DiffusionChains(benchmark::State& state) {
    const bool lanes = state.range(0) == 1;
    DiffusionUnit units[kNumChains][kUnitsPerChain];
    std::vector<float> memory(static_cast<size_t>(kNumChains) * kDiffusionChainSamples);
    for (int c = 0; c < kNumChains; ++c) {
        // Each chain owns one slice of memory and its units lie end to end in it, so the unit
        // lengths of a chain must not add up to more than kDiffusionChainSamples.
        float* m = memory.data() + static_cast<size_t>(c) * kDiffusionChainSamples;
        for (int u = 0; u < kUnitsPerChain; ++u) {
            units[c][u].init(m, kDiffusionUnitLengths[u]);
            units[c][u].setDelay(0.9f * static_cast<float>(kDiffusionPrimes[c][u]));
            units[c][u].setGain(0.5f * kDiffusionGainFactors[u]);
            m += kDiffusionUnitLengths[u];
        }
    }
    DiffusionNetwork network;
    network.bind(units);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> input(44100);
    for (float& x : input)
        x = d(rng);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float x : input) {
            // Each chain gets its own scaling of the sample: 0.4 becomes 0.4, -0.4, 0.2 and 0.1.
            const float in[4] = {x, -x, x * 0.5f, x * 0.25f};
            float mid[4], end[4];
            if (lanes) {
                network.process(in, mid, end);
            } else {
                for (int c = 0; c < kNumChains; ++c) {
                    float v = in[c];
                    // Units run in series, each fed the output of the one before.
                    for (int u = 0; u < kUnitsPerChain; ++u)
                        v = units[c][u].process(v);
                    end[c] = v;
                }
            }
            // Ties the outputs to a value that DoNotOptimize keeps alive, so the work cannot be
            // dropped as unused.
            sum += end[0] + end[3];
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_DiffusionChains)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode3_44k1_Block512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode3_96k_Block512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode3_44k1_Block64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode1_44k1_Block512_NoResponse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
