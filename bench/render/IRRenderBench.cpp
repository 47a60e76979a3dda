// Time to render a 4-channel impulse response for the convolver (prepare + render of every
// channel, as renderChannels does it) and, where the convolver is built, to render and hand it
// over (Convolver::init, as the Switch step does).
// Both run on the host's GUI thread in idle.
//
// Arguments: seconds of response, the engine's rate, the model's rate.
#include "IRRenderMath.h"
#include "IRRenderUnit.h"
#include "ParamTables.h"

#if ONDEVAR_BENCH_CONVOLVER
#include "Convolver.h"
#endif

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const std::array<float, kNumHostParams> kDefaults = hostParamDefaults();

constexpr int kChannels = 4;

struct Fixture {
    std::vector<std::vector<float>> ir;
    std::vector<std::vector<float>> out;
    IRRenderUnit units[kChannels];
    RenderParams params[kChannels];
    std::vector<float> engineParams;

    Fixture(double seconds, float engineRate, float irRate, float mainTime)
        : engineParams(kDefaults.begin(), kDefaults.end()) {
        engineParams[toIndex(ParamId::IRMainTime)] = mainTime;
        const int n = static_cast<int>(seconds * irRate);
        std::mt19937 gen(1);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        const int renderLen = renderLength(n, irRate, engineRate, mainTime);
        for (int k = 0; k < kChannels; ++k) {
            ir.emplace_back(n);
            for (int i = 0; i < n; ++i)
                ir[k][i] = noise(gen) * std::exp(-6.9f * i / n);
            out.emplace_back(renderLen);
            params[k].irRate = irRate;
            params[k].length = n;
        }
    }

    void setTargets(float engineRate) {
        for (int k = 0; k < kChannels; ++k)
            setRenderTarget(params[k], engineParams.data(), engineRate, static_cast<int>(out[k].size()),
                            false, 0, 0);
    }

    // Every channel in turn, as the engine renders them.
    void renderAll(float engineRate) {
        setTargets(engineRate);
        const float* channels[kChannels];
        float* outs[kChannels];
        for (int k = 0; k < kChannels; ++k) {
            channels[k] = ir[k].data();
            outs[k] = out[k].data();
        }
        renderChannels(units, channels, outs, params, kChannels);
    }
};

void setCounters(benchmark::State& state, double seconds, float engineRate) {
    state.counters["ir_seconds"] = seconds;
    state.counters["rate"] = engineRate;
}

void BM_Render(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    const float engineRate = static_cast<float>(state.range(1));
    const float irRate = static_cast<float>(state.range(2));
    const float mainTime = static_cast<float>(state.range(3)) / 100.0f;
    Fixture f(seconds, engineRate, irRate, mainTime);
    for (auto _ : state) {
        f.renderAll(engineRate);
        benchmark::DoNotOptimize(f.out[0].data());
    }
    setCounters(state, seconds, engineRate);
}

// The prepare step alone (the band filter's two passes): 0 every channel on its own, 1 the
// channels in the lanes of one vector, 2 the same with 256-bit registers where the processor has them.
void BM_Prepare(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    const float rate = static_cast<float>(state.range(1));
    const int variant = static_cast<int>(state.range(2));
    Fixture f(seconds, rate, rate, 0.5f);
    f.setTargets(rate);
    const float* channels[kChannels];
    for (int k = 0; k < kChannels; ++k)
        channels[k] = f.ir[k].data();
    for (auto _ : state) {
        if (variant == 0) {
            for (int k = 0; k < kChannels; ++k)
                f.units[k].prepare(channels[k], f.params[k]);
        } else {
            prepareChannels(f.units, channels, f.params, kChannels, variant == 2);
        }
        benchmark::DoNotOptimize(f.units[0].work());
    }
    setCounters(state, seconds, rate);
}
BENCHMARK(BM_Prepare)
    ->ArgsProduct({{3, 10}, {48000, 96000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The render's resampling reads alone: 3 s of 48 kHz output from a 2x work buffer at a given
// step, 0 one interpolate6 at a time, 1 four reads at a time, 2 eight with 256-bit registers where
// the processor has them.
void BM_InterpolateRun(benchmark::State& state) {
    const double step = static_cast<double>(state.range(0)) / 10000.0;
    const int variant = static_cast<int>(state.range(1));
    const int outputs = 3 * 48000;
    const double endPos = outputs * step + 16.0;
    std::vector<float> work(static_cast<size_t>(endPos) + 4096);
    std::mt19937 gen(1);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    for (float& v : work)
        v = noise(gen);
    std::vector<float> out(outputs);
    for (auto _ : state) {
        double pos = 16.0;
        if (variant == 0) {
            for (int idx = 0; idx < outputs && pos < endPos; ++idx, pos += step) {
                const int i = static_cast<int>(pos);
                out[idx] = interpolate6(work.data(), i, static_cast<float>(pos - i));
            }
        } else {
            interpolateRun(work.data(), out.data(), 0, outputs, pos, step, endPos, variant == 2);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["reads"] = outputs;
}
// {step x 10000: 48 kHz model at 48 kHz, 44.1 kHz at 48 kHz, 44.1 kHz at 96 kHz; variant}
BENCHMARK(BM_InterpolateRun)
    ->ArgsProduct({{20000, 18375, 9188}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

#if ONDEVAR_BENCH_CONVOLVER
void BM_RenderAndHandOver(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    const float engineRate = static_cast<float>(state.range(1));
    const float irRate = static_cast<float>(state.range(2));
    const int latencyExponent = static_cast<int>(state.range(3));
    Fixture f(seconds, engineRate, irRate, 0.5f);
    Convolver convolver;
    std::vector<const float*> channels(kChannels);
    for (auto _ : state) {
        f.renderAll(engineRate);
        for (int k = 0; k < kChannels; ++k)
            channels[k] = f.out[k].data();
        int used = 0;
        for (const RenderParams& p : f.params)
            used = std::max(used, p.usedLen);
        const int result =
            convolver.init(2, kChannels, 2, 512, 3, used, channels.data(), true, true, latencyExponent);
        benchmark::DoNotOptimize(result);
    }
    setCounters(state, seconds, engineRate);
}
#endif

// {seconds, engine rate, model rate, IRMainTime x 100}
void renderArgs(benchmark::internal::Benchmark* b) {
    for (int seconds : {3, 10})
        for (int rate : {48000, 96000}) {
            b->Args({seconds, rate, rate, 50});  // model at the engine's rate
            b->Args({seconds, rate, 44100, 50}); // a 44.1 kHz model resampled
        }
    b->Args({10, 96000, 44100, 25}); // shortened tail
    b->Args({10, 96000, 44100, 75}); // lengthened tail
}

BENCHMARK(BM_Render)->Apply(renderArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if ONDEVAR_BENCH_CONVOLVER
// {seconds, engine rate, model rate, latency exponent}
void handOverArgs(benchmark::internal::Benchmark* b) {
    for (int seconds : {3, 10})
        for (int rate : {48000, 96000})
            for (int exponent : {0, 13})
                b->Args({seconds, rate, rate, exponent});
}
BENCHMARK(BM_RenderAndHandOver)->Apply(handOverArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK_MAIN();
