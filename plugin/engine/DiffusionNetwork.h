// The four chains of diffusion units run side by side: unit u of chain c is lane c of stage u,
// so each stage runs its four allpasses in the lanes of one vector. The units (DiffusionUnit)
// keep their buffers and their settings (delay, weights, gain), which configure() copies into
// the lanes where parameters change; the per-sample state lives here. Every lane does what
// DiffusionUnit::process does, operation for operation, so the results are the same.
#pragma once

#include "DiffusionUnit.h"
#include "LaneVector.h"
#include "ReverbTables.h"

class DiffusionNetwork {
public:
    static constexpr int kChains = kNumChains;
    static constexpr int kStages = kUnitsPerChain;
    static_assert(kChains == 4, "one chain per lane of a four-lane vector");

    // Takes the units' buffers, lengths and write positions (units of one stage must have the same
    // length), then their settings, and clears the state.
    void bind(const DiffusionUnit (&units)[kChains][kStages]);
    // Copies the units' delays, weights and gains.
    void configure(const DiffusionUnit (&units)[kChains][kStages]);
    // Clears the per-sample state (the buffers are the units' to clear).
    void clear();

    // One sample through every chain: in[c] enters chain c; mid[c] is its output after the third
    // stage, end[c] after the last.
    void process(const float in[kChains], float mid[kChains], float end[kChains]) {
        Float4 m, e;
        process(Float4{in[0], in[1], in[2], in[3]}, m, e);
        for (int c = 0; c < kChains; ++c) {
            mid[c] = m[c];
            end[c] = e[c];
        }
    }
    // The same with the chains in the lanes of in, mid and end.
    void process(Float4 x, Float4& mid, Float4& end) {
        for (int u = 0; u < kStages; ++u) {
            Stage& s = _stages[u];
            Float4 v = s.state - s.gain * x;
            // Decays below 1e-10 end at 0, as in a single unit.
            const Int4 small = (v < 1e-10f) & (v > -1e-10f);
            v = small ? Float4{} : v;
            const Float4 written = x + s.gain * v;
            const int w = s.writeIndex;
            // Built from four values rather than lane by lane in memory, which would make the
            // processor wait for four stores before the vector load.
            const Float4 r = {s.writeRead(0, w, written[0]), s.writeRead(1, w, written[1]),
                              s.writeRead(2, w, written[2]), s.writeRead(3, w, written[3])};
            s.state = s.weight[0] * r + s.weight[1] * s.hist[0] + s.weight[2] * s.hist[1] +
                      s.weight[3] * s.hist[2] + s.weight[4] * s.hist[3] + s.weight[5] * s.hist[4];
            s.hist[4] = s.hist[3];
            s.hist[3] = s.hist[2];
            s.hist[2] = s.hist[1];
            s.hist[1] = s.hist[0];
            s.hist[0] = r;
            s.writeIndex = w == 0 ? s.length - 1 : w - 1;
            x = v;
            if (u == 2)
                mid = x;
        }
        end = x;
    }

private:
    struct Stage {
        Float4 gain{};
        Float4 state{};
        Float4 hist[5] = {};
        Float4 weight[6] = {};
        int delay[kChains] = {};
        float* buffer[kChains] = {};
        int length = 1;
        int writeIndex = 0;

        // Lane c writes its value at w, then reads at its delay behind it.
        float writeRead(int c, int w, float value) {
            float* const buf = buffer[c];
            buf[w] = value;
            int readIndex = w + delay[c];
            if (readIndex > length - 1)
                readIndex -= length;
            return buf[readIndex];
        }
    };
    Stage _stages[kStages];
};
