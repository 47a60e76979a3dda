/*
 * Connects the diffusion units to the lane-wise network: bind shares their buffers and starts from
 * cleared state, while configure replaces only delays, weights and gains, so a parameter change
 * keeps the running tail.
 */
#include "DiffusionNetwork.h"

void DiffusionNetwork::bind(const DiffusionUnit (&units)[kChains][kStages]) {
    for (int u = 0; u < kStages; ++u) {
        Stage& s = _stages[u];
        // Length and write position come from chain 0 alone, because one index serves all four
        // lanes of a stage.
        s.length = units[0][u].getLength();
        s.writeIndex = units[0][u].getWriteIndex();
        for (int c = 0; c < kChains; ++c)
            s.buffer[c] = units[c][u].getBuffer();
    }
    configure(units);
    clear();
}

void DiffusionNetwork::configure(const DiffusionUnit (&units)[kChains][kStages]) {
    for (int u = 0; u < kStages; ++u) {
        Stage& s = _stages[u];
        for (int c = 0; c < kChains; ++c) {
            const DiffusionUnit& unit = units[c][u];
            s.gain[c] = unit.getGain();
            s.delay[c] = unit.getIntDelay();
            for (int k = 0; k < 6; ++k)
                s.weight[k][c] = unit.getWeights()[k];
        }
    }
}

void DiffusionNetwork::clear() {
    for (Stage& s : _stages) {
        s.state = Float4{};
        for (Float4& h : s.hist)
            h = Float4{};
    }
}
