// ondevar-host: a small command-line VST 2 host for Linux modules.
//   info MODULE                      the effect's names, counts, flags, id, delay and parameters
//   render MODULE IN.wav OUT.wav     runs an audio file through the effect
//   chunk get MODULE FILE            writes the effect's chunk to FILE
//   chunk set MODULE FILE            restores FILE as the effect's chunk, then prints the parameters
//   editor MODULE                    opens the effect's editor in a window of its own and runs it,
//                                    with audio from a file and a close and reopen on the way
#include "HostWindow.h"
#include "PngWriter.h"
#include "VstHost.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace vst;

namespace {

const char kUsage[] =
    "usage: ondevar-host info MODULE [options]\n"
    "       ondevar-host render MODULE IN.wav OUT.wav [options]\n"
    "       ondevar-host chunk get MODULE FILE [options]\n"
    "       ondevar-host chunk set MODULE FILE [options]\n"
    "       ondevar-host editor MODULE [--seconds N] [--png FILE] [options]\n"
    "\n"
    "options:\n"
    "  --param ID=VALUE      set a parameter (index or name) to a value 0..1 before processing\n"
    "                        (repeatable; a name may contain blanks: --param \"Rev Mode=0.25\")\n"
    "  --chunk FILE          restore a chunk before the parameters are set\n"
    "  --program            the chunk is a program chunk (default: a bank chunk)\n"
    "  --block N             block size in frames (default 512)\n"
    "  --rate HZ             sample rate (default: the input file's, else 44100)\n"
    "  --tail SECONDS        render this much silence after the input (default 0)\n"
    "  --idle N              call the effect's idle after every N blocks (default 1, 0 = never)\n"
    "  --offline             answer process level 4 (offline) instead of 1 and 2\n"
    "  --seconds N           editor: run this long (default: until the window is closed)\n"
    "  --png FILE            editor: save a screenshot of the window when it ends\n"
    "  --reopen-at N         editor: close it after N seconds and open it again in a new window\n"
    "  --input IN.wav        editor: play this file into the effect (once, then silence)\n"
    "  --output OUT.wav      editor: write what the effect gives while the editor runs\n"
    "  --save-chunk FILE     editor: write the effect's chunk when the editor has closed\n"
    "  --help                this text\n";

// The defaults hold when an option is absent. A rate of 0 means not given, seconds of 0 means no
// time limit, and a negative reopenAt means no reopening, since 0 is a valid time for it.
struct Options {
    std::vector<std::string> params;
    std::string chunkFile;
    bool programChunk = false;
    int block = 512;
    double rate = 0.0;
    double tail = 0.0;
    int idleEvery = 1;
    bool offline = false;
    double seconds = 0.0;
    std::string pngFile;
    double reopenAt = -1.0;
    std::string inputFile;
    std::string outputFile;
    std::string saveChunkFile;
};

// The whole text must be one finite number: "0.25" and "1e3" pass, while "12x", "inf", "nan" and
// an empty text fail. out may have been written even when the result is false.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(out);
}

// Splits the options off args; false on an unknown or incomplete option.
bool parseOptions(std::vector<std::string>& args, Options& o) {
    // Arguments that are not options collect here in their order, so options may stand before,
    // between or after them. args is replaced only when everything parsed.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again. Whatever follows is taken, even a text that begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "ondevar-host: %s needs a value\n", a.c_str());
                return false;
            }
            out = args[++i];
            return true;
        };
        // The options that name a file.
        const std::pair<const char*, std::string*> files[] = {{"--chunk", &o.chunkFile},
                                                              {"--png", &o.pngFile},
                                                              {"--input", &o.inputFile},
                                                              {"--output", &o.outputFile},
                                                              {"--save-chunk", &o.saveChunkFile}};
        // Stays null unless the argument is one of the file options; otherwise it points at the
        // field that receives the path.
        std::string* file = nullptr;
        for (const auto& f : files)
            if (a == f.first)
                file = f.second;
        std::string v;
        double n = 0.0;
        if (file != nullptr) {
            if (!value(*file))
                return false;
        } else if (a == "--param") {
            if (!value(v))
                return false;
            o.params.push_back(v);
        } else if (a == "--program") {
            o.programChunk = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--block" || a == "--rate" || a == "--tail" || a == "--idle" || a == "--seconds" ||
                   a == "--reopen-at") {
            if (!value(v))
                return false;
            // This covers the numeric options together, so each branch below can rely on a finite
            // number that is not negative.
            if (!parseNumber(v, n) || n < 0.0) {
                std::fprintf(stderr, "ondevar-host: bad value for %s: %s\n", a.c_str(), v.c_str());
                return false;
            }
            if (a == "--block") {
                // Fractions are refused, not rounded, so 512.5 is an error. The upper limit also
                // keeps the cast to int within range.
                if (n < 1.0 || n > 1 << 20 || n != std::floor(n)) {
                    std::fprintf(stderr, "ondevar-host: block size must be 1..1048576\n");
                    return false;
                }
                o.block = static_cast<int>(n);
            } else if (a == "--rate") {
                if (n < 1000.0 || n > 1536000.0) {
                    std::fprintf(stderr, "ondevar-host: sample rate must be 1000..1536000\n");
                    return false;
                }
                o.rate = n;
            } else if (a == "--tail") {
                // Longer times are cut to an hour without a message, which also bounds the frame
                // count computed from them.
                o.tail = std::min(n, 3600.0);
            } else if (a == "--seconds") {
                o.seconds = std::min(n, 86400.0);
            } else if (a == "--reopen-at") {
                o.reopenAt = std::min(n, 86400.0);
            } else {
                // The cap keeps the cast within int. A fraction is dropped, so 2.7 acts as 2, and
                // 0.5 becomes 0, which turns idle calls off.
                o.idleEvery = static_cast<int>(std::min(n, 1e9));
            }
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::fprintf(stderr, "ondevar-host: unknown option %s\n", a.c_str());
            return false;
        } else {
            rest.push_back(a);
        }
    }
    args = rest;
    return true;
}

// Joins the names of the set bits with blanks, in table order, such as "HasEditor CanReplacing".
// Bits that are not in the table are left out, so "none" can also stand for unlisted ones.
std::string flagNames(VstInt32 flags) {
    static const struct {
        VstInt32 flag;
        const char* name;
    } kFlags[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsCanMono, "CanMono"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::string out;
    for (const auto& f : kFlags) {
        if ((flags & f.flag) != 0)
            out += (out.empty() ? "" : " ") + std::string(f.name);
    }
    return out.empty() ? "none" : out;
}

// Reads the id as four characters, highest byte first, and puts a dot for each one outside
// printable ASCII: 0x41420043 gives "AB.C".
std::string fourCCText(VstInt32 id) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xff);
        out += (c >= 32 && c < 127) ? c : '.';
    }
    return out;
}

// Replaces the contents of out with the whole file. An empty file counts as success and leaves out
// empty.
bool readFile(const std::string& path, std::vector<char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Without a chunk file there is nothing to do, and that is success, so prepare can call this for
// every command.
bool restoreChunk(VstHost& host, const Options& o) {
    if (o.chunkFile.empty())
        return true;
    std::vector<char> bytes;
    if (!readFile(o.chunkFile, bytes)) {
        std::fprintf(stderr, "ondevar-host: cannot read chunk file %s\n", o.chunkFile.c_str());
        return false;
    }
    if ((host.effect()->flags & effFlagsProgramChunks) == 0) {
        std::fprintf(stderr, "ondevar-host: the effect does not take chunks\n");
        return false;
    }
    // The index tells a program chunk (1) from a bank chunk (0), and value carries the size in
    // bytes. The buffer is gone when this function returns, so the pointer holds only during the
    // call.
    host.dispatch(effSetChunk, o.programChunk ? 1 : 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
    return true;
}

// Sets the parameters in command-line order, so a repeated one ends at its last value. An entry
// that fails stops the run, but those before it are already set.
bool applyParams(VstHost& host, const Options& o) {
    AEffect* e = host.effect();
    for (const std::string& p : o.params) {
        // Splits at the last equals sign, so a name may contain one itself: "A=B=0.5" gives the
        // key "A=B" and the value 0.5.
        const size_t eq = p.rfind('=');
        double value = 0.0;
        if (eq == std::string::npos || !parseNumber(p.substr(eq + 1), value)) {
            std::fprintf(stderr, "ondevar-host: --param wants ID=VALUE, got %s\n", p.c_str());
            return false;
        }
        const std::string key = p.substr(0, eq);
        double index = -1.0;
        // A whole number is taken as an index before any name is tried. For a key such as "3.5" or
        // "Rev Mode" the id stays -1 and the name search follows.
        int id = parseNumber(key, index) && index == std::floor(index) ? static_cast<int>(index) : -1;
        if (id < 0)
            id = host.findParam(key);
        // Catches both a name that was not found and an index beyond the effect's count, before
        // setParameter sees it.
        if (id < 0 || id >= e->numParams) {
            std::fprintf(stderr, "ondevar-host: no parameter %s\n", key.c_str());
            return false;
        }
        e->setParameter(e, id, static_cast<float>(value));
    }
    return true;
}

// Loads the module, sets rate and block size, restores the chunk and sets the parameters.
bool prepare(VstHost& host, const std::string& module, const Options& o, double rate) {
    // Set before load, because the effect may ask for the process level as early as its entry
    // call.
    if (o.offline) {
        host.levelOutsideProcess = kVstProcessLevelOffline;
        host.levelInProcess = kVstProcessLevelOffline;
    }
    std::string error;
    if (!host.load(module, error)) {
        std::fprintf(stderr, "ondevar-host: %s\n", error.c_str());
        return false;
    }
    host.configure(rate, o.block);
    // The chunk goes first, so that single parameters given on the command line override what it
    // restored. If the chunk fails, no parameter is set.
    return restoreChunk(host, o) && applyParams(host, o);
}

// Prints index, name, display text, label and raw value for each parameter. The texts come through
// the dispatcher and the value straight from getParameter.
void printParams(VstHost& host) {
    AEffect* e = host.effect();
    for (int i = 0; i < e->numParams; ++i) {
        std::printf("  %3d  %-24s %-16s %-8s %.6f\n", i, host.paramName(i).c_str(),
                    host.paramDisplay(i).c_str(), host.paramLabel(i).c_str(), e->getParameter(e, i));
    }
}

// The commands share their exit codes: 2 for wrong usage, 1 for a failure while running, 0 for
// success. Since prepare runs first, the values shown include a chunk and parameters given as
// options.
int commandInfo(const std::vector<std::string>& args, const Options& o) {
    if (args.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    VstHost host;
    if (!prepare(host, args[0], o, o.rate > 0.0 ? o.rate : 44100.0))
        return 1;
    AEffect* e = host.effect();
    std::printf("effect name:    %s\n", host.effectName().c_str());
    std::printf("vendor:         %s\n", host.vendorString().c_str());
    std::printf("product:        %s\n", host.productString().c_str());
    std::printf("vendor version: %ld\n", static_cast<long>(host.dispatch(effGetVendorVersion)));
    std::printf("vst version:    %ld\n", static_cast<long>(host.dispatch(effGetVstVersion)));
    std::printf("unique id:      %s (0x%08x)\n", fourCCText(e->uniqueID).c_str(),
                static_cast<unsigned>(e->uniqueID));
    std::printf("inputs:         %d\n", e->numInputs);
    std::printf("outputs:        %d\n", e->numOutputs);
    std::printf("programs:       %d\n", e->numPrograms);
    std::printf("program:        %s\n", host.programName().c_str());
    std::printf("parameters:     %d\n", e->numParams);
    std::printf("flags:          %s\n", flagNames(e->flags).c_str());
    std::printf("initial delay:  %d\n", e->initialDelay);
    std::printf("category:       %ld\n", static_cast<long>(host.dispatch(effGetPlugCategory)));
    printParams(host);
    return 0;
}

int commandRender(const std::vector<std::string>& args, const Options& o) {
    if (args.size() != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    SF_INFO inInfo{};
    // The input is opened before the module because its sample rate is the default for the effect.
    SNDFILE* in = sf_open(args[1].c_str(), SFM_READ, &inInfo);
    if (in == nullptr) {
        std::fprintf(stderr, "ondevar-host: cannot read %s: %s\n", args[1].c_str(), sf_strerror(nullptr));
        return 1;
    }
    // An explicit rate is used for the effect and for the output file. The samples are not
    // resampled, so a different rate changes the speed at which the result plays.
    const double rate = o.rate > 0.0 ? o.rate : inInfo.samplerate;
    VstHost host;
    if (!prepare(host, args[0], o, rate)) {
        sf_close(in);
        return 1;
    }
    AEffect* e = host.effect();
    const int ins = std::max(e->numInputs, 0);
    const int outs = std::max(e->numOutputs, 0);
    // An effect without outputs leaves nothing to write. The limit of 64 bounds the buffers, whose
    // sizes come from the module's own counts.
    if (outs < 1 || outs > 64 || ins > 64) {
        std::fprintf(stderr, "ondevar-host: the effect has %d inputs and %d outputs\n", ins, outs);
        sf_close(in);
        return 1;
    }
    SF_INFO outInfo{};
    // The file header holds a whole number of Hz, so a fractional rate is rounded here, while the
    // effect has been given the unrounded one.
    outInfo.samplerate = static_cast<int>(std::lround(rate));
    outInfo.channels = outs;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(args[2].c_str(), SFM_WRITE, &outInfo);
    if (out == nullptr) {
        std::fprintf(stderr, "ondevar-host: cannot write %s: %s\n", args[2].c_str(), sf_strerror(nullptr));
        sf_close(in);
        return 1;
    }

    const int block = o.block;
    const int fileChannels = inInfo.channels;
    std::vector<float> interleavedIn(static_cast<size_t>(block) * fileChannels);
    std::vector<float> interleavedOut(static_cast<size_t>(block) * outs);
    // There is at least one input buffer even for an effect without inputs, so the pointer array
    // is not empty. That spare buffer stays silent, as the fill loop covers only ins channels.
    std::vector<std::vector<float>> inBuffers(std::max(ins, 1), std::vector<float>(block));
    std::vector<std::vector<float>> outBuffers(outs, std::vector<float>(block));
    // The pointers stay valid because neither the buffers nor the lists that hold them change size
    // after this.
    std::vector<float*> inPtrs, outPtrs;
    for (auto& b : inBuffers)
        inPtrs.push_back(b.data());
    for (auto& b : outBuffers)
        outPtrs.push_back(b.data());

    host.start();
    long long tailFrames = static_cast<long long>(o.tail * rate);
    long long frames = 0;
    int blocks = 0;
    bool inputDone = false;
    // Each pass renders one block of input, of tail, or of both. With 1000 input frames, a block
    // of 512 and a tail of 100, the counts are 512, 488 + 24 = 512 and 76; the fourth pass finds 0
    // and ends the loop.
    while (true) {
        int n = 0;
        if (!inputDone) {
            n = static_cast<int>(sf_readf_float(in, interleavedIn.data(), block));
            // A short read marks the end of the input. When the length is an exact multiple of the
            // block, the end shows only in one more read, which returns 0.
            if (n < block)
                inputDone = true;
        }
        // Input channel c takes file channel c; a file with fewer channels repeats its last.
        for (int c = 0; c < ins; ++c) {
            const int fc = std::min(c, fileChannels - 1);
            // The whole block is written, not just n frames, because the tail frames added below
            // take their silence from the part after n.
            for (int i = 0; i < block; ++i)
                inBuffers[c][i] = i < n ? interleavedIn[static_cast<size_t>(i) * fileChannels + fc] : 0.0f;
        }
        int count = n;
        // Fills the rest of the block from the tail, so input and tail join without a gap and only
        // the last block can be short.
        if (count < block && inputDone) {
            const long long more = std::min<long long>(block - count, tailFrames);
            tailFrames -= more;
            count += static_cast<int>(more);
        }
        if (count == 0)
            break;
        // count may be smaller than the block size given to the effect in prepare, but never
        // larger.
        host.process(inPtrs.data(), outPtrs.data(), count);
        for (int i = 0; i < count; ++i) {
            // Frame by frame, as the file wants it: with two outputs, frame 3 of channel 1 lands
            // at 3 * 2 + 1 = 7.
            for (int c = 0; c < outs; ++c)
                interleavedOut[static_cast<size_t>(i) * outs + c] = outBuffers[c][i];
        }
        if (sf_writef_float(out, interleavedOut.data(), count) != count) {
            std::fprintf(stderr, "ondevar-host: cannot write %s: %s\n", args[2].c_str(), sf_strerror(out));
            sf_close(out);
            sf_close(in);
            // The effect is still running here; the destructor of host stops and closes it.
            return 1;
        }
        frames += count;
        ++blocks;
        // Counted in blocks, so with an interval of 4 the idle call comes after blocks 4, 8, 12
        // and so on. The zero test must come first, as it guards the division.
        if (o.idleEvery > 0 && blocks % o.idleEvery == 0)
            host.idle();
    }
    host.stop();
    sf_close(in);
    // Closing completes the file, so an error here means the output cannot be relied on, even
    // though each write succeeded.
    if (sf_close(out) != 0) {
        std::fprintf(stderr, "ondevar-host: cannot finish %s\n", args[2].c_str());
        return 1;
    }
    std::printf("rendered %lld frames (%d blocks of %d) at %.0f Hz into %s\n", frames, blocks, block, rate,
                args[2].c_str());
    return 0;
}

// Writes the effect's bank (or program) chunk into a file; false, said on stderr, when there is none.
bool writeChunk(VstHost& host, bool program, const std::string& path) {
    if ((host.effect()->flags & effFlagsProgramChunks) == 0) {
        std::fprintf(stderr, "ondevar-host: the effect does not give chunks\n");
        return false;
    }
    void* data = nullptr;
    // The effect sets data to memory of its own and returns the size in bytes. The memory is not
    // freed here and is written out before the effect is called again.
    const VstIntPtr size = host.dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr) {
        std::fprintf(stderr, "ondevar-host: the effect gave no chunk\n");
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the test so that errors from the final flush count too. A file that could not
    // be opened also ends up here, since the stream keeps its failed state.
    file.close();
    if (!file) {
        std::fprintf(stderr, "ondevar-host: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %ld bytes to %s\n", static_cast<long>(size), path.c_str());
    return true;
}

int commandChunk(const std::vector<std::string>& args, const Options& o) {
    if (args.size() != 3 || (args[0] != "get" && args[0] != "set")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const bool get = args[0] == "get";
    // A copy, because set puts its FILE argument in place of a --chunk option and lets prepare do
    // the restoring. For get, a --chunk option still applies, so the chunk written reflects it and
    // the parameters given.
    Options options = o;
    if (!get)
        options.chunkFile = args[2];
    VstHost host;
    if (!prepare(host, args[1], options, o.rate > 0.0 ? o.rate : 44100.0))
        return 1;
    if (!get) {
        printParams(host);
        return 0;
    }
    return writeChunk(host, o.programChunk, args[2]) ? 0 : 1;
}

// The audio of the editor command: an input file played once (then silence) and the effect's
// output written to a file, both optional.
class EditorAudio {
public:
    // Closing completes the output file on every way out of the editor command, early returns
    // included.
    ~EditorAudio() {
        if (_out != nullptr)
            sf_close(_out);
    }
    // Reads the input into memory in full, so that no input file is read while the editor runs.
    // Without an input file _frames stays 0 and fill gives silence. outs must be the number of
    // buffers later passed to write, as it sets the channel count of the file.
    bool open(const Options& o, double rate, int outs) {
        if (!o.inputFile.empty()) {
            SF_INFO info{};
            SNDFILE* in = sf_open(o.inputFile.c_str(), SFM_READ, &info);
            if (in == nullptr) {
                std::fprintf(stderr, "ondevar-host: cannot read %s: %s\n", o.inputFile.c_str(), sf_strerror(nullptr));
                return false;
            }
            // At most ten minutes of it.
            const sf_count_t frames = std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(rate * 600.0));
            _channels = std::max(info.channels, 1);
            _input.assign(static_cast<std::size_t>(std::max<sf_count_t>(frames, 0)) * _channels, 0.0f);
            // The count really read is kept, so a file shorter than its header says turns to
            // silence where its data ends.
            _frames = sf_readf_float(in, _input.data(), frames);
            sf_close(in);
        }
        if (!o.outputFile.empty()) {
            SF_INFO info{};
            info.samplerate = static_cast<int>(std::lround(rate));
            info.channels = outs;
            info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            _out = sf_open(o.outputFile.c_str(), SFM_WRITE, &info);
            if (_out == nullptr) {
                std::fprintf(stderr, "ondevar-host: cannot write %s: %s\n", o.outputFile.c_str(), sf_strerror(nullptr));
                return false;
            }
        }
        return true;
    }
    // The next block of the input file into the effect's inputs (silence after its end).
    void fill(std::vector<std::vector<float>>& inputs, int frames) {
        for (std::size_t c = 0; c < inputs.size(); ++c) {
            // Inputs beyond the file's channels repeat its last one, so a mono file feeds both
            // sides of a stereo effect.
            const int fc = std::min(static_cast<int>(c), _channels - 1);
            for (int i = 0; i < frames; ++i) {
                const sf_count_t at = _position + i;
                // The end is tested for each sample: with 1000 frames and blocks of 512, the
                // second block holds 488 frames of input and 24 of silence. The position keeps
                // growing after that.
                inputs[c][i] = at < _frames ? _input[static_cast<std::size_t>(at) * _channels + fc] : 0.0f;
            }
        }
        _position += frames;
    }
    bool write(const std::vector<std::vector<float>>& outputs, int frames) {
        if (_out == nullptr)
            return true;
        // The buffer is a member, so blocks of the same size reuse its memory.
        _interleaved.resize(static_cast<std::size_t>(frames) * outputs.size());
        for (int i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < outputs.size(); ++c)
                _interleaved[static_cast<std::size_t>(i) * outputs.size() + c] = outputs[c][i];
        return sf_writef_float(_out, _interleaved.data(), frames) == frames;
    }

private:
    std::vector<float> _input;
    int _channels = 1;
    sf_count_t _frames = 0;
    sf_count_t _position = 0;
    SNDFILE* _out = nullptr;
    std::vector<float> _interleaved;
};

// Makes the host's window and opens the editor in it; false, said on stderr, when either fails.
bool openEditor(VstHost& host, HostWindow& window, int width, int height) {
    std::string error;
    if (!window.open(width, height, host.effectName(), error)) {
        std::fprintf(stderr, "ondevar-host: %s\n", error.c_str());
        return false;
    }
    // The window handle itself travels in the pointer argument, not the address of a variable that
    // holds it. An answer of 0 counts as failure.
    if (host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.handle())) == 0) {
        std::fprintf(stderr, "ondevar-host: the editor did not open\n");
        return false;
    }
    return true;
}

// Opens the editor in a top-level window as a host does, pumps the idle calls at about 30 Hz
// with audio blocks in real time (silence, or the input file), prints what the effect asks of
// the host, and saves a screenshot at the end. It can close the editor and open it again in a new
// window on the way, and prints every parameter and the program name when the editor has closed.
int commandEditor(const std::vector<std::string>& args, const Options& o) {
    if (args.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    VstHost host;
    // Set before the module is loaded, so that logged calls made during loading, a chunk restore
    // or parameter setting are printed too.
    host.callLog = stdout;
    const double rate = o.rate > 0.0 ? o.rate : 44100.0;
    if (!prepare(host, args[0], o, rate))
        return 1;
    AEffect* e = host.effect();
    if ((e->flags & effFlagsHasEditor) == 0) {
        std::fprintf(stderr, "ondevar-host: the effect has no editor\n");
        return 1;
    }
    ERect* rect = nullptr;
    int width = 0;
    int height = 0;
    // The effect points rect at a rectangle of its own. It is asked before the editor opens
    // because the window needs the size; if there is no answer, width and height stay 0 and are
    // refused below.
    if (host.dispatch(effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr) {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "ondevar-host: the editor gave no usable rectangle (%d x %d)\n", width, height);
        return 1;
    }
    std::printf("editor rect %d x %d\n", width, height);
    HostWindow window;
    if (!openEditor(host, window, width, height))
        return 1;
    std::printf("editor open in window 0x%lx\n", static_cast<unsigned long>(window.handle()));
    std::fflush(stdout);

    const int ins = std::max(e->numInputs, 0);
    const int outs = std::max(e->numOutputs, 0);
    if (ins > 64 || outs > 64) {
        std::fprintf(stderr, "ondevar-host: the effect has %d inputs and %d outputs\n", ins, outs);
        return 1;
    }
    EditorAudio audio;
    // At least one output channel, matching the spare buffer below, since a file cannot have zero
    // channels.
    if (!audio.open(o, rate, std::max(outs, 1)))
        return 1;
    const int block = o.block;
    std::vector<std::vector<float>> inBuffers(std::max(ins, 1), std::vector<float>(block, 0.0f));
    std::vector<std::vector<float>> outBuffers(std::max(outs, 1), std::vector<float>(block, 0.0f));
    std::vector<float*> inPtrs, outPtrs;
    for (auto& b : inBuffers)
        inPtrs.push_back(b.data());
    for (auto& b : outBuffers)
        outPtrs.push_back(b.data());

    host.start();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto tick = std::chrono::milliseconds(33);
    // Each pass adds 33 ms to this planned time, so the time spent working does not stretch the
    // interval.
    auto next = start;
    long long framesDone = 0;
    int sizeWidth = host.calls.sizeWindowWidth;
    int sizeHeight = host.calls.sizeWindowHeight;
    // Starts as true when no reopening was asked for, so one flag covers both "not wanted" and
    // "already done".
    bool reopened = o.reopenAt < 0.0;
    int status = 0;
    while (true) {
        // Measured from the start and not summed up per pass, so neither the time limit nor the
        // audio drifts.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (o.seconds > 0.0 && elapsed >= o.seconds)
            break;
        if (!window.pump()) {
            std::printf("window closed\n");
            break;
        }
        if (!reopened && elapsed >= o.reopenAt) {
            reopened = true;
            // The editor is closed while its parent window still exists; only then is the window
            // destroyed. Audio and transport go on from where they were.
            host.dispatch(effEditClose);
            // A new window on the same display connection, as a host that stays open does.
            window.close();
            std::printf("editor closed\n");
            if (!openEditor(host, window, width, height)) {
                status = 1;
                break;
            }
            std::printf("editor reopened in window 0x%lx\n", static_cast<unsigned long>(window.handle()));
            std::fflush(stdout);
        }
        // The audio of the time that passed.
        const long long due = static_cast<long long>(elapsed * rate);
        // Only whole blocks are processed and the remainder stays due. At 44100 Hz and 512 frames,
        // 33 ms make 1455 frames, thus 2 blocks; at 66 ms 2910 are due and 3 more follow. After a
        // long stall, the limit of 64 blocks per pass lets the window and idle calls have their
        // turn, and later passes catch up.
        for (int n = 0; framesDone + block <= due && n < 64; ++n) {
            audio.fill(inBuffers, block);
            host.process(inPtrs.data(), outPtrs.data(), block);
            if (!audio.write(outBuffers, block)) {
                std::fprintf(stderr, "ondevar-host: cannot write %s\n", o.outputFile.c_str());
                return 1;
            }
            framesDone += block;
        }
        host.idle();
        // The callback only stores a requested size, so a change is noticed here and the window is
        // resized outside the effect's call.
        if (host.calls.sizeWindowWidth != sizeWidth || host.calls.sizeWindowHeight != sizeHeight) {
            sizeWidth = host.calls.sizeWindowWidth;
            sizeHeight = host.calls.sizeWindowHeight;
            window.resize(sizeWidth, sizeHeight);
        }
        next += tick;
        // When a pass took longer than its slot, the time is already past and the next pass starts
        // at once until the plan is met again.
        std::this_thread::sleep_until(next);
    }
    // The picture is taken before the editor closes, while its contents are still on screen. A
    // handle of 0 means there is no window to capture.
    if (window.handle() != 0 && !o.pngFile.empty()) {
        std::vector<std::uint32_t> pixels;
        int w = 0;
        int h = 0;
        if (window.screenshot(pixels, w, h) && writePng(o.pngFile, pixels.data(), w, h)) {
            std::printf("screenshot %s (%d x %d)\n", o.pngFile.c_str(), w, h);
        } else {
            std::fprintf(stderr, "ondevar-host: cannot save the screenshot %s\n", o.pngFile.c_str());
            // A failed screenshot changes the exit code, but the shutdown and the printed results
            // still follow.
            status = 1;
        }
    }
    if (window.handle() != 0)
        host.dispatch(effEditClose);
    host.stop();
    std::printf("editor closed\n");
    std::printf("program: %s\n", host.programName().c_str());
    // The effect is stopped but still loaded, so these values and the chunk saved below include
    // what was changed in the editor.
    printParams(host);
    if (!o.saveChunkFile.empty() && !writeChunk(host, o.programChunk, o.saveChunkFile))
        status = 1;
    return status;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for before the options are parsed, so help is printed to stdout even when the rest of
    // the line is wrong.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    Options options;
    // The second empty test is needed because parseOptions takes the options out: a line with
    // options alone leaves no command. The order of the tests matters, since args changes in the
    // middle.
    if (args.empty() || !parseOptions(args, options) || args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = args[0];
    // Removed so that each command counts only its own arguments: MODULE is args[0] for info,
    // render and editor, while chunk finds get or set there.
    args.erase(args.begin());
    if (command == "info")
        return commandInfo(args, options);
    if (command == "render")
        return commandRender(args, options);
    if (command == "chunk")
        return commandChunk(args, options);
    if (command == "editor")
        return commandEditor(args, options);
    std::fprintf(stderr, "ondevar-host: unknown command %s\n", command.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}
