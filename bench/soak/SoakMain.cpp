// ondevar-soak: loads the built module as a host does and runs it through random sample rates,
// declared and actual block sizes (blocks shorter than declared included), automation of every
// parameter, suspend/resume with block-size changes, chunk round trips and idle calls, for a
// given length of audio. Every output sample must be finite, bounded and normal (or zero); the
// tool prints the slowest block of 64 samples or more against its real-time budget.
#include "VstHost.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace vst;

namespace {

const char kUsage[] =
    "usage: ondevar-soak [options]\n"
    "  --module PATH     the module to load (default: the build's staged Ondevar.so)\n"
    "  --seconds S       length of audio to run (default 60)\n"
    "  --seed N          random seed (default 1)\n"
    "  --limit X         largest output magnitude accepted (default 1000)\n"
    "  --quiet           print only the summary\n"
    "  --help            this text\n";

constexpr int kMaxChannels = 8;
constexpr int kMaxBlock = 8192;
// Blocks shorter than this are not compared against their budget: a host's fixed cost per call
// dominates them.
constexpr int kTimedMinFrames = 64;
constexpr size_t kSlowestKept = 5;

struct Options {
    std::string module = ONDEVAR_SOAK_DEFAULT_MODULE;
    double seconds = 60.0;
    unsigned seed = 1;
    double limit = 1000.0;
    bool quiet = false;
};

bool parseDouble(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        double v = 0.0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--quiet") {
            o.quiet = true;

        } else if (a == "--module" && hasValue) {
            o.module = argv[++i];
        } else if ((a == "--seconds" || a == "--seed" || a == "--limit") && hasValue) {
            if (!parseDouble(argv[++i], v) || v < 0.0 || v > 1e9) {
                std::fprintf(stderr, "ondevar-soak: bad value for %s\n", a.c_str());
                return false;
            }
            if (a == "--seconds")
                o.seconds = v;
            else if (a == "--seed")
                o.seed = static_cast<unsigned>(v);
            else
                o.limit = v;
        } else {
            std::fprintf(stderr, "ondevar-soak: unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

// A private settings folder for the effect, removed at the end, so that the soak neither reads
// nor changes the user's stored settings.
struct ConfigHome {
    std::string path;
    ConfigHome() {
        char pattern[] = "/tmp/ondevar-soak-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
            setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        }
    }
    ~ConfigHome() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// The input: noise bursts, sines and silences of random lengths and levels (the silences let the
// tails decay towards the subnormal range).
class InputSignal {
public:
    explicit InputSignal(unsigned seed) : _gen(seed) {}

    void fill(float* const* channels, int count, int frames, double rate) {
        for (int i = 0; i < frames; ++i) {
            if (_left-- <= 0)
                nextSegment(rate);
            float l = 0.0f, r = 0.0f;
            if (_kind == 1) {
                l = _level * _noise(_gen);
                r = _level * _noise(_gen);
            } else if (_kind == 2) {
                _phase += _increment;
                if (_phase > 6.283185307179586)
                    _phase -= 6.283185307179586;
                l = r = _level * static_cast<float>(std::sin(_phase));
            }
            for (int c = 0; c < count; ++c)
                channels[c][i] = c % 2 == 0 ? l : r;
        }
    }

private:
    void nextSegment(double rate) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        _kind = static_cast<int>(_gen() % 3); // 0 silence, 1 noise, 2 sine
        _left = static_cast<long long>((0.05 + unit(_gen) * 1.5) * rate);
        _level = static_cast<float>(std::pow(10.0, -unit(_gen) * 3.0) * 0.5);
        _increment = 6.283185307179586 * (30.0 + unit(_gen) * 8000.0) / rate;
    }

    std::mt19937 _gen;
    std::uniform_real_distribution<float> _noise{-1.0f, 1.0f};
    int _kind = 0;
    long long _left = 0;
    float _level = 0.0f;
    double _phase = 0.0;
    double _increment = 0.0;
};

struct SlowBlock {
    double ratio = 0.0;     // processor time of the call / real-time budget
    double wallRatio = 0.0; // wall time of the call / real-time budget
    long long sinceResume = 0; // calls since the last resume
    long long sinceIdle = 0;   // calls since the last idle call
    long long sinceChunk = -1; // calls since the last chunk round trip of the session, -1 none
    int session = 0;
    int frames = 0;
    int declared = 0;
    double rate = 0.0;
    std::string mode; // the effect's display of its reverb mode
};

struct Totals {
    double audioSeconds = 0.0;
    long long calls = 0;
    long long timedBlocks = 0;
    long long samples = 0;
    int sessions = 0;
    long long automation = 0;
    long long idles = 0;
    int chunkRoundTrips = 0;
    double largest = 0.0;
    double idleSeconds = 0.0;
    std::vector<double> ratios;
    std::vector<double> wallRatios;
    std::vector<SlowBlock> slowest; // the slowest few, slowest first
};

// Processor time of the calling thread: what a block costs, without the time that other
// processes of a shared machine take from it.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

const char* sampleProblem(float v, double limit) {
    if (!std::isfinite(v))
        return "not finite";
    if (std::fabs(v) > limit)
        return "beyond the limit";
    if (std::fpclassify(v) == FP_SUBNORMAL)
        return "subnormal";
    return nullptr;
}

class Soak {
public:
    Soak(VstHost& host, const Options& o) : _host(host), _o(o), _gen(o.seed), _input(o.seed + 1) {}

    bool run() {
        AEffect* e = _host.effect();
        _ins = std::clamp(e->numInputs, 0, kMaxChannels);
        _outs = std::clamp(e->numOutputs, 0, kMaxChannels);
        for (int c = 0; c < kMaxChannels; ++c) {
            _inBuffers[c].assign(kMaxBlock, 0.0f);
            _outBuffers[c].assign(kMaxBlock, 0.0f);
            _inPtrs[c] = _inBuffers[c].data();
            _outPtrs[c] = _outBuffers[c].data();
        }
        _modeParam = _host.findParam("Rev Mode");
        // Every parameter at least once, in a shuffled order, before the random automation.
        for (int p = 0; p < e->numParams; ++p)
            _firstPass.push_back(p);
        std::shuffle(_firstPass.begin(), _firstPass.end(), _gen);

        while (_t.audioSeconds < _o.seconds) {
            if (!session())
                return false;
        }
        _host.stop();
        return true;
    }

    const Totals& totals() const { return _t; }

private:
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(_gen); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(_gen); }

    double pickRate() {
        static const double kRates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
        if (chance(0.15))
            return std::round(uniform(22050.0, 192000.0)); // an unusual rate
        return kRates[between(0, 7)];
    }
    int pickBlock() {
        static const int kBlocks[] = {32, 64, 128, 256, 512, 1024, 2048, 4096};
        if (chance(0.2))
            return between(16, kMaxBlock);
        return kBlocks[between(0, 7)];
    }

    // One resume .. suspend stretch at one rate and declared block size.
    bool session() {
        const double rate = _sessions == 0 ? 44100.0 : pickRate();
        const int declared = _sessions == 0 ? 512 : pickBlock();
        ++_sessions;
        ++_t.sessions;
        if (_sessions > 1)
            _host.stop();
        _host.configure(rate, declared);
        _host.start();
        _sinceResume = 0;
        _sinceIdle = 0;
        _sinceChunk = -1;
        const double length = uniform(0.5, 4.0);
        const double end = std::min(_t.audioSeconds + length, _o.seconds);
        if (!_o.quiet)
            std::printf("session %d: %.0f Hz, block %d, %.2f s\n", _sessions, rate, declared,
                        end - _t.audioSeconds);
        // How a host splits its blocks in this session: always full, steadily shorter, or irregular.
        const int style = between(0, 2);
        const int steady = between(1, declared);
        double nextIdle = _t.audioSeconds;
        double nextChunk = _t.audioSeconds + uniform(0.2, 3.0);
        while (_t.audioSeconds < end) {
            int frames = declared;
            if (style == 1)
                frames = steady;
            else if (style == 2 && chance(0.6))
                frames = between(1, declared);
            automate(rate, frames);
            if (!processBlock(rate, declared, frames))
                return false;
            if (_t.audioSeconds >= nextIdle) {
                // The host's GUI thread idles about every 30 ms (of audio time, so that a seed
                // repeats its run).
                const auto start = std::chrono::steady_clock::now();
                _host.idle();
                const double took =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                _t.idleSeconds += took;
                ++_t.idles;
                _sinceIdle = 0;
                nextIdle = _t.audioSeconds + uniform(0.01, 0.05);
            }
            if (_t.audioSeconds >= nextChunk) {
                chunkRoundTrip();
                _sinceChunk = 0;
                nextChunk = _t.audioSeconds + uniform(0.5, 5.0);
            }
        }
        return true;
    }

    // About 30 parameter changes per second of audio, made as a host automates: from the audio
    // thread, between blocks.
    void automate(double rate, int frames) {
        AEffect* e = _host.effect();
        if (e->numParams < 1)
            return;
        double expected = 30.0 * frames / rate;
        _host.levelOutsideProcess = kVstProcessLevelRealtime;
        while (expected > 0.0) {
            if (!chance(std::min(expected, 1.0)))
                break;
            expected -= 1.0;
            int p = between(0, e->numParams - 1);
            if (!_firstPass.empty()) {
                p = _firstPass.back();
                _firstPass.pop_back();
            }
            float v = static_cast<float>(uniform(0.0, 1.0));
            if (chance(0.2))
                v = chance(0.5) ? 0.0f : 1.0f;
            e->setParameter(e, p, v);
            ++_t.automation;
        }
        _host.levelOutsideProcess = kVstProcessLevelUser;
    }

    bool processBlock(double rate, int declared, int frames) {
        _input.fill(_inPtrs, _ins, frames, rate);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        _host.process(_inPtrs, _outPtrs, frames);
        const double took = threadSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++_t.calls;
        ++_sinceResume;
        ++_sinceIdle;
        if (_sinceChunk >= 0)
            ++_sinceChunk;
        _t.samples += static_cast<long long>(frames) * _outs;
        _t.audioSeconds += frames / rate;
        if (frames >= kTimedMinFrames) {
            const double budget = frames / rate;
            const double ratio = took / budget;
            _t.ratios.push_back(ratio);
            _t.wallRatios.push_back(wall / budget);
            ++_t.timedBlocks;
            if (_t.slowest.size() < kSlowestKept || ratio > _t.slowest.back().ratio) {
                const SlowBlock b{ratio,      wall / budget, _sinceResume, _sinceIdle, _sinceChunk,
                                  _sessions,  frames,        declared,     rate,
                                  _modeParam >= 0 ? _host.paramDisplay(_modeParam) : ""};
                auto at = std::find_if(_t.slowest.begin(), _t.slowest.end(),
                                       [ratio](const SlowBlock& x) { return x.ratio < ratio; });
                _t.slowest.insert(at, b);
                if (_t.slowest.size() > kSlowestKept)
                    _t.slowest.pop_back();
            }
        }
        for (int c = 0; c < _outs; ++c)
            for (int i = 0; i < frames; ++i) {
                const float v = _outPtrs[c][i];
                _t.largest = std::max(_t.largest, static_cast<double>(std::fabs(v)));
                if (const char* problem = sampleProblem(v, _o.limit)) {
                    std::fprintf(stderr,
                                 "ondevar-soak: output %d sample %d of a %d-frame block (declared %d, %.0f Hz) "
                                 "at %.3f s is %s: %g\n",
                                 c, i, frames, declared, rate, _t.audioSeconds, problem, static_cast<double>(v));
                    printParameters();
                    return false;
                }
            }
        return true;
    }

    // Takes the effect's chunk (bank or program) and gives it back, as a host saving and restoring
    // a project does.
    void chunkRoundTrip() {
        AEffect* e = _host.effect();
        if ((e->flags & effFlagsProgramChunks) == 0)
            return;
        const int isProgram = between(0, 1);
        void* data = nullptr;
        const VstIntPtr size = _host.dispatch(effGetChunk, isProgram, 0, &data);
        if (size <= 0 || data == nullptr)
            return;
        std::vector<char> copy(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        _host.dispatch(effSetChunk, isProgram, size, copy.data());
        ++_t.chunkRoundTrips;
    }

    void printParameters() {
        AEffect* e = _host.effect();
        for (int p = 0; p < e->numParams; ++p)
            std::fprintf(stderr, "  %2d %-16s %.6f\n", p, _host.paramName(p).c_str(),
                         static_cast<double>(e->getParameter(e, p)));
    }

    VstHost& _host;
    const Options& _o;
    std::mt19937 _gen;
    InputSignal _input;
    Totals _t;
    int _sessions = 0;
    long long _sinceResume = 0;
    long long _sinceIdle = 0;
    long long _sinceChunk = -1;
    int _ins = 0, _outs = 0;
    int _modeParam = -1;
    std::vector<int> _firstPass;
    std::vector<float> _inBuffers[kMaxChannels], _outBuffers[kMaxChannels];
    float* _inPtrs[kMaxChannels] = {};
    float* _outPtrs[kMaxChannels] = {};
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0.0;
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ConfigHome config;
    VstHost host;
    std::string error;
    if (!host.load(o.module, error)) {
        std::fprintf(stderr, "ondevar-soak: %s\n", error.c_str());
        return 1;
    }
    Soak soak(host, o);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = soak.run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    host.unload();
    const Totals& t = soak.totals();
    std::printf("soak: %.1f s of audio in %lld calls over %d sessions (%.1f s wall, %.1f s in idle); "
                "%lld parameter changes, %lld idle calls, %d chunk round trips\n",
                t.audioSeconds, t.calls, t.sessions, wall, t.idleSeconds, t.automation, t.idles,
                t.chunkRoundTrips);
    if (!ok) {
        std::printf("soak: FAILED\n");
        return 1;
    }
    std::printf("soak: %lld output samples finite, within %g and never subnormal (largest %.3g)\n", t.samples,
                o.limit, t.largest);
    std::printf("soak: blocks of %d+ samples against their real-time budget (processor time of the call): "
                "median %.2f %%, 99.9th percentile %.1f %% of %lld blocks (wall time: median %.2f %%, 99.9th "
                "percentile %.1f %%)\n",
                kTimedMinFrames, percentile(t.ratios, 0.5) * 100.0, percentile(t.ratios, 0.999) * 100.0,
                t.timedBlocks, percentile(t.wallRatios, 0.5) * 100.0, percentile(t.wallRatios, 0.999) * 100.0);
    for (size_t k = 0; k < t.slowest.size(); ++k) {
        const SlowBlock& s = t.slowest[k];
        std::printf("soak: %s %.1f %% of its budget (wall %.1f %%): %d samples at %.0f Hz, declared %d, %s, "
                    "session %d, call %lld after resume, %lld after idle%s\n",
                    k == 0 ? "slowest block:" : "        then: ", s.ratio * 100.0, s.wallRatio * 100.0, s.frames,
                    s.rate, s.declared, s.mode.c_str(), s.session, s.sinceResume, s.sinceIdle,
                    s.sinceChunk >= 0 ? (", " + std::to_string(s.sinceChunk) + " after a chunk round trip").c_str()
                                      : "");
    }
    return 0;
}
