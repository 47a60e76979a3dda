// ondevar-soak: loads the built module as a host does and runs it through random sample rates,
// declared and actual block sizes (blocks shorter than declared included), automation of every
// parameter, suspend/resume with block-size changes, chunk round trips and idle calls, for a
// given length of audio. Every output sample must be finite, bounded and normal (or zero); the
// tool prints the slowest block of 64 samples or more against its real-time budget. The host's
// user-interface calls run on a second thread, as in a host; run several times over the same
// seed, it also takes each block's smallest time over the repeats, which leaves the code's own
// cost without the interruptions a shared machine adds at random moments.
#include "HostThread.h"
#include "VstHost.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdint>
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
    "  --repeats N       run the seed N times and also report each block's smallest time (default 1)\n"
    "  --one-thread      make the user-interface calls on the audio thread too\n"
    "  --blocks FILE     write every timed block (its smallest time over the repeats) to FILE as CSV\n"
    "  --quiet           print only the summary\n"
    "  --help            this text\n";

constexpr int kMaxChannels = 8;
constexpr int kMaxBlock = 8192;
// Blocks shorter than this are not compared against their budget: a host's fixed cost per call
// dominates them.
constexpr int kTimedMinFrames = 64;
constexpr size_t kSlowestKept = 5;
constexpr int kMaxRepeats = 100;

struct Options {
    std::string module = ONDEVAR_SOAK_DEFAULT_MODULE;
    std::string blocksFile;
    double seconds = 60.0;
    unsigned seed = 1;
    double limit = 1000.0;
    int repeats = 1;
    bool oneThread = false;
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
        } else if (a == "--one-thread") {
            o.oneThread = true;
        } else if (a == "--repeats" && hasValue) {
            if (!parseDouble(argv[++i], v) || v < 1.0 || v > kMaxRepeats || v != std::floor(v)) {
                std::fprintf(stderr, "ondevar-soak: --repeats takes 1 to %d\n", kMaxRepeats);
                return false;
            }
            o.repeats = static_cast<int>(v);
        } else if (a == "--module" && hasValue) {
            o.module = argv[++i];
        } else if (a == "--blocks" && hasValue) {
            o.blocksFile = argv[++i];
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

// One timed block (64 samples or more): its cost against its real-time budget and where it fell.
struct BlockRecord {
    double ratio = 0.0;     // processor time of the call / real-time budget
    double wallRatio = 0.0; // wall time of the call / real-time budget
    double rate = 0.0;
    int frames = 0;
    int declared = 0;
    int session = 0;
    int mode = -1;             // index into Totals::modeNames, -1 unknown
    long long sinceResume = 0; // calls since the last resume
    long long sinceIdle = 0;   // calls since the last idle call
    long long sinceChunk = -1; // calls since the last chunk round trip of the session, -1 none
    double lastIdle = 0.0;     // wall time of the last idle call before the block, in seconds
    int changed = -1;          // the parameter changed right before the block, -1 none
    long pageFaults = 0;       // page faults the call took
};

struct Totals {
    double audioSeconds = 0.0;
    long long calls = 0;
    long long samples = 0;
    int sessions = 0;
    long long automation = 0;
    long long idles = 0;
    int chunkRoundTrips = 0;
    double largest = 0.0;
    double idleSeconds = 0.0;
    double wallSeconds = 0.0;
    long pageFaults = 0; // page faults taken inside process calls
    long callsWithFaults = 0;
    uint32_t outputHash = 2166136261u; // FNV-1a over the bits of every output sample
    std::vector<BlockRecord> blocks;
    std::vector<std::string> modeNames; // the effect's displays of its reverb mode, as met
};

// Processor time of the calling thread: what a block costs, without the time that other
// processes of a shared machine take from it.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Page faults of the calling thread so far: a process call that takes one waits for the kernel.
long threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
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

// The calls of one run. Processing and automation are made on the calling (audio) thread; what a
// host does from its user-interface thread goes through gui.
class Soak {
public:
    Soak(VstHost& host, HostThread& gui, const Options& o, bool quiet, Totals& totals)
        : _host(host), _gui(gui), _o(o), _quiet(quiet), _t(totals), _gen(o.seed), _input(o.seed + 1) {}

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
        _gui.call([this] { _modeParam = _host.findParam("Rev Mode"); });
        // Every parameter at least once, in a shuffled order, before the random automation.
        for (int p = 0; p < e->numParams; ++p)
            _firstPass.push_back(p);
        std::shuffle(_firstPass.begin(), _firstPass.end(), _gen);

        while (_t.audioSeconds < _o.seconds) {
            if (!session())
                return false;
        }
        _gui.call([this] { _host.stop(); });
        return true;
    }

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
        _gui.call([&] {
            if (_sessions > 1)
                _host.stop();
            _host.configure(rate, declared);
            _host.start();
        });
        _sinceResume = 0;
        _sinceIdle = 0;
        _sinceChunk = -1;
        const double length = uniform(0.5, 4.0);
        const double end = std::min(_t.audioSeconds + length, _o.seconds);
        if (!_quiet)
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
                _gui.call([this] {
                    const auto start = std::chrono::steady_clock::now();
                    _host.idle();
                    _lastIdle =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    _t.idleSeconds += _lastIdle;
                });
                ++_t.idles;
                _sinceIdle = 0;
                nextIdle = _t.audioSeconds + uniform(0.01, 0.05);
            }
            if (_t.audioSeconds >= nextChunk) {
                const bool isProgram = between(0, 1) == 1;
                _gui.call([&] { chunkRoundTrip(isProgram); });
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
            _changed = p;
        }
        _host.levelOutsideProcess = kVstProcessLevelUser;
    }

    // The index of the effect's display of its reverb mode in the names met so far.
    int modeIndex() {
        if (_modeParam < 0)
            return -1;
        AEffect* e = _host.effect();
        const float value = e->getParameter(e, _modeParam);
        if (value != _modeValue || _mode < 0) {
            std::string name;
            _gui.call([&] { name = _host.paramDisplay(_modeParam); });
            auto at = std::find(_t.modeNames.begin(), _t.modeNames.end(), name);
            if (at == _t.modeNames.end())
                at = _t.modeNames.insert(at, name);
            _mode = static_cast<int>(at - _t.modeNames.begin());
            _modeValue = value;
        }
        return _mode;
    }

    bool processBlock(double rate, int declared, int frames) {
        _input.fill(_inPtrs, _ins, frames, rate);
        const long faultsBefore = threadPageFaults();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        _host.process(_inPtrs, _outPtrs, frames);
        const double took = threadSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long faults = threadPageFaults() - faultsBefore;
        _t.pageFaults += faults;
        if (faults > 0)
            ++_t.callsWithFaults;
        ++_t.calls;
        ++_sinceResume;
        ++_sinceIdle;
        if (_sinceChunk >= 0)
            ++_sinceChunk;
        _changed = -1;
        _t.samples += static_cast<long long>(frames) * _outs;
        _t.audioSeconds += frames / rate;
        if (frames >= kTimedMinFrames) {
            const double budget = frames / rate;
            BlockRecord b;
            b.ratio = took / budget;
            b.wallRatio = wall / budget;
            b.rate = rate;
            b.frames = frames;
            b.declared = declared;
            b.session = _sessions;
            b.mode = modeIndex();
            b.sinceResume = _sinceResume;
            b.sinceIdle = _sinceIdle;
            b.sinceChunk = _sinceChunk;
            b.lastIdle = _lastIdle;
            b.changed = _changed;
            b.pageFaults = faults;
            _t.blocks.push_back(b);
        }
        for (int c = 0; c < _outs; ++c)
            for (int i = 0; i < frames; ++i) {
                const float v = _outPtrs[c][i];
                uint32_t bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                _t.outputHash = (_t.outputHash ^ bits) * 16777619u;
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
    void chunkRoundTrip(bool isProgram) {
        AEffect* e = _host.effect();
        if ((e->flags & effFlagsProgramChunks) == 0)
            return;
        void* data = nullptr;
        const VstIntPtr size = _host.dispatch(effGetChunk, isProgram ? 1 : 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return;
        std::vector<char> copy(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        _host.dispatch(effSetChunk, isProgram ? 1 : 0, size, copy.data());
        ++_t.chunkRoundTrips;
    }

    void printParameters() {
        AEffect* e = _host.effect();
        _gui.call([&] {
            for (int p = 0; p < e->numParams; ++p)
                std::fprintf(stderr, "  %2d %-16s %.6f\n", p, _host.paramName(p).c_str(),
                             static_cast<double>(e->getParameter(e, p)));
        });
    }

    VstHost& _host;
    HostThread& _gui;
    const Options& _o;
    const bool _quiet;
    Totals& _t;
    std::mt19937 _gen;
    InputSignal _input;
    int _sessions = 0;
    long long _sinceResume = 0;
    long long _sinceIdle = 0;
    long long _sinceChunk = -1;
    double _lastIdle = 0.0;
    int _changed = -1;
    int _ins = 0, _outs = 0;
    int _modeParam = -1;
    float _modeValue = 0.0f;
    int _mode = -1;
    std::vector<int> _firstPass;
    std::vector<float> _inBuffers[kMaxChannels], _outBuffers[kMaxChannels];
    float* _inPtrs[kMaxChannels] = {};
    float* _outPtrs[kMaxChannels] = {};
};

// One run of the seed with a fresh module instance and settings folder. False when the module
// does not load or an output sample fails its check.
bool runOnce(const Options& o, HostThread& gui, bool quiet, Totals& t) {
    ConfigHome config;
    VstHost host;
    std::string error;
    bool loaded = false;
    gui.call([&] { loaded = host.load(o.module, error); });
    if (!loaded) {
        std::fprintf(stderr, "ondevar-soak: %s\n", error.c_str());
        return false;
    }
    Soak soak(host, gui, o, quiet, t);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = soak.run();
    t.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gui.call([&] { host.unload(); });
    return ok;
}

// The repeats of a seed make the same calls and give the same output, or their times cannot be
// compared block by block.
bool sameRun(const Totals& a, const Totals& b) {
    if (a.calls != b.calls || a.outputHash != b.outputHash || a.blocks.size() != b.blocks.size())
        return false;
    for (size_t k = 0; k < a.blocks.size(); ++k) {
        if (a.blocks[k].frames != b.blocks[k].frames || a.blocks[k].rate != b.blocks[k].rate)
            return false;
    }
    return true;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0.0;
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

// Median, 99.9th percentile and the slowest few of a run's blocks (or of their smallest times),
// each slowest one with the range of its times over the repeats when there are several.
void printBlocks(const char* what, const std::vector<BlockRecord>& blocks, const std::vector<Totals>& runs) {
    std::vector<double> ratios, walls;
    ratios.reserve(blocks.size());
    walls.reserve(blocks.size());
    for (const BlockRecord& b : blocks) {
        ratios.push_back(b.ratio);
        walls.push_back(b.wallRatio);
    }
    std::printf(
        "soak: %s: blocks of %d+ samples against their real-time budget (processor time of the call): "
        "median %.2f %%, 99.9th percentile %.1f %% of %zu blocks (wall time: median %.2f %%, 99.9th "
        "percentile %.1f %%)\n",
        what, kTimedMinFrames, percentile(ratios, 0.5) * 100.0, percentile(ratios, 0.999) * 100.0,
        blocks.size(), percentile(walls, 0.5) * 100.0, percentile(walls, 0.999) * 100.0);
    std::vector<size_t> order(blocks.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    const size_t shown = std::min(kSlowestKept, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(shown), order.end(),
                      [&](size_t x, size_t y) { return blocks[x].ratio > blocks[y].ratio; });
    const std::vector<std::string>& modes = runs.front().modeNames;
    for (size_t k = 0; k < shown; ++k) {
        const BlockRecord& s = blocks[order[k]];
        std::string spread;
        if (runs.size() > 1) {
            double lo = 1e300, hi = 0.0;
            for (const Totals& r : runs) {
                lo = std::min(lo, r.blocks[order[k]].ratio);
                hi = std::max(hi, r.blocks[order[k]].ratio);
            }
            char text[64];
            std::snprintf(text, sizeof text, " (repeats %.1f-%.1f %%)", lo * 100.0, hi * 100.0);
            spread = text;
        }
        std::printf(
            "soak: %s %.1f %% of its budget%s (wall %.1f %%): %d samples at %.0f Hz, declared %d, %s, "
            "session %d, call %lld after resume, %lld after idle%s\n",
            k == 0 ? "slowest block:" : "        then: ", s.ratio * 100.0, spread.c_str(),
            s.wallRatio * 100.0, s.frames, s.rate, s.declared,
            s.mode >= 0 && s.mode < static_cast<int>(modes.size()) ? modes[s.mode].c_str() : "?", s.session,
            s.sinceResume, s.sinceIdle,
            s.sinceChunk >= 0 ? (", " + std::to_string(s.sinceChunk) + " after a chunk round trip").c_str()
                              : "");
    }
}

// Every timed block as one CSV line, for a closer look at where the cost falls.
bool writeBlocks(const std::string& path, const std::vector<BlockRecord>& blocks,
                 const std::vector<std::string>& modes) {
    if (path.empty())
        return true;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "ondevar-soak: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::fputs("index,ratio,wall_ratio,frames,declared,rate,mode,session,since_resume,since_idle,since_chunk,"
               "last_idle_ms,changed_param,page_faults\n",
               f);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const BlockRecord& b = blocks[k];
        std::fprintf(f, "%zu,%.5f,%.5f,%d,%d,%.0f,\"%s\",%d,%lld,%lld,%lld,%.3f,%d,%ld\n", k, b.ratio,
                     b.wallRatio, b.frames, b.declared, b.rate,
                     b.mode >= 0 && b.mode < static_cast<int>(modes.size()) ? modes[b.mode].c_str() : "",
                     b.session, b.sinceResume, b.sinceIdle, b.sinceChunk, b.lastIdle * 1e3, b.changed,
                     b.pageFaults);
    }
    const bool ok = std::fclose(f) == 0;
    if (!ok)
        std::fprintf(stderr, "ondevar-soak: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    HostThread gui(!o.oneThread);
    std::vector<Totals> runs(static_cast<size_t>(o.repeats));
    for (size_t r = 0; r < runs.size(); ++r) {
        const bool ok = runOnce(o, gui, o.quiet || r > 0, runs[r]);
        const Totals& t = runs[r];
        std::printf("soak: %s%.1f s of audio in %lld calls over %d sessions (%.1f s wall, %.1f s in idle); "
                    "%lld parameter changes, %lld idle calls, %d chunk round trips\n",
                    runs.size() > 1 ? ("repeat " + std::to_string(r + 1) + ": ").c_str() : "", t.audioSeconds,
                    t.calls, t.sessions, t.wallSeconds, t.idleSeconds, t.automation, t.idles,
                    t.chunkRoundTrips);
        if (!ok) {
            std::printf("soak: FAILED\n");
            return 1;
        }
        if (r > 0 && !sameRun(runs.front(), t)) {
            std::printf("soak: FAILED: repeat %zu made other calls or gave other output than the first "
                        "(output hash %08x against %08x)\n",
                        r + 1, t.outputHash, runs.front().outputHash);
            return 1;
        }
    }
    const Totals& first = runs.front();
    std::printf("soak: %lld output samples finite, within %g and never subnormal (largest %.3g)%s\n",
                first.samples, o.limit, first.largest, runs.size() > 1 ? ", the same in every repeat" : "");
    std::printf("soak: page faults inside process calls: %ld in %ld of %lld calls (first run)\n",
                first.pageFaults, first.callsWithFaults, first.calls);
    printBlocks(runs.size() > 1 ? "first run" : "run", first.blocks, runs);
    if (runs.size() > 1) {
        for (size_t r = 1; r < runs.size(); ++r) {
            double slowest = 0.0;
            std::vector<double> ratios;
            ratios.reserve(runs[r].blocks.size());
            for (const BlockRecord& b : runs[r].blocks) {
                slowest = std::max(slowest, b.ratio);
                ratios.push_back(b.ratio);
            }
            std::printf("soak: repeat %zu: 99.9th percentile %.1f %%, slowest block %.1f %%\n", r + 1,
                        percentile(ratios, 0.999) * 100.0, slowest * 100.0);
        }
        // Interruptions fall at random moments, the code's own cost in every repeat: each block's
        // smallest time over the repeats is what the block itself costs.
        std::vector<BlockRecord> smallest = first.blocks;
        for (size_t k = 0; k < smallest.size(); ++k) {
            for (const Totals& r : runs) {
                smallest[k].ratio = std::min(smallest[k].ratio, r.blocks[k].ratio);
                smallest[k].wallRatio = std::min(smallest[k].wallRatio, r.blocks[k].wallRatio);
            }
        }
        const std::string what = "smallest of " + std::to_string(runs.size()) + " repeats per block";
        printBlocks(what.c_str(), smallest, runs);
        return writeBlocks(o.blocksFile, smallest, first.modeNames) ? 0 : 1;
    }
    return writeBlocks(o.blocksFile, first.blocks, first.modeNames) ? 0 : 1;
}
