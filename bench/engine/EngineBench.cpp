// Cost of one second of stereo audio through the engine, in blocks of the host's size. The
// time per iteration is the processing time per second of audio (its ratio to 1 s is the share
// of one core the engine needs in real time).
#include "ReverbEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

void engineSecond(benchmark::State& state, int mode, float rate, int block) {
    auto engine = std::make_unique<ReverbEngine>();
    engine->setSampleRate(rate);
    engine->setBlockSize(block);
    engine->setParameter(6, mode / 8.0f);
    engine->resume(true);
    const int frames = static_cast<int>(rate);
    std::vector<float> inL(frames), inR(frames), outL(block), outR(block);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    for (int i = 0; i < frames; ++i) {
        inL[i] = d(rng);
        inR[i] = d(rng);
    }
    for (auto _ : state) {
        for (int pos = 0; pos < frames; pos += block) {
            const int n = std::min(block, frames - pos);
            float* ins[2] = {inL.data() + pos, inR.data() + pos};
            float* outs[2] = {outL.data(), outR.data()};
            engine->process(ins, outs, n, true);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mode3_44k1_Block512(benchmark::State& state) {
    engineSecond(state, 3, 44100.0f, 512);
}
void BM_Mode3_96k_Block512(benchmark::State& state) {
    engineSecond(state, 3, 96000.0f, 512);
}
void BM_Mode3_44k1_Block64(benchmark::State& state) {
    engineSecond(state, 3, 44100.0f, 64);
}
void BM_Mode1_44k1_Block512_NoResponse(benchmark::State& state) {
    engineSecond(state, 1, 44100.0f, 512);
}

} // namespace

BENCHMARK(BM_Mode3_44k1_Block512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode3_96k_Block512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode3_44k1_Block64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode1_44k1_Block512_NoResponse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
