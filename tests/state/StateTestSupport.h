// Helpers shared by the state tests: temporary folders, an isolated registry store and a
// hand-built model file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "ModelFormat.h"

// Gives state tests throwaway folders, a private settings store and model files built to order.
// TestContent holds an IsolatedRegistry, which holds TempDirs, so one local object makes the
// folders, redirects the environment variables and undoes both when it goes. The environment
// belongs to the whole process, so objects that redirect it have to be nested, not interleaved.
// ModelBytes writes the file's start in its constructor and then appends chunks in call order;
// that order matters because the key of a scrambled word comes from its offset.
extern char** environ;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy of
        // the pattern. When it fails, _path stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "ondevar-state-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            _path = buffer.data();
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor, and
        // the empty check skips a folder that was never made.
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

// Points XDG_CONFIG_HOME and XDG_CONFIG_DIRS at empty temporary folders while it lives.
class IsolatedRegistry {
public:
    IsolatedRegistry() : _home(), _dirs() {
        save("XDG_CONFIG_HOME", _oldHome, _hadHome);
        save("XDG_CONFIG_DIRS", _oldDirs, _hadDirs);
        setenv("XDG_CONFIG_HOME", _home.path().c_str(), 1);
        setenv("XDG_CONFIG_DIRS", _dirs.path().c_str(), 1);
    }
    ~IsolatedRegistry() {
        // This body runs before the members are destroyed, so the variables stop naming the two
        // folders before those are deleted.
        restore("XDG_CONFIG_HOME", _oldHome, _hadHome);
        restore("XDG_CONFIG_DIRS", _oldDirs, _hadDirs);
    }

    // The user store file of the key "Software\Talvo\Ondevar".
    std::string storeFile() const { return _home.path() + "/Talvo/Ondevar.conf"; }
    const std::string& machineFolder() const { return _dirs.path(); }

private:
    static void save(const char* name, std::string& value, bool& had) {
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // flag keeps an unset variable apart from one set to an empty string.
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void restore(const char* name, const std::string& value, bool had) {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    TempDir _home;
    TempDir _dirs;
    std::string _oldHome, _oldDirs;
    bool _hadHome = false, _hadDirs = false;
};

// An isolated registry whose "Content Location" names a fresh content folder.
class TestContent {
public:
    TestContent() {
        _folder = _root.path() + "/Contents/";
        std::filesystem::create_directories(_folder + "Models");
        std::filesystem::create_directories(_folder + "user");
        // An ofstream creates no folders, so the store's parent must exist first. The temporary
        // stream closes at the end of its statement, so the setting is on disk when the
        // constructor returns.
        std::filesystem::create_directories(std::filesystem::path(_registry.storeFile()).parent_path());
        std::ofstream(_registry.storeFile()) << "Content Location=" << _folder << "\n";
    }
    const std::string& folder() const { return _folder; }
    std::string file(const std::string& name) const { return _root.file(name); }

private:
    IsolatedRegistry _registry;
    TempDir _root;
    std::string _folder;
};

inline std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t floatBits(float v) {
    // Copies the bit pattern instead of converting the number: 0.5f gives 0x3F000000.
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

// A model file built word by word: the chunk words can be written big-endian and scrambled, as
// a reader on another machine or a factory model would have them.
class ModelBytes {
public:
    explicit ModelBytes(bool bigEndian = false, bool scrambled = false) : _bigEndian(bigEndian) {
        // Fills the table with repeatable values, the first being 0x0ACF1356. The flag bit is
        // forced afterwards, since the fill may leave it either way.
        for (int k = 0; k < kModelFileTableWords; ++k)
            _table[k] = 0x1234567u * static_cast<uint32_t>(k + 1) + 0x9abcdefu;
        if (scrambled)
            _table[kModelScrambleWord] |= kModelScrambleFlag;
        else
            _table[kModelScrambleWord] &= ~kModelScrambleFlag;
        // The magic, the byte-order byte and the table go out unscrambled, because the key is
        // worked out from the table. The first chunk word therefore lies at offset 5 + 4 *
        // kModelFileTableWords.
        _bytes.assign(kModelMagic, kModelMagic + 4);
        _bytes.push_back(bigEndian ? 1 : 0);
        for (uint32_t w : _table)
            putRaw(w);
    }

    ModelBytes& word(uint32_t w) {
        // The size before the append is the word's own file offset, so the key must be taken
        // before putRaw. The XOR acts on the value, ahead of any byte swap.
        if (scrambled())
            w ^= modelScrambleKey(static_cast<uint32_t>(_bytes.size()), _table);
        putRaw(w);
        return *this;
    }
    ModelBytes& words(const std::vector<uint32_t>& ws) {
        for (uint32_t w : ws)
            word(w);
        return *this;
    }
    ModelBytes& rawBytes(const std::vector<uint8_t>& bytes) {
        // These bytes are neither scrambled nor swapped, but they move the offsets, and so the
        // keys, of the words after them.
        _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // A full header chunk with the given rate and direct switch.
    ModelBytes& header(uint32_t sampleRate = 44100, uint32_t directSwitch = 1) {
        std::vector<uint32_t> w(kModelHeaderWords, 0);
        w[0] = 0x10006;
        w[1] = 284;
        w[2] = 141;
        w[3] = 0x10001;
        w[4] = sampleRate;
        w[7] = directSwitch;
        w[9] = floatBits(0.5f);
        w[10] = floatBits(0.25f);
        w[70] = 0xdeadbeef; // reserved words travel with the model
        return words(w);
    }
    ModelBytes& channelInfo(int32_t channel, int32_t onset, int32_t peakIndex, int32_t directEnd, float gain,
                            uint32_t size = 104) {
        std::vector<uint32_t> w(kModelChannelInfoWords, 0);
        w[0] = 0x10007;
        w[1] = size;
        w[2] = static_cast<uint32_t>(channel);
        w[3] = static_cast<uint32_t>(onset);
        w[4] = static_cast<uint32_t>(peakIndex);
        w[5] = static_cast<uint32_t>(directEnd);
        w[6] = floatBits(0.75f);
        w[7] = w[8] = static_cast<uint32_t>(directEnd);
        w[9] = floatBits(0.125f);
        w[10] = floatBits(gain);
        // The size counts the whole chunk with its first two words: 104 gives 24 + 2 = 26 words. A
        // smaller size cuts fields off the end, a larger one adds zeros. It must be at least 8, as
        // the subtraction is unsigned.
        w.resize((size - 8) / 4 + 2, 0);
        return words(w);
    }
    ModelBytes& samples(int32_t channel, const std::vector<float>& x) {
        // The head is 12 words, or 48 bytes, so three samples give a size of 60.
        return samplesHead(channel, static_cast<uint32_t>(x.size()), 48 + 4 * static_cast<uint32_t>(x.size()))
            .floats(x);
    }
    // Count and size are separate arguments, so a test can announce amounts that differ from the
    // data it appends.
    ModelBytes& samplesHead(int32_t channel, uint32_t n, uint32_t size) {
        words({0x10008, size, static_cast<uint32_t>(channel), n, 0, 0, 0, 0, 0, 0, 0, 0});
        return *this;
    }
    ModelBytes& floats(const std::vector<float>& x) {
        for (float v : x)
            word(floatBits(v));
        return *this;
    }

    bool scrambled() const { return modelTableIsScrambled(_table); }
    const std::vector<uint8_t>& bytes() const { return _bytes; }
    void save(const std::string& path) const { writeAll(path, _bytes); }

private:
    void putRaw(uint32_t w) {
        // Low byte first: 0x00010006 becomes 06 00 01 00, and the swaps turn that into 00 01 00
        // 06.
        uint8_t b[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
        if (_bigEndian)
            std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        _bytes.insert(_bytes.end(), b, b + 4);
    }

    bool _bigEndian;
    uint32_t _table[kModelFileTableWords];
    std::vector<uint8_t> _bytes;
};

// Runs a program with an argument vector (no shell); true when it exits with 0.
inline bool runProgram(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which outlive the call. There must be at least
    // one entry, the program, which is looked up in PATH.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Deterministic test signals.
inline std::vector<float> noiseBurst(int n, uint32_t seed, float scale = 0.5f) {
    std::vector<float> x(static_cast<size_t>(n));
    uint32_t s = seed;
    for (float& v : x) {
        // The arithmetic wraps at 32 bits. The top 24 bits divided by 2^23 lie in [0, 2), so the
        // result lies in [-scale, scale). Seed 0 gives about -0.264 first at the default scale.
        s = s * 1664525u + 1013904223u;
        v = scale * (static_cast<float>(s >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}
