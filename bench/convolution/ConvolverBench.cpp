// Cost of the convolver per second of stereo audio, the evenness of its per-block cost, and its
// FFT against FFTW.
//
//   bench_convolution --benchmark_filter=Convolver   (counters: cpu_per_audio_s, max_over_mean)
//   bench_convolution --benchmark_filter=PartialBlocks
//   bench_convolution --benchmark_filter=FFT
#include "Convolver.h"
#include "RealFFT.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef ONDEVAR_HAVE_FFTW3
#include <fftw3.h>
#endif

namespace {

std::vector<float> decayingNoise(int length, int rate, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(length);
    for (int k = 0; k < length; ++k)
        v[k] = d(rng) * std::exp(-3.0f * k / rate);
    return v;
}

// args: response seconds, sample rate, latency mode (0, 1, 2), block, true stereo (0/1)
void BM_Convolver(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    const int rate = static_cast<int>(state.range(1));
    const int latencyMode = static_cast<int>(state.range(2));
    const int block = static_cast<int>(state.range(3));
    const bool trueStereo = state.range(4) != 0;
    const int exponent = latencyMode == 0 ? 0 : latencyMode == 1 ? 11 : 13;
    const int length = seconds * rate;
    const int irs = trueStereo ? 4 : 2;
    std::vector<std::vector<float>> h;
    std::vector<const float*> ch;
    for (int j = 0; j < irs; ++j)
        h.push_back(decayingNoise(length, rate, j + 1));
    for (auto& v : h)
        ch.push_back(v.data());
    auto conv = std::make_unique<Convolver>();
    if (conv->init(2, irs, 2, block, trueStereo ? 3 : 2, length, ch.data(), true, true, exponent) != 0) {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<float> in0 = decayingNoise(block, rate * 1000, 7), in1 = decayingNoise(block, rate * 1000, 8);
    std::vector<float> out0(block), out1(block);
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[2] = {out0.data(), out1.data()};
    // Warm up over one tail period, so that every stage has reached its steady schedule.
    for (int done = 0; done < 3 * 16384; done += block)
        conv->process(true, block, ins, outs);
    std::vector<double> times;
    times.reserve(1 << 20);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        conv->process(true, block, ins, outs);
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(out0.data());
        total += dt;
        if (times.size() < times.capacity())
            times.push_back(dt);
    }
    const double mean = total / static_cast<double>(state.iterations());
    std::sort(times.begin(), times.end());
    state.counters["cpu_per_audio_s"] = mean * rate / block;
    // The largest block against the mean, and the 99th percentile, which a preempted block on a
    // busy machine does not distort.
    state.counters["max_over_mean"] = times.empty() ? 0.0 : times.back() / mean;
    state.counters["p99_over_mean"] = times.empty() ? 0.0 : times[times.size() * 99 / 100] / mean;
    state.SetLabel(std::to_string(seconds) + "s@" + std::to_string(rate) + " lat" +
                   std::to_string(latencyMode) + " blk" + std::to_string(block) +
                   (trueStereo ? " true-stereo" : " stereo"));
}

void convolverArgs(benchmark::internal::Benchmark* b) {
    for (int seconds : {1, 3, 10})
        for (int rate : {44100, 96000})
            for (int lat : {0, 1, 2})
                for (int block : {64, 128, 256, 512, 1024})
                    for (int ts : {1, 0})
                        b->Args({seconds, rate, lat, block, ts});
}
BENCHMARK(BM_Convolver)->Apply(convolverArgs)->MinTime(0.3)->Unit(benchmark::kMicrosecond);

// A host that sends blocks shorter than the declared one (args: declared block, sent block, true
// stereo): every call ends with a partial head partition, which the next call rebuilds from the
// history. Compare cpu_per_audio_s with BM_Convolver at the same declared block.
void BM_PartialBlocks(benchmark::State& state) {
    const int declared = static_cast<int>(state.range(0));
    const int sent = static_cast<int>(state.range(1));
    const bool trueStereo = state.range(2) != 0;
    const int rate = 48000, length = 3 * rate, irs = trueStereo ? 4 : 2;
    std::vector<std::vector<float>> h;
    std::vector<const float*> ch;
    for (int j = 0; j < irs; ++j)
        h.push_back(decayingNoise(length, rate, j + 1));
    for (auto& v : h)
        ch.push_back(v.data());
    auto conv = std::make_unique<Convolver>();
    conv->init(2, irs, 2, declared, trueStereo ? 3 : 2, length, ch.data(), true, true, 0);
    std::vector<float> in(declared, 0.1f), out0(declared), out1(declared);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    for (int done = 0; done < 3 * 16384; done += sent)
        conv->process(true, sent, ins, outs);
    double total = 0;
    long blocks = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        conv->process(true, sent, ins, outs);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++blocks;
    }
    state.counters["cpu_per_audio_s"] = total / static_cast<double>(blocks) * rate / sent;
}
BENCHMARK(BM_PartialBlocks)
    ->Args({512, 512, 1})
    ->Args({512, 300, 1})
    ->Args({128, 128, 1})
    ->Args({128, 100, 1})
    ->Args({64, 64, 1})
    ->Args({64, 37, 1})
    ->MinTime(0.3)
    ->Unit(benchmark::kMicrosecond);

void BM_OurFFT(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    std::vector<float> a(2 * points), w(points);
    std::vector<int> work(points);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (float& v : a)
        v = d(rng);
    fft::complexForward(2 * points, a.data(), work.data(), w.data());
    for (auto _ : state) {
        fft::complexForward(2 * points, a.data(), work.data(), w.data());
        fft::complexInverse(2 * points, a.data(), work.data(), w.data());
        for (float& v : a)
            v *= 1.0f / points;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_OurFFT)->RangeMultiplier(2)->Range(64, 16384);

void BM_OurRealFFTPair(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    std::vector<float> a(2 * points), b(2 * points), w(points);
    std::vector<int> work(points);
    for (auto _ : state) {
        fft::forward2(2 * points, a.data(), b.data(), work.data(), w.data());
        fft::inverse2(2 * points, a.data(), b.data(), work.data(), w.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_OurRealFFTPair)->RangeMultiplier(2)->Range(64, 16384);

#ifdef ONDEVAR_HAVE_FFTW3
void BM_FFTW(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    fftwf_complex* a = fftwf_alloc_complex(points);
    fftwf_plan fwd = fftwf_plan_dft_1d(points, a, a, FFTW_FORWARD, FFTW_MEASURE);
    fftwf_plan inv = fftwf_plan_dft_1d(points, a, a, FFTW_BACKWARD, FFTW_MEASURE);
    for (int k = 0; k < points; ++k) {
        a[k][0] = 0.5f;
        a[k][1] = -0.25f;
    }
    for (auto _ : state) {
        fftwf_execute(fwd);
        fftwf_execute(inv);
        for (int k = 0; k < points; ++k) {
            a[k][0] *= 1.0f / points;
            a[k][1] *= 1.0f / points;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    fftwf_destroy_plan(fwd);
    fftwf_destroy_plan(inv);
    fftwf_free(a);
}
BENCHMARK(BM_FFTW)->RangeMultiplier(2)->Range(64, 16384);
#endif

} // namespace

BENCHMARK_MAIN();
