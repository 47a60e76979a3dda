// Synthesis of a true-stereo room impulse response (LL, LR, RL, RR) from a few room figures:
// a direct sound, sparse early reflections and a dense tail whose decay time depends on frequency.
// Deterministic: the same figures and seed give the same samples on the same platform.
#pragma once

#include <cstdint>
#include <vector>

struct RoomFigures {
    double rt60;              // mid-band decay time to -60 dB, seconds
    double lowRt60;           // below about 300 Hz
    double highRt60;          // above about 4 kHz
    double directMs;          // arrival of the direct sound
    double firstReflectionMs; // first reflection after the direct sound
    int reflectionCount;
    double reflectionSpanMs; // the early reflections arrive within this time
    double reflectionLevel;  // first reflection level relative to the direct sound
    double tailStartMs;      // the tail begins (after the direct sound)
    double tailBuildMs;      // time constant of its density build-up
    double tailLevel;        // tail level relative to the direct sound
    double brightness;       // cutoff of the reflections' wall absorption, Hz
    double lengthSeconds;
};

constexpr int kRoomChannels = 4; // LL, LR, RL, RR

// Four channels of equal length at sampleRate, peak-normalised together to 0.9.
std::vector<std::vector<float>> synthesiseRoom(const RoomFigures& room, int sampleRate, uint32_t seed);

// A small deterministic generator (PCG32) for everything random in the content.
class ContentRandom {
public:
    explicit ContentRandom(uint64_t seed);
    uint32_t next();
    double uniform(); // [0, 1)
    double gaussian();

private:
    uint64_t _state;
    double _spare = 0.0;
    bool _haveSpare = false;
};
