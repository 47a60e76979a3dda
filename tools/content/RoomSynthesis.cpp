#include "RoomSynthesis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn1000 = 6.907755278982137; // decay of 60 dB

// First-order lowpass coefficient for a cutoff.
double onePoleCoefficient(double cutoff, int sampleRate) {
    return 1.0 - std::exp(-2.0 * kPi * cutoff / sampleRate);
}

// Adds a pulse of the given amplitude at a fractional position (linear split over two samples).
void addPulse(std::vector<double>& x, double position, double amplitude) {
    const long index = static_cast<long>(std::floor(position));
    const double frac = position - index;
    if (index >= 0 && index < static_cast<long>(x.size()))
        x[index] += amplitude * (1.0 - frac);
    if (index + 1 >= 0 && index + 1 < static_cast<long>(x.size()))
        x[index + 1] += amplitude * frac;
}

// One channel: path 0 and 3 are the direct paths (LL, RR), 1 and 2 the crossed ones (LR, RL).
std::vector<double> synthesiseChannel(const RoomFigures& room, int sampleRate, int length, int path,
                                      ContentRandom& random) {
    const double msToSamples = sampleRate / 1000.0;
    const bool crossed = path == 1 || path == 2;
    std::vector<double> x(static_cast<size_t>(length), 0.0);

    // Direct sound: the crossed paths arrive a little later and weaker.
    const double direct = room.directMs * msToSamples + (crossed ? 0.25 * msToSamples : 0.0);
    const double directLevel = crossed ? 0.35 : 1.0;
    addPulse(x, direct - 1.0, 0.3 * directLevel);
    addPulse(x, direct, directLevel);
    addPulse(x, direct + 1.0, 0.3 * directLevel);

    // Early reflections, each path with its own arrival pattern, absorbed by the walls.
    std::vector<double> early(static_cast<size_t>(length), 0.0);
    const double first = direct + room.firstReflectionMs * msToSamples;
    for (int k = 0; k < room.reflectionCount; ++k) {
        const double order = room.reflectionCount > 1 ? double(k) / (room.reflectionCount - 1) : 0.0;
        const double jitter = (random.uniform() - 0.5) * 0.6 * msToSamples;
        const double when =
            first + std::pow(order, 0.8) * room.reflectionSpanMs * msToSamples + (k ? jitter : 0.0);
        const double level = room.reflectionLevel * (1.0 - 0.55 * order) * (0.6 + 0.4 * random.uniform());
        addPulse(early, when, (random.uniform() < 0.5 ? -level : level) * (crossed ? 0.8 : 1.0));
    }
    const double wall = onePoleCoefficient(room.brightness, sampleRate);
    double state = 0.0;
    for (int n = 0; n < length; ++n) {
        state += wall * (early[n] - state);
        x[n] += state;
    }

    // Tail: white noise split into three bands that decay at their own rates, faded in as the
    // reflections grow dense, with a floor far below it from the direct sound on.
    const double lowCoefficient = onePoleCoefficient(300.0, sampleRate);
    const double highCoefficient = onePoleCoefficient(4000.0, sampleRate);
    const double lowDecay = kLn1000 / (room.lowRt60 * sampleRate);
    const double midDecay = kLn1000 / (room.rt60 * sampleRate);
    const double highDecay = kLn1000 / (room.highRt60 * sampleRate);
    const double tailStart = direct + room.tailStartMs * msToSamples;
    const double build = room.tailBuildMs * msToSamples;
    // The exponentials advance by one factor per sample.
    const double lowStep = std::exp(-lowDecay), midStep = std::exp(-midDecay),
                 highStep = std::exp(-highDecay);
    const double buildStep = std::exp(-1.0 / build);
    double lowEnvelope = 1.6, midEnvelope = 1.0, highEnvelope = 0.7, sparse = 1.0;
    double low = 0.0, belowHigh = 0.0;
    const int fadeOut = std::max(1, length / 20);
    for (int n = 0; n < length; ++n) {
        const double white = random.gaussian();
        low += lowCoefficient * (white - low);
        const double rest = white - low;
        belowHigh += highCoefficient * (rest - belowHigh);
        const double high = rest - belowHigh;
        const double mid = belowHigh;
        if (n > direct + 2.0)
            x[n] += 1e-5 * white;
        if (n < tailStart)
            continue;
        const double tail = low * lowEnvelope + mid * midEnvelope + high * highEnvelope;
        x[n] += room.tailLevel * (1.0 - sparse) * tail;
        lowEnvelope *= lowStep;
        midEnvelope *= midStep;
        highEnvelope *= highStep;
        sparse *= buildStep;
    }
    // A raised-cosine fade over the last 5 % so the response ends in silence.
    for (int k = 0; k < fadeOut; ++k) {
        const double g = 0.5 * (1.0 - std::cos(kPi * k / fadeOut));
        x[length - 1 - k] *= g;
    }
    return x;
}

} // namespace

ContentRandom::ContentRandom(uint64_t seed)
    : _state(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}

uint32_t ContentRandom::next() {
    const uint64_t old = _state;
    _state = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rotation = static_cast<uint32_t>(old >> 59u);
    return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
}

double ContentRandom::uniform() {
    return next() / 4294967296.0;
}

double ContentRandom::gaussian() {
    // Box-Muller: each pair of uniforms gives two values.
    if (_haveSpare) {
        _haveSpare = false;
        return _spare;
    }
    const double u1 = (next() + 1.0) / 4294967297.0; // (0, 1]
    const double u2 = uniform();
    const double radius = std::sqrt(-2.0 * std::log(u1));
    _spare = radius * std::sin(2.0 * kPi * u2);
    _haveSpare = true;
    return radius * std::cos(2.0 * kPi * u2);
}

std::vector<std::vector<float>> synthesiseRoom(const RoomFigures& room, int sampleRate, uint32_t seed) {
    const int length = static_cast<int>(room.lengthSeconds * sampleRate);
    std::vector<std::vector<double>> channels;
    double peak = 0.0;
    for (int path = 0; path < kRoomChannels; ++path) {
        ContentRandom random(uint64_t(seed) * 4 + static_cast<uint64_t>(path));
        channels.push_back(synthesiseChannel(room, sampleRate, length, path, random));
        for (double v : channels.back())
            peak = std::max(peak, std::fabs(v));
    }
    const double scale = peak > 0.0 ? 0.9 / peak : 1.0;
    std::vector<std::vector<float>> out(kRoomChannels);
    for (int c = 0; c < kRoomChannels; ++c) {
        out[c].resize(static_cast<size_t>(length));
        for (int n = 0; n < length; ++n)
            out[c][n] = static_cast<float>(channels[c][n] * scale);
    }
    return out;
}
