// ondevar-room-compare: the CPU cost of reverb mode 3 (reflections and diffusion network, no
// convolver) against another room reverb, both run through the command-line host on the same
// input, interleaved run by run; prints the medians. The processor time of each host process
// (user + system) is taken from the kernel when the process ends.
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// Parses the options, writes one long and one 1 s test file to a fresh temporary folder, then
// starts a host process for each effect and input in every round. The times are kept by effect and
// input, and their medians give a cost with the host's start-up and one with it subtracted. A
// failure in a later step sets a result code that stops the loops, so the folder is still removed
// before the program ends. The environment declared here is handed to the children, so the
// settings folder must be set before the first spawn.
extern char** environ;

namespace {

const char kUsage[] =
    "usage: ondevar-room-compare [options]\n"
    "  --host PATH        the command-line host (default: the build's ondevar-host)\n"
    "  --module PATH      Ondevar (default: the build's staged Ondevar.so)\n"
    "  --reference PATH   the reverb to compare with (default " ONDEVAR_ROOM_REFERENCE ")\n"
    "  --seconds S        length of the input (default 30)\n"
    "  --runs N           rounds; each runs both effects on the long and on a 1 s input (default 7)\n"
    "  --block N          block size (default 512)\n"
    "  --rate HZ          sample rate (default 44100)\n"
    "  --help             this text\n";

struct Options {
    std::string host = ONDEVAR_ROOM_HOST;
    std::string module = ONDEVAR_ROOM_MODULE;
    std::string reference = ONDEVAR_ROOM_REFERENCE;
    double seconds = 30.0;
    int runs = 7;
    int block = 512;
    int rate = 44100;
};

// Every option except help takes the following argument as its value, and a repeated option
// overwrites the earlier one. An unknown name, a malformed number and a number out of range all
// end in the same "bad option" branch.
bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "ondevar-room-compare: %s needs a value\n", a.c_str());
            return false;
        }
        const char* v = argv[++i];
        char* end = nullptr;
        const double n = std::strtod(v, &end);
        // The whole text must be a finite number: "12x" stops at the x, an empty value leaves end
        // at v, and "inf" parses but is not finite. The path options ignore this result.
        const bool number = end != v && *end == '\0' && std::isfinite(n);
        if (a == "--host") {
            o.host = v;
        } else if (a == "--module") {
            o.module = v;
        } else if (a == "--reference") {
            o.reference = v;
        } else if (a == "--seconds" && number && n >= 2.0 && n <= 3600.0) {
            // The lower limit of 2 keeps the divisor seconds - 1 in main at 1 or more.
            o.seconds = n;
        } else if (a == "--runs" && number && n >= 1.0 && n <= 1000.0) {
            // Fractions are cut off, so 7.9 gives 7 rounds; the minimum of 1 means the medians
            // have at least one time each.
            o.runs = static_cast<int>(n);
        } else if (a == "--block" && number && n >= 1.0 && n <= 65536.0) {
            o.block = static_cast<int>(n);
        } else if (a == "--rate" && number && n >= 8000.0 && n <= 384000.0) {
            o.rate = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "ondevar-room-compare: bad option %s %s\n", a.c_str(), v);
            return false;
        }
    }
    return true;
}

// Stereo input: noise bursts and sines of random levels between short silences, as music
// gives a reverb (both effects see the same file).
bool writeInput(const std::string& path, double seconds, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    // The fixed seed gives the same noise sequence on every call, so results of separate
    // invocations rest on the same signal.
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Written in chunks of up to 4096 frames: 30 s at 44100 Hz is 1323000 frames, that is 322 full
    // chunks and a last one of 4088.
    const long long frames = static_cast<long long>(seconds * rate);
    std::vector<float> buffer(2 * 4096);
    long long written = 0;
    double phase = 0.0;
    while (written < frames) {
        const int n = static_cast<int>(std::min<long long>(4096, frames - written));
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(written + i) / rate;
            // Position within a half-second cycle: 0.3 s of decaying sound, then 0.2 s of silence.
            // At t = 0.75 the beat is 0.25 and the envelope exp(-2), about 0.14.
            const double beat = std::fmod(t, 0.5);
            const float env = beat < 0.3 ? static_cast<float>(std::exp(-beat * 8.0)) : 0.0f;
            phase += 2.0 * 3.141592653589793 * 220.0 / rate;
            const float tone = 0.2f * static_cast<float>(std::sin(phase));
            // Each channel draws its own noise while the tone is common to both, so left and right
            // differ. The sum stays within 0.45 of zero, well below full scale.
            buffer[2 * i] = env * (0.25f * noise(gen) + tone);
            buffer[2 * i + 1] = env * (0.25f * noise(gen) + tone);
        }
        if (sf_writef_float(f, buffer.data(), n) != n) {
            sf_close(f);
            return false;
        }
        written += n;
    }
    // Closing can still report an error, so a file counts as written only when this returns 0.
    return sf_close(f) == 0;
}

// Runs argv with its output discarded; answers the processor seconds (user + system) of the
// process, or a negative value when it could not run or failed.
double runMeasured(const std::vector<std::string>& args) {
    // These pointers borrow the strings in args, which must stay unchanged until the spawn; the
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The host must be given as a path, since posix_spawn does not search PATH. Only standard
    // output is redirected, so the host's error messages still reach the terminal.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1.0;
    int status = 0;
    rusage usage{};
    // Waits for exactly this child, so the usage is not mixed with that of earlier runs. Death by
    // a signal counts as failure just like a nonzero exit code.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Takes a copy, so sorting leaves the caller's run order alone. An even count averages the middle
// two: {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char pattern[] = "/tmp/ondevar-room-compare-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("ondevar-room-compare: mkdtemp");
        return 1;
    }
    const std::string dir = pattern;
    // The effect's settings stay in the temporary folder.
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const std::string longInput = dir + "/long.wav", shortInput = dir + "/short.wav", output = dir + "/out.wav";
    int result = 0;
    if (!writeInput(longInput, o.seconds, o.rate) || !writeInput(shortInput, 1.0, o.rate)) {
        std::fprintf(stderr, "ondevar-room-compare: cannot write the input files in %s\n", dir.c_str());
        result = 1;
    }
    const std::string block = std::to_string(o.block), rate = std::to_string(o.rate);
    auto command = [&](bool ondevar, const std::string& input) {
        std::vector<std::string> args = {o.host, "render", ondevar ? o.module : o.reference, input, output,
                                         "--block", block, "--rate", rate};
        if (ondevar) {
            // Reverb mode 3: the reflections and the diffusion network without the convolver.
            args.push_back("--param");
            args.push_back("Rev Mode=0.375");
        }
        return args;
    };
    // [effect][input]: processor seconds of every run.
    std::vector<double> times[2][2];
    for (int run = 0; run < o.runs && result == 0; ++run) {
        // Interleaved, and the order alternates, so that a change of the machine's load falls on both.
        for (int k = 0; k < 4 && result == 0; ++k) {
            // Even rounds run the effects in the order 0, 1, 0, 1 and odd rounds 1, 0, 1, 0, while
            // the input goes long, long, short, short.
            const int effect = (k + run) % 2;
            const int input = k / 2;
            const double t = runMeasured(command(effect == 0, input == 0 ? longInput : shortInput));
            if (t < 0.0) {
                std::fprintf(stderr, "ondevar-room-compare: the host failed on %s\n",
                             effect == 0 ? o.module.c_str() : o.reference.c_str());
                result = 1;
            }
            // After a failure the negative time is stored too, but main returns before any median
            // is taken.
            times[effect][input].push_back(t);
        }
    }
    // With an error code the removal does not throw on a file system error, and a leftover folder
    // does not change the result.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (result != 0)
        return result;

    const char* names[2] = {"Ondevar mode 3", "reference"};
    double whole[2], perSecond[2];
    for (int e = 0; e < 2; ++e) {
        whole[e] = median(times[e][0]) / o.seconds;
        // Subtracting the 1 s run cancels the cost common to both lengths and leaves seconds - 1
        // of audio. With medians of 0.65 s and 0.07 s for 30 s, this gives 0.58 / 29 = 20 ms per
        // second, against 21.67 ms for the whole process.
        perSecond[e] = (median(times[e][0]) - median(times[e][1])) / (o.seconds - 1.0);
        std::printf("%-15s whole process %.2f ms of CPU per second of audio (median of %d: %.3f s for %.0f s); "
                    "without the start-up (long run - 1 s run): %.2f ms per second\n",
                    names[e], whole[e] * 1000.0, o.runs, median(times[e][0]), o.seconds, perSecond[e] * 1000.0);
    }
    std::printf("ratio (Ondevar mode 3 / reference): %.2fx whole process, %.2fx without the start-up; "
                "%d Hz, block %d, %s\n",
                whole[0] / whole[1], perSecond[0] / perSecond[1], o.rate, o.block, o.reference.c_str());
    return 0;
}
