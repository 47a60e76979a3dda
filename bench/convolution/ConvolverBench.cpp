// Cost of the convolver per second of stereo audio, the evenness of its per-block cost, and its
// FFT against FFTW.
//
//   bench_convolution --benchmark_filter=Convolver   (counters: cpu_per_audio_s, max_over_mean)
//   bench_convolution --benchmark_filter=PartialBlocks   (counters: partial_over_full)
//   bench_convolution --benchmark_filter=EvenCost        (counters: p999_over_median,
//                                                        replay_p999_over_median; stderr: histogram)
//   bench_convolution --benchmark_filter=MachineGaps     (the machine's own interruptions)
//   bench_convolution --benchmark_filter=FFT
//   bench_convolution --benchmark_filter=HandOver        (a forced init as the engine's Switch step makes it)
#include "Convolver.h"
#include "RealFFT.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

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

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Responses {
    std::vector<std::vector<float>> h;
    std::vector<const float*> channels;
    Responses(int count, int length, int rate) {
        for (int j = 0; j < count; ++j)
            h.push_back(decayingNoise(length, rate, static_cast<unsigned>(j + 1)));
        for (auto& v : h)
            channels.push_back(v.data());
    }
};

// A host that sends blocks shorter than the declared one (args: declared block, sent block or 0
// for a random split of every declared block, true stereo). Each iteration runs the same stretch
// of audio through a convolver fed whole declared blocks and through one fed the short pieces,
// alternately, so that the machine's load falls on both alike. Counters: CPU (thread time) per
// second of audio of each, and partial_over_full.
void BM_PartialBlocks(benchmark::State& state) {
    const int declared = static_cast<int>(state.range(0));
    const int sent = static_cast<int>(state.range(1));
    const bool trueStereo = state.range(2) != 0;
    const int rate = 48000, length = 3 * rate, irs = trueStereo ? 4 : 2;
    constexpr int kStretch = 32768;
    Responses r(irs, length, rate);
    Convolver full, partial;
    for (Convolver* c : {&full, &partial})
        if (c->init(2, irs, 2, declared, trueStereo ? 3 : 2, length, r.channels.data(), true, true, 0) != 0) {
            state.SkipWithError("init failed");
            return;
        }
    const std::vector<float> in0 = decayingNoise(kStretch, rate * 1000, 7), in1 = decayingNoise(kStretch, rate * 1000, 8);
    std::vector<float> out0(kStretch), out1(kStretch);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> split(1, declared - 1);
    std::vector<int> pieces;
    for (int done = 0; done < kStretch;) {
        int n = sent;
        if (sent == 0) {
            const int a = declared > 1 ? split(rng) : 1;
            pieces.push_back(std::min(a, kStretch - done));
            done += pieces.back();
            n = declared - a;
        }
        n = std::min(n, kStretch - done);
        if (n > 0) {
            pieces.push_back(n);
            done += n;
        }
    }
    auto runFull = [&] {
        for (int at = 0; at + declared <= kStretch; at += declared) {
            float* ins[2] = {const_cast<float*>(in0.data()) + at, const_cast<float*>(in1.data()) + at};
            float* outs[2] = {out0.data() + at, out1.data() + at};
            full.process(true, declared, ins, outs);
        }
    };
    auto runPartial = [&] {
        int at = 0;
        for (int n : pieces) {
            float* ins[2] = {const_cast<float*>(in0.data()) + at, const_cast<float*>(in1.data()) + at};
            float* outs[2] = {out0.data() + at, out1.data() + at};
            partial.process(true, n, ins, outs);
            at += n;
        }
    };
    for (int k = 0; k < 2; ++k) {
        runFull();
        runPartial();
    }
    double fullTime = 0, partialTime = 0;
    for (auto _ : state) {
        double t0 = threadCpuSeconds();
        runFull();
        double t1 = threadCpuSeconds();
        fullTime += t1 - t0;
        runPartial();
        partialTime += threadCpuSeconds() - t1;
        benchmark::DoNotOptimize(out0.data());
    }
    const double audio = static_cast<double>(state.iterations()) * kStretch / rate;
    state.counters["full_cpu_per_audio_s"] = fullTime / audio;
    state.counters["partial_cpu_per_audio_s"] = partialTime / audio;
    state.counters["partial_over_full"] = partialTime / fullTime;
    state.SetLabel("declared " + std::to_string(declared) + " sent " +
                   (sent ? std::to_string(sent) : std::string("random split")) +
                   (trueStereo ? " true-stereo" : " stereo"));
}
BENCHMARK(BM_PartialBlocks)
    ->Args({512, 300, 1})
    ->Args({128, 100, 1})
    ->Args({64, 37, 1})
    ->Args({512, 0, 1})
    ->Args({128, 0, 1})
    ->Args({64, 0, 1})
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

// A latency-0 convolver for the arguments {seconds, rate, block, true stereo} with one block of
// input for both channels, as the evenness benches run it.
struct EvenCostRig {
    int seconds, rate, block;
    bool trueStereo;
    int irs;
    Responses r;
    Convolver conv;
    std::vector<float> in0, in1, out0, out1;
    float* ins[2];
    float* outs[2];

    explicit EvenCostRig(const benchmark::State& state)
        : seconds(static_cast<int>(state.range(0))), rate(static_cast<int>(state.range(1))),
          block(static_cast<int>(state.range(2))), trueStereo(state.range(3) != 0), irs(trueStereo ? 4 : 2),
          r(irs, seconds * rate, rate), in0(decayingNoise(block, rate * 1000, 7)),
          in1(decayingNoise(block, rate * 1000, 8)), out0(block), out1(block),
          ins{in0.data(), in1.data()}, outs{out0.data(), out1.data()} {}

    bool init() {
        return conv.init(2, irs, 2, block, trueStereo ? 3 : 2, seconds * rate, r.channels.data(), true, true, 0) ==
               0;
    }
    std::string label() const {
        return std::to_string(seconds) + "s@" + std::to_string(rate) + " blk" + std::to_string(block) +
               (trueStereo ? " true-stereo" : " stereo");
    }
};

// Evenness of the cost per block (args: response seconds, sample rate, block, true stereo), latency
// 0. Each iteration sets the convolver up afresh, plays longer than the response (every delay-line
// slot written), untimed, and then times 20 s of audio block by block in thread CPU time, which
// time slices given to other processes do not inflate. So every iteration replays the same
// blocks from the same state. Counters: the 99.9th percentile and the largest block against the
// median block, the same for wall-clock time; the same two for each block's smallest time over
// the iterations (`replay_`), which leaves out the machine's interruptions, as one rarely hits the
// same block in every replay; and the largest median at one block position within the tail's FFT
// length against the median block (the schedule's own peak). The first iteration also prints to
// stderr a histogram of block time over the median and the median time of each block position
// within the tail stage's FFT length, which shows the stage work behind a peak.
void BM_EvenCost(benchmark::State& state) {
    EvenCostRig rig(state);
    const int rate = rig.rate, block = rig.block;
    Convolver& conv = rig.conv;
    float** ins = rig.ins;
    float** outs = rig.outs;
    const int blocks = 20 * rate / block;
    const int phases = std::max(1, 16384 / block);
    std::vector<double> cpu(blocks), wall(blocks), replay(blocks, 1e9);
    std::vector<double> allCpu, allWall;
    std::vector<std::vector<double>> byPosition(phases);
    bool printed = false;
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = rig.init();
        for (int done = 0; ready && done < rig.seconds * rate + 4 * 16384; done += block)
            conv.process(true, block, ins, outs);
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("init failed");
            return;
        }
        for (int b = 0; b < blocks; ++b) {
            const auto w0 = std::chrono::steady_clock::now();
            const double c0 = threadCpuSeconds();
            conv.process(true, block, ins, outs);
            cpu[b] = threadCpuSeconds() - c0;
            wall[b] = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        }
        benchmark::DoNotOptimize(rig.out0.data());
        for (int b = 0; b < blocks; ++b) {
            byPosition[b % phases].push_back(cpu[b]);
            replay[b] = std::min(replay[b], cpu[b]);
        }
        allCpu.insert(allCpu.end(), cpu.begin(), cpu.end());
        allWall.insert(allWall.end(), wall.begin(), wall.end());
        if (!printed) {
            printed = true;
            std::vector<double> sorted = cpu;
            std::sort(sorted.begin(), sorted.end());
            const double median = sorted[sorted.size() / 2];
            const double edges[] = {0.5, 0.75, 0.9, 1.1, 1.25, 1.5, 2.0, 3.0, 5.0};
            int counts[10] = {};
            for (double t : cpu) {
                int k = 0;
                while (k < 9 && t / median >= edges[k])
                    ++k;
                ++counts[k];
            }
            std::fprintf(stderr, "%ds@%d blk%d %s: median block %.1f us\n  histogram (block / median):",
                         rig.seconds, rate, block, rig.trueStereo ? "true-stereo" : "stereo", median * 1e6);
            for (int k = 0; k < 10; ++k)
                std::fprintf(stderr, " %s%.3g:%d", k == 0 ? "<" : ">=", edges[k == 0 ? 0 : k - 1], counts[k]);
            std::fprintf(stderr, "\n  median by position in the tail period (x median):");
            for (int p = 0; p < phases; ++p) {
                std::vector<double> at;
                for (int b = p; b < blocks; b += phases)
                    at.push_back(cpu[b]);
                std::nth_element(at.begin(), at.begin() + at.size() / 2, at.end());
                std::fprintf(stderr, " %.2f", at[at.size() / 2] / median);
            }
            std::fprintf(stderr, "\n");
        }
    }
    auto ratios = [](std::vector<double>& v, double& p999, double& largest) {
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        p999 = v[std::min(v.size() - 1, v.size() * 999 / 1000)] / median;
        largest = v.back() / median;
        return median;
    };
    double p999 = 0, largest = 0, wallP999 = 0, wallLargest = 0, replayP999 = 0, replayLargest = 0;
    const double median = ratios(allCpu, p999, largest);
    ratios(allWall, wallP999, wallLargest);
    ratios(replay, replayP999, replayLargest);
    // The stage schedule repeats with the tail's FFT length: the median at each position in it is
    // the cost of that position without the machine's random disturbances.
    double peak = 0;
    for (auto& at : byPosition) {
        std::nth_element(at.begin(), at.begin() + at.size() / 2, at.end());
        peak = std::max(peak, at[at.size() / 2]);
    }
    state.counters["position_peak_over_median"] = peak / median;
    state.counters["median_block_us"] = median * 1e6;
    state.counters["p999_over_median"] = p999;
    state.counters["max_over_median"] = largest;
    state.counters["wall_p999_over_median"] = wallP999;
    state.counters["wall_max_over_median"] = wallLargest;
    state.counters["replay_p999_over_median"] = replayP999;
    state.counters["replay_max_over_median"] = replayLargest;
    state.SetLabel(rig.label());
}
// The blocks right after a set-up or reset, against the median block of a convolver that has
// played longer than its response (every delay-line slot written): the first tail period has no
// completion before it and must not leave its multiplies to one block, and the first blocks
// meet the freshly written state.
void BM_FirstPeriods(benchmark::State& state) {
    EvenCostRig rig(state);
    if (!rig.init()) {
        state.SkipWithError("init failed");
        return;
    }
    const int block = rig.block;
    Convolver& conv = rig.conv;
    float** ins = rig.ins;
    float** outs = rig.outs;
    const int early = 2 * 16384 / block + 2;
    std::vector<double> first, later;
    for (int done = 0; done < rig.seconds * rig.rate + 2 * 16384; done += block)
        conv.process(true, block, ins, outs);
    for (int b = 0; b < 4 * early; ++b) {
        const double c0 = threadCpuSeconds();
        conv.process(true, block, ins, outs);
        later.push_back(threadCpuSeconds() - c0);
    }
    int run = 0;
    for (auto _ : state) {
        // A fresh set-up and a reset in turn, both untimed.
        state.PauseTiming();
        if (run++ % 2 == 0)
            rig.init();
        else
            conv.reset();
        state.ResumeTiming();
        for (int b = 0; b < early; ++b) {
            const double c0 = threadCpuSeconds();
            conv.process(true, block, ins, outs);
            first.push_back(threadCpuSeconds() - c0);
        }
        benchmark::DoNotOptimize(rig.out0.data());
    }
    // Per block position and kind of start the smallest time over the iterations: the schedule's
    // own cost without the machine's interruptions.
    const int runs = static_cast<int>(first.size()) / early;
    double largest = 0.0;
    for (int kind = 0; kind < 2; ++kind)
        for (int b = 0; b < early; ++b) {
            double best = -1.0;
            for (int k = kind; k < runs; k += 2) {
                const double t = first[static_cast<size_t>(k) * early + b];
                best = best < 0.0 ? t : std::min(best, t);
            }
            largest = std::max(largest, best);
        }
    std::sort(later.begin(), later.end());
    const double median = later[later.size() / 2];
    state.counters["first_periods_max_over_median"] = largest / median;
    state.counters["median_block_us"] = median * 1e6;
    state.SetLabel(rig.label());
}
BENCHMARK(BM_FirstPeriods)
    ->Args({3, 176400, 64, 1})
    ->Args({3, 44100, 512, 0})
    ->Args({10, 44100, 512, 1})
    ->Args({3, 96000, 128, 1})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_EvenCost)
    ->Args({3, 44100, 512, 0})
    ->Args({10, 44100, 512, 1})
    ->Args({3, 44100, 512, 1})
    ->Args({10, 44100, 512, 0})
    ->Args({3, 44100, 64, 1})
    ->Args({3, 44100, 128, 1})
    ->Args({3, 44100, 256, 1})
    ->Args({10, 96000, 1024, 1})
    ->Args({3, 176400, 64, 0})
    ->Args({3, 176400, 64, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The machine's own interruptions, against which the block times above are read: a thread that
// only reads the clock sees every stretch it did not run as a gap between two readings. Counters:
// gaps of more than 5 us per second, their mean and largest length, and the share of the time lost.
void BM_MachineGaps(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double gaps = 0, lost = 0, largest = 0, elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto last = start;
        for (auto now = start; now - start < std::chrono::milliseconds(200); now = Clock::now()) {
            const double gap = std::chrono::duration<double>(now - last).count();
            if (gap > 5e-6) {
                gaps += 1;
                lost += gap;
                largest = std::max(largest, gap);
            }
            last = now;
        }
        elapsed += std::chrono::duration<double>(last - start).count();
    }
    state.counters["gaps_per_s"] = gaps / elapsed;
    state.counters["mean_gap_us"] = gaps > 0 ? 1e6 * lost / gaps : 0.0;
    state.counters["largest_gap_us"] = 1e6 * largest;
    state.counters["lost_share"] = lost / elapsed;
}
BENCHMARK(BM_MachineGaps)->Iterations(5)->Unit(benchmark::kMillisecond);

// A forced init with a new 4-channel response over one that played, as the engine's Switch step
// makes it (block 512, true stereo): args response seconds, sample rate, latency exponent.
void BM_HandOver(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(1));
    const int length = static_cast<int>(state.range(0)) * rate;
    const int latencyExponent = static_cast<int>(state.range(2));
    std::vector<std::vector<float>> ir;
    std::vector<const float*> channels;
    for (int c = 0; c < 4; ++c)
        ir.push_back(decayingNoise(length, rate, 11u + static_cast<unsigned>(c)));
    for (const auto& c : ir)
        channels.push_back(c.data());
    std::vector<float> in(512, 0.25f), out0(512), out1(512);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    Convolver convolver;
    convolver.init(2, 4, 2, 512, 3, length, channels.data(), true, true, latencyExponent);
    for (int b = 0; b < 64; ++b)
        convolver.process(true, 512, ins, outs);
    for (auto _ : state) {
        const int result = convolver.init(2, 4, 2, 512, 3, length, channels.data(), true, true, latencyExponent);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_HandOver)
    ->Args({3, 48000, 0})
    ->Args({10, 96000, 0})
    ->Args({3, 48000, 13})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
