// Our convolver against zita-convolver, the engine under most Linux convolution reverbs, at the
// same responses, block sizes and no added latency (zita's smallest partition = its processing
// quantum = our block). zita runs its longer partitions on worker threads and has no single-thread
// mode, so both engines are charged the CPU time of the whole process (CLOCK_PROCESS_CPUTIME_ID),
// which counts those threads.
//
//   bench_convolution_zita --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
//     counters: cpu_per_audio_s (process CPU per second of audio), audio_thread_per_audio_s (time
//     spent inside the process calls), max_block_over_mean, rel_diff_vs_ours. On a shared machine
//     compare the smallest of the repetitions; interleaving spreads changes in load over both.
//
// Each iteration processes a whole number of zita's longest partition period (and our tail
// period), so work a worker thread carries over the end of an iteration equals the work carried
// in at its start. Before measuring, zita and our convolver run the same noise through the whole
// response and rel_diff_vs_ours gives their largest difference against the output's peak.
#include "Convolver.h"

#include <benchmark/benchmark.h>

#include <zita-convolver.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A multiple of zita's longest partition period (8192) and of our tail period (16384).
constexpr int kChunk = 65536;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::vector<float> decayingNoise(int length, int rate, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(length);
    for (int k = 0; k < length; ++k)
        v[k] = d(rng) * std::exp(-3.0f * static_cast<float>(k) / static_cast<float>(rate));
    return v;
}

// The responses and their routes: true stereo feeds in0 -> out0, in0 -> out1, in1 -> out0,
// in1 -> out1 (our routing mode 3); plain stereo in0 -> out0, in1 -> out1 (routing mode 2).
struct Setup {
    int seconds, rate, block;
    bool trueStereo;
    int length;
    std::vector<std::vector<float>> responses;
    std::vector<float> input[2];

    explicit Setup(const benchmark::State& state)
        : seconds(static_cast<int>(state.range(0))), rate(static_cast<int>(state.range(1))),
          block(static_cast<int>(state.range(2))), trueStereo(state.range(3) != 0), length(seconds * rate) {
        for (int j = 0; j < routes(); ++j)
            responses.push_back(decayingNoise(length, rate, static_cast<unsigned>(j + 1)));
        input[0] = decayingNoise(kChunk, rate * 1000, 7);
        input[1] = decayingNoise(kChunk, rate * 1000, 8);
    }
    int routes() const { return trueStereo ? 4 : 2; }
    int routeInput(int j) const { return trueStereo ? j / 2 : j; }
    int routeOutput(int j) const { return trueStereo ? j % 2 : j; }
    std::string label() const {
        return std::to_string(seconds) + "s@" + std::to_string(rate) + " blk" + std::to_string(block) +
               (trueStereo ? " true-stereo" : " stereo");
    }
};

std::unique_ptr<Convolver> makeOurs(const Setup& s) {
    std::vector<const float*> ch;
    for (const auto& v : s.responses)
        ch.push_back(v.data());
    auto conv = std::make_unique<Convolver>();
    if (conv->init(2, s.routes(), 2, s.block, s.trueStereo ? 3 : 2, s.length, ch.data(), true, true, 0) !=
        Convolver::kOk)
        return nullptr;
    return conv;
}

// zita's usual set-up in convolution plug-ins: partitions from the block up to its largest (8192),
// FFTW plans measured, its vectorised multiply-accumulate, workers at normal priority.
std::unique_ptr<Convproc> makeZita(Setup& s) {
    auto zita = std::make_unique<Convproc>();
    zita->set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
    const float density = s.trueStereo ? 1.0f : 0.5f;
    if (zita->configure(2, 2, static_cast<uint32_t>(s.length), static_cast<uint32_t>(s.block),
                        static_cast<uint32_t>(s.block), Convproc::MAXPART, density) != 0)
        return nullptr;
    for (int j = 0; j < s.routes(); ++j)
        if (zita->impdata_create(static_cast<uint32_t>(s.routeInput(j)),
                                 static_cast<uint32_t>(s.routeOutput(j)), 1, s.responses[j].data(), 0,
                                 s.length) != 0)
            return nullptr;
    if (zita->start_process(0, SCHED_OTHER) != 0)
        return nullptr;
    return zita;
}

void stopZita(Convproc& zita) {
    zita.stop_process();
    while (!zita.check_stop())
        sched_yield();
    zita.cleanup();
}

void zitaBlock(Convproc& zita, int block, const float* in0, const float* in1, float* out0, float* out1) {
    std::memcpy(zita.inpdata(0), in0, sizeof(float) * static_cast<size_t>(block));
    std::memcpy(zita.inpdata(1), in1, sizeof(float) * static_cast<size_t>(block));
    zita.process(true);
    std::memcpy(out0, zita.outdata(0), sizeof(float) * static_cast<size_t>(block));
    std::memcpy(out1, zita.outdata(1), sizeof(float) * static_cast<size_t>(block));
}

void ourBlock(Convolver& conv, int block, const float* in0, const float* in1, float* out0, float* out1) {
    float* ins[2] = {const_cast<float*>(in0), const_cast<float*>(in1)};
    float* outs[2] = {out0, out1};
    conv.process(true, block, ins, outs);
}

// Runs both engines over the whole response plus two of zita's and our longest periods and
// returns their largest difference against the peak output.
double agreement(Setup& s, Convolver& ours, Convproc& zita) {
    const int total = (s.length + 3 * 16384) / s.block * s.block;
    std::vector<float> a0(s.block), a1(s.block), b0(s.block), b1(s.block);
    double peak = 0.0, diff = 0.0;
    for (int done = 0; done < total; done += s.block) {
        const int at = done % kChunk;
        ourBlock(ours, s.block, s.input[0].data() + at, s.input[1].data() + at, a0.data(), a1.data());
        zitaBlock(zita, s.block, s.input[0].data() + at, s.input[1].data() + at, b0.data(), b1.data());
        for (int k = 0; k < s.block; ++k) {
            peak = std::max(
                {peak, std::fabs(static_cast<double>(a0[k])), std::fabs(static_cast<double>(a1[k]))});
            diff = std::max({diff, std::fabs(static_cast<double>(a0[k]) - b0[k]),
                             std::fabs(static_cast<double>(a1[k]) - b1[k])});
        }
    }
    return peak > 0.0 ? diff / peak : diff;
}

// Measures one engine, given as a callable processing one block at an offset into the input.
template <typename BlockFn> void measure(benchmark::State& state, const Setup& s, BlockFn&& blockFn) {
    std::vector<float> out0(s.block), out1(s.block);
    const int blocksPerChunk = kChunk / s.block;
    double cpuTotal = 0.0, audioThread = 0.0, maxBlock = 0.0;
    long chunks = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        for (int b = 0; b < blocksPerChunk; ++b) {
            const auto t0 = std::chrono::steady_clock::now();
            blockFn(b * s.block, out0.data(), out1.data());
            const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            audioThread += dt;
            maxBlock = std::max(maxBlock, dt);
        }
        benchmark::DoNotOptimize(out0.data());
        benchmark::DoNotOptimize(out1.data());
        const double cpu = processCpuSeconds() - cpu0;
        state.SetIterationTime(cpu);
        cpuTotal += cpu;
        ++chunks;
    }
    const double audioSeconds = static_cast<double>(chunks) * kChunk / s.rate;
    state.counters["cpu_per_audio_s"] = cpuTotal / audioSeconds;
    state.counters["audio_thread_per_audio_s"] = audioThread / audioSeconds;
    state.counters["max_block_over_mean"] =
        audioThread > 0.0 ? maxBlock / (audioThread / (static_cast<double>(chunks) * blocksPerChunk)) : 0.0;
    state.SetLabel(s.label());
}

// args: response seconds, sample rate, block, true stereo (0/1)
void BM_Ours(benchmark::State& state) {
    Setup s(state);
    auto ours = makeOurs(s);
    if (!ours) {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<float> out0(s.block), out1(s.block);
    for (int done = 0; done < 3 * 16384; done += s.block)
        ourBlock(*ours, s.block, s.input[0].data(), s.input[1].data(), out0.data(), out1.data());
    measure(state, s, [&](int at, float* o0, float* o1) {
        ourBlock(*ours, s.block, s.input[0].data() + at, s.input[1].data() + at, o0, o1);
    });
}

void BM_Zita(benchmark::State& state) {
    Setup s(state);
    auto zita = makeZita(s);
    auto ours = makeOurs(s);
    if (!zita || !ours) {
        state.SkipWithError("set-up failed");
        if (zita)
            stopZita(*zita);
        return;
    }
    // The agreement run also brings every zita level to its steady schedule.
    state.counters["rel_diff_vs_ours"] = agreement(s, *ours, *zita);
    ours.reset();
    measure(state, s, [&](int at, float* o0, float* o1) {
        zitaBlock(*zita, s.block, s.input[0].data() + at, s.input[1].data() + at, o0, o1);
    });
    stopZita(*zita);
}

void compareArgs(benchmark::internal::Benchmark* b) {
    for (int seconds : {1, 3, 10})
        for (int rate : {44100, 96000})
            for (int block : {64, 256, 1024})
                for (int ts : {1, 0})
                    b->Args({seconds, rate, block, ts});
}
BENCHMARK(BM_Ours)->Apply(compareArgs)->UseManualTime()->MinTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zita)->Apply(compareArgs)->UseManualTime()->MinTime(0.5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
