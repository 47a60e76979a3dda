/*
 * Turns one impulse-response channel per unit into an edited response at the engine's rate, in two
 * stages. The first oversamples and filters the channel into the unit's work buffer, either alone
 * through prepare or in groups through prepareChannels, which share setUp and differ only in who
 * runs the passes. The second, render, reads that buffer at engine-rate positions, reshapes early
 * part and tail around the crossover, then applies gains, fades and envelopes in place. render
 * depends on the length, buffer and filter design left by the last setUp, so it must follow a
 * successful one; otherwise it gives silence.
 */
#include "IRRenderUnit.h"

#include "IRRenderLanes.h"
#include "IRRenderMath.h"
#include "ParamTables.h"
#include "SaturatingTrunc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <exception>
#include <vector>

namespace {

// NaN fails the first comparison and becomes 0, so a caller that wants another default must test
// for NaN beforehand, as render does for mainTime.
float clampUnit(float x) {
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

enum class TailMode { Plain, Shorten, Lengthen };

} // namespace

IRRenderUnit::IRRenderUnit() {
    _filter.design(_cutoff);
}

// Both sections carry state from sample to sample, so this must run exactly once per work sample
// and in pass order. Each section hears the unshaped y, which makes the two bands parallel rather
// than chained.
float IRRenderUnit::shaped(float y) {
    if (!_shaping)
        return y;
    return y + _lowBand.lowpass(y) * _lowGain + _highBand.highpass(y) * _highGain;
}

bool IRRenderUnit::prepare(const float* channel, const RenderParams& p) {
    if (!setUp(channel, p))
        return false;
    runPasses(channel);
    return true;
}

// On failure the length is 0 and the buffer is gone, which is the state render recognises as
// nothing to read. ratio may be infinite or NaN for bad rates, but it is used only after the
// check.
bool IRRenderUnit::setUp(const float* channel, const RenderParams& p) {
    _outLen = 0;
    const float ratio = p.engineRate / p.irRate;
    const int n = p.length;
    if (n < 1 || channel == nullptr || !(p.irRate > 0.0f) || !(p.engineRate > 0.0f)) {
        _n = 0;
        _total = 0;
        _work.reset();
        return false;
    }
    // Summed in 64 bits because the work buffer is indexed with int: at a factor of 2,
    // 1,100,000,000 input samples would need over 2,200,000,000 work samples, more than INT_MAX.
    const long long total = static_cast<long long>(_factor) * n + _pad + _lead;
    if (total > INT_MAX) {
        _n = 0;
        _total = 0;
        _work.reset();
        return false;
    }
    // A buffer of the right size is kept, since the forward pass overwrites every sample.
    // Otherwise the old one is released before the new one is requested, so the two never take
    // memory together.
    if (total != _total || !_work) {
        _work.reset();
        _work.reset(new (std::nothrow) float[static_cast<size_t>(total)]);
        if (!_work) {
            _n = 0;
            _total = 0;
            return false;
        }
    }
    _n = n;
    _total = static_cast<int>(total);

    _shaping = (p.targetMode == 0 || p.targetMode == 2) && p.notImport;

    // The cutoff is a fraction of half the work rate. It drops wherever render reads faster than
    // the input rate, to prevent aliasing: with a factor of 2 it starts at 0.49, a size of 0.5
    // makes it 0.3675, and an engine at half the response's rate halves it again.
    float cutoff = 0.98f / static_cast<float>(_factor);
    if (p.size < 0.995f && p.notImport)
        cutoff *= (p.size + 1.0f) * 0.5f;
    if (ratio < 1.0f)
        cutoff *= ratio;
    _cutoff = cutoff;
    _filter.reset();
    _filter.design(cutoff);

    _lowGain = 0.0f;
    _highGain = 0.0f;
    if (_shaping) {
        const float rate2 = static_cast<float>(_factor) * p.irRate;
        float t = p.loTime;
        // The gain runs from -1 at t = 0 through 0 at t = 0.5 to 0.4125 at t = 1. It scales a band
        // added to the signal, so -1 subtracts the whole band; the corner is twice as high for a
        // boost as for a cut.
        float gLo = t <= 0.5f ? 2.0f * (t - 0.5f) : (t - 0.5f) * 0.825f;
        const float fLo = std::pow(100.0f, p.loFreq) * (t <= 0.5f ? 7.0709996f : 14.141999f);
        const float wLo = 2.0f * fLo / rate2;
        // The fade below is continuous at both ends: the factor is 0 at wLo = 0.0002, 0.5 at
        // 0.0003 and 1 at 0.0004.
        _lowBand.designLowpass(wLo);
        // Below the lowest corner the filter cannot follow: fade the band gain out.
        if (wLo < 0.0002f)
            gLo = 0.0f;
        else if (wLo < 0.0004f)
            gLo *= wLo * 5000.0f - 1.0f;

        // Same scheme as the low band, with a boost of up to 0.99 and a corner that hiFreq moves
        // over one decade.
        t = p.hiTime;
        const float gHi = t <= 0.5f ? 2.0f * (t - 0.5f) : (t - 0.5f) * 1.98f;
        const float fHi = std::pow(10.0f, p.hiFreq) * (t <= 0.5f ? 1414.2f : 2828.4f);
        const float wHi = 2.0f * fHi / rate2;
        _highBand.designHighpass(wHi);
        _lowGain = gLo;
        _highGain = gHi;
        // With both gains 0 the shaped value is the value itself: skip the sections.
        _shaping = gLo != 0.0f || gHi != 0.0f;
    }
    return true;
}

// Needs a successful setUp just before it, which also leaves the lowpass reset. The shaping acts
// in both passes, so its effect on the level is applied twice.
void IRRenderUnit::runPasses(const float* channel) {
    const int n = _n;
    // Start both bands from rest so that a render depends only on its inputs.
    _lowBand.clear();
    _highBand.clear();

    // Forward pass: zero stuffing to twice the rate through the lowpass.
    float* w = _work.get();
    // Input sample i is fed in at work index _lead + i * _factor, which is why render starts
    // reading at _lead.
    int j = 0;
    for (; j < _lead; ++j)
        w[j] = shaped(static_cast<float>(_filter.step(0.0f)));
    for (int i = 0; i < n; ++i) {
        w[j++] = shaped(static_cast<float>(_filter.step(channel[i])));
        for (int k = 1; k < _factor; ++k)
            w[j++] = shaped(static_cast<float>(_filter.step(0.0f)));
    }
    // The padding lets the filter ring out after the last input, so that the backward pass starts
    // from that decay and not from a cut edge.
    for (; j < _total; ++j)
        w[j] = shaped(static_cast<float>(_filter.step(0.0f)));

    // Backward pass over the same filter: zero phase, and the gain lost to the stuffed zeros.
    _filter.reset();
    _lowBand.clear();
    _highBand.clear();
    // Works in place: each sample is read before it is replaced. The loop ends at 1, so w[0] keeps
    // its forward value.
    for (j = _total - 1; j >= 1; --j)
        w[j] = shaped(static_cast<float>(_filter.step(w[j]) * _backGain));
}

// The lane borrows the channel and the work buffer, so it is valid only until the unit's next
// setUp.
void IRRenderUnit::describeLane(const float* channel, LaneChannel& lane, LaneLayout& layout) const {
    lane.input = channel;
    lane.work = _work.get();
    setLaneCoefficients(lane, _filter, _lowBand, _highBand, _lowGain, _highGain);
    layout.n = _n;
    layout.lead = _lead;
    layout.factor = _factor;
    layout.total = _total;
    layout.shaping = _shaping;
    layout.backGain = _backGain;
}

// A channel that fails setUp is left out and makes the answer false, but the others are still
// prepared.
bool prepareChannels(IRRenderUnit* units, const float* const* channels, const RenderParams* params, int count,
                     bool allowWide) {
    bool ok = true;
    std::vector<int> pending;
    for (int k = 0; k < count; ++k) {
        if (units[k].setUp(channels[k], params[k]))
            pending.push_back(k);
        else
            ok = false;
    }
    // Channels whose passes have the same shape (length, shaping) run together, four or two at a
    // time; the rest one by one.
    while (!pending.empty()) {
        // Each round takes the first pending channel and those that share its layout, so pending
        // shrinks every time and the loop ends.
        LaneChannel lanes[4];
        LaneLayout first, layout;
        units[pending[0]].describeLane(channels[pending[0]], lanes[0], first);
        std::vector<int> group{pending[0]};
        std::vector<int> others;
        for (size_t g = 1; g < pending.size(); ++g) {
            const int k = pending[g];
            LaneChannel lane;
            units[k].describeLane(channels[k], lane, layout);
            const bool same = layout.n == first.n && layout.lead == first.lead && layout.factor == first.factor &&
                              layout.total == first.total && layout.shaping == first.shaping &&
                              layout.backGain == first.backGain;
            (same && group.size() < 4 ? group : others).push_back(k);
        }
        // The kernel takes only 2 or 4 lanes. Of three alike, two run now and the third runs alone
        // in the next round; seven alike run as 4, 2 and 1.
        if (group.size() == 3) {
            others.insert(others.begin(), group.back());
            group.pop_back();
        }
        if (group.size() == 1) {
            units[group[0]].runPasses(channels[group[0]]);
        } else {
            // The comparison above filled only a scratch lane for the later members, so the final
            // group is described again. All layouts in it equal first.
            for (size_t g = 0; g < group.size(); ++g)
                units[group[g]].describeLane(channels[group[g]], lanes[g], layout);
            runLanePasses(lanes, static_cast<int>(group.size()), first, allowWide);
        }
        pending = others;
    }
    return ok;
}

// usedLen is both input and output: it comes in as the wanted length and leaves no larger than
// what was written. The whole output is cleared first, so stretches that no read reaches stay
// silent.
void IRRenderUnit::render(float* out, RenderParams& p) {
    _outLen = 0;
    const int renderLen = std::max(p.renderLen, 0);
    p.usedLen = std::min(std::max(p.usedLen, 0), renderLen);
    if (out == nullptr || renderLen == 0)
        return;
    std::fill(out, out + renderLen, 0.0f);
    if (_n < 1 || !_work || !(p.irRate > 0.0f) || !(p.engineRate > 0.0f)) {
        p.usedLen = 0;
        return;
    }

    const float* w = _work.get();
    const float ratio = p.engineRate / p.irRate;
    // Work samples per output sample; reads stop at the end of the stuffed channel.
    const double step = static_cast<double>(_factor) * p.irRate / p.engineRate;
    const double workEnd = static_cast<double>(_total - _pad);
    // Callers must keep pos below workEnd; the taps after it then fall in the padding.
    auto sample = [w](double pos) {
        const int i = static_cast<int>(pos);
        return interpolate6(w, i, static_cast<float>(pos - i));
    };

    int L = std::min(truncToInt(static_cast<double>(_n) * ratio), renderLen);

    float m = p.mainTime;
    // NaN is turned into the neutral 0.5 before clamping, which would otherwise make it 0 and
    // shorten the tail. Values from 0.495 to 0.505 leave the length alone.
    m = m != m ? 0.5f : clampUnit(m);
    TailMode tailMode = TailMode::Plain;
    if (m > 0.505f)
        tailMode = TailMode::Lengthen;
    else if (m < 0.495f)
        tailMode = TailMode::Shorten;
    if (p.targetMode == 1 || p.targetMode == 3 || !p.notImport)
        tailMode = TailMode::Plain;

    // Size: the part after the crossover is compressed by z (0.5 .. 1).
    const bool sizeApplies = p.size < 0.995f && p.notImport;
    // A size of 0.5 gives z = 0.75: the tail is read 1/0.75 times as fast and takes three quarters
    // of the samples.
    const float z = sizeApplies ? (std::max(p.size, 0.0f) + 1.0f) * 0.5f : 1.0f;
    const double tailStep = step / z;

    // The changed length is m + 0.5 times the natural one: 0.75 times at m = 0.25, 1.5 times at m
    // = 1.
    int Lout = L;
    if (tailMode != TailMode::Plain)
        Lout = std::min(truncToInt(static_cast<double>(m + 0.5f) * _n * ratio), renderLen);

    // Crossovers beyond the output behave as the output's end.
    const int crossover = std::min(std::max(p.crossover, 0), renderLen);
    const int ce = std::min(crossover, Lout);
    // Only the part after the crossover shrinks: with ce = 1000 and z = 0.75, a length of 5000
    // becomes 1000 + 3000 = 4000.
    auto scaleTail = [ce, z](int len) { return truncToInt(static_cast<double>(len - ce) * z) + ce; };

    // Early part.
    int idx = 0;
    double pos = _lead;
    if (p.spread >= 0.995f || !p.notImport) {
        idx = static_cast<int>(interpolateRun(w, out, idx, ce, pos, step, workEnd));
    } else {
        // The first 20 ms as they are, then the reflections compressed by f, then silence.
        const int e = std::min(std::min(truncToInt(p.engineRate * 0.02), Lout), ce);
        idx = static_cast<int>(interpolateRun(w, out, idx, e, pos, step, workEnd));
        const float f = std::max(p.spread, 0.0f) * 0.75f + 0.25f;
        // Reading 1/f times as fast covers the whole stretch in f times the samples. With ce - e =
        // 3840 and f = 0.5, 1920 samples are written and the other 1920 up to ce keep the zeros of
        // the initial fill.
        const int compressed = truncToInt(static_cast<double>(ce - e) * f);
        const double fastStep = step / f;
        pos = _lead + e * step;
        interpolateRun(w, out, e, static_cast<long long>(e) + compressed, pos, fastStep, workEnd);
        idx = ce;
    }
    // The tail restarts from the crossover's own place in the material, wherever the early reads
    // stopped.
    pos = _lead + static_cast<double>(crossover) * step;

    // Tail.
    int written = idx;
    if (tailMode == TailMode::Plain) {
        if (sizeApplies)
            Lout = L = scaleTail(L);
        // _outLen is the nominal length, while written counts the samples really read, which can
        // be fewer if the material ends first.
        _outLen = Lout;
        idx = static_cast<int>(interpolateRun(w, out, idx, Lout, pos, tailStep, workEnd));
        written = idx;
    } else if (tailMode == TailMode::Shorten) {
        // Shortened without changing pitch: every G output samples, S samples of material are
        // skipped behind an X-sample crossfade.
        int S = truncToInt(p.engineRate * 0.05);
        int X = truncToInt(p.engineRate * 0.01);
        int G = S;
        // k splices of S samples remove the surplus, and G spreads them over the tail. At 48 kHz
        // with L = 96000, Lout = 72000 and crossover 4800, S is 2400, k is 10 and G is 67200 / 11,
        // so 6109. G is at least S because a splice itself fills S output samples.
        if (S > 0) {
            const int k = (L - Lout) / S;
            G = std::max(truncToInt(static_cast<float>(Lout - crossover) / static_cast<float>(k + 1)), S);
        }
        int outLen = Lout;
        if (sizeApplies) {
            L = scaleTail(L);
            Lout = outLen = scaleTail(Lout);
            S = truncToInt(S * static_cast<double>(z));
            G = truncToInt(G * static_cast<double>(z));
            X = truncToInt(X * static_cast<double>(z));
        }
        // The output samples that the unread material still gives.
        auto remainingAt = [&](double at) {
            // One output sample uses _factor / (ratio * z) work samples, so the distance to
            // workEnd is divided by that.
            return truncToInt(static_cast<double>(ratio) / _factor * (workEnd - at) * z);
        };
        long long next = std::min<long long>(static_cast<long long>(crossover) + G, L);
        next = std::max<long long>(next, crossover);
        while (S > 0) {
            idx = static_cast<int>(
                interpolateRun(w, out, idx, std::min<long long>(next, renderLen), pos, tailStep, workEnd));
            const int remaining = remainingAt(pos);
            // A splice skips S samples' worth of material and then plays S, so it needs 2 * S.
            // This is also what ends the loop, as every splice uses up material.
            if (remaining < 2LL * S || idx >= renderLen)
                break;
            // Splice: crossfade into a second read S output samples ahead and continue there.
            double ahead = pos + S * tailStep;
            const long long start = idx;
            double fraction = 0.0;
            // Both reads advance together and stay S output samples apart. When X is 0 the body
            // does not run, so 1.0 / X is never evaluated.
            for (int k = 1; k <= X && idx < renderLen && ahead < workEnd; ++k, ++idx) {
                fraction += 1.0 / X;
                const float g = smoothFade(static_cast<float>(fraction));
                out[idx] = (1.0f - g) * sample(pos) + g * sample(ahead);
                pos += tailStep;
                ahead += tailStep;
            }
            // Continuing from the second read is what drops the skipped material; the next read
            // fills the rest of the splice's S samples.
            pos = ahead;
            idx = static_cast<int>(interpolateRun(w, out, idx, std::min<long long>(start + S, renderLen), pos,
                                                  tailStep, workEnd));
            // Once next is held at outLen and idx has reached it, the read at the top of the loop
            // adds nothing, and splices follow one another until too little material is left.
            next = std::min<long long>(next + G, outLen);
        }
        // The final length comes from the material that is left, not from Lout, so the end of the
        // response is not cut off short of renderLen.
        const long long rest = std::max(remainingAt(pos), 0);
        _outLen = static_cast<int>(std::min<long long>(idx + rest, renderLen));
        idx = static_cast<int>(interpolateRun(w, out, idx, _outLen, pos, tailStep, workEnd));
        written = idx;
    } else {
        // Lengthened: the natural tail, plus the tail read again at half speed, fading out.
        if (sizeApplies) {
            L = scaleTail(L);
            Lout = scaleTail(Lout);
        }
        _outLen = Lout;
        idx = static_cast<int>(interpolateRun(w, out, idx, L, pos, tailStep, workEnd));
        // The slow layer grows with the setting, from almost nothing just above 0.505 to 0.705 at
        // m = 1.
        const float weight = (m - 0.5f) * 1.41f;
        const double slowStep = step * 0.5 / z;
        const double span = Lout - ce;
        double slow = _lead + static_cast<double>(crossover) * step;
        // x falls from 1 at the crossover towards 0 at Lout; halfway, slopeCurve(0.5, -0.85) gives
        // about 0.128. Past the natural tail the sum lands on the zeros of the initial fill. When
        // span is 0 the loop does not run, so nothing is divided by it.
        for (int i = ce; i < Lout && slow < workEnd; ++i, slow += slowStep) {
            const float x = static_cast<float>((Lout - i) / span);
            out[i] += sample(slow) * weight * slopeCurve(x, -0.85f);
        }
        written = std::max(idx, Lout);
    }
    p.usedLen = std::min(p.usedLen, written);

    // Imported responses skip every edit in this block and keep only the resampled signal.
    if (p.notImport) {
        const int lout = _outLen;
        const int nf = std::max(truncToInt(p.engineRate * 0.001), 0); // 1 ms fades
        auto fadeIn = [&](int from) {
            for (int k = 0; k < nf && from + k < written; ++k)
                out[from + k] *= smoothFade(static_cast<float>(k) / nf);
        };
        // Only the start is clipped here; callers must pass an end within renderLen.
        auto zero = [&](int from, int to) {
            from = std::max(from, 0);
            if (from < to)
                std::fill(out + from, out + to, 0.0f);
        };

        if (!p.keepDirect) {
            // Up to 20 ms beyond the analysed direct sound.
            const int cut = std::max(truncToInt(p.directivity * p.engineRate * 0.02f), p.directEnd);
            const int cutEnd = std::min(std::max(cut, 0), lout);
            zero(0, cutEnd);
            fadeIn(cutEnd);
        }

        if (p.targetMode == 0) {
            // One side stays at full gain while the other drops: a balance of 0.75 halves the
            // early part, 0.25 halves the tail. A 1 ms ramp after the crossover joins the two
            // gains.
            const float gE = p.erTailBal <= 0.5f ? 1.0f : 2.0f - 2.0f * p.erTailBal;
            const float gT = p.erTailBal >= 0.5f ? 1.0f : 2.0f * p.erTailBal;
            if (gE != 1.0f || gT != 1.0f) {
                int i = 0;
                for (; i < crossover && i < written; ++i)
                    out[i] *= gE;
                for (int k = 0; k < nf && i < written; ++k, ++i)
                    out[i] *= gE + (gT - gE) * smoothFade(static_cast<float>(k) / nf);
                for (; i < written; ++i)
                    out[i] *= gT;
            }
        } else if (p.targetMode == 1) {
            // The network plays the tail: keep the early part only.
            int i = crossover;
            for (int k = 0; k < nf && i < renderLen; ++k, ++i)
                out[i] *= 1.0f - smoothFade(static_cast<float>(k) / nf);
            zero(i, written);
            // The fade-out lies after the crossover, so the used length includes it.
            p.usedLen = std::min(p.usedLen, i);
        } else if (p.targetMode == 2) {
            // The multi-tap reflections play the early part.
            zero(0, std::min(crossover, written));
            fadeIn(crossover);
        }

        if (p.targetMode == 0 || p.targetMode == 2) {
            int end = lout;
            if (p.lengthParam < 1.0f) {
                // At least nf samples are kept so that the fade-out fits; only a renderLen below
                // nf can make fadeStart negative.
                end = std::min(std::max(truncToInt(static_cast<double>(lout) * p.lengthParam), nf), renderLen);
                const int fadeStart = end - nf;
                for (int i = std::max(fadeStart, 0); i < end; ++i)
                    out[i] *= 1.0f - smoothFade(static_cast<float>(i - fadeStart) / nf);
                zero(end, written);
                p.usedLen = std::min(p.usedLen, end);
            }
            if (p.attackTime > 0.005f) {
                // Counting from i + 1 brings the curve to exactly 1 on the last attack sample:
                // four samples at slope 0 give 0.25, 0.5, 0.75 and 1. The 0..1 parameter maps to a
                // slope of -1..1.
                const int na = truncToInt(std::max(static_cast<float>(end) * p.attackTime, 1.0f));
                const float slope = 2.0f * p.attackSlope - 1.0f;
                for (int i = 0; i < na && i < renderLen; ++i)
                    out[i] *= slopeCurve(static_cast<float>(i + 1) / na, slope);
            }
            if (p.decayTime < 0.995f) {
                const float endF = static_cast<float>(end);
                // With end = 1000 and decayTime = 0.75, the decay starts at 750, nd is 250 and the
                // last sample, 999, gets 1 - 250 / 250 = 0.
                const int start = truncToInt(endF * p.decayTime);
                const float nd = std::max(endF - endF * p.decayTime, 1.0f);
                const float slope = 2.0f * p.decaySlope - 1.0f;
                for (int i = std::max(start, 0); i < end && i < renderLen; ++i)
                    out[i] *= slopeCurve(1.0f - static_cast<float>(i - start + 1) / nd, slope);
            }
            // Reversed after the envelopes, so the attack shape ends up at the end. Only the used
            // samples are turned round, which keeps the silence behind them in place.
            if (p.targetMode == 0 && p.reverse)
                std::reverse(out, out + p.usedLen);
        }
    }

    // Flushes values below about -240 dB to true zero, which also removes denormals that can slow
    // later arithmetic.
    for (int i = 0; i < p.usedLen; ++i)
        if (std::fabs(out[i]) < 1e-12f)
            out[i] = 0.0f;
}

// Shortening does not reduce the answer, because render works from the natural length; lengthening
// does count, so 48000 samples at ratio 0.5 and mainTime 1 give 36000. Bad input or a result
// beyond int gives 0, and the negated comparison catches NaN as well.
int renderLength(int irLength, float irRate, float engineRate, float mainTime) {
    if (irLength < 1 || !(irRate > 0.0f) || !(engineRate > 0.0f))
        return 0;
    const float ratio = engineRate / irRate;
    const double len =
        mainTime <= 0.5f ? static_cast<double>(irLength) : static_cast<double>(mainTime + 0.5f) * irLength;
    const double out = len * ratio;
    if (!(out < static_cast<double>(INT_MAX)))
        return 0;
    return static_cast<int>(out);
}

// Leaves irRate, length, directEnd and keepDirect untouched, so the caller must set them. reverse,
// spread and size return to neutral before the switch, so a reused struct carries nothing over
// from another mode.
void setRenderTarget(RenderParams& p, const float* params, float engineRate, int renderLen, bool playImportIR,
                     int targetMode, int erMaxDelay) {
    auto param = [params](ParamId id) { return params[toIndex(id)]; };
    p.engineRate = engineRate;
    p.renderLen = renderLen;
    p.usedLen = renderLen;
    p.directivity = param(ParamId::Directivity);
    p.erTailBal = param(ParamId::ERTailBal);
    p.lengthParam = param(ParamId::Length);
    p.attackTime = param(ParamId::AttackTime);
    p.attackSlope = param(ParamId::AttackSlope);
    p.decayTime = param(ParamId::DecayTime);
    p.decaySlope = param(ParamId::DecaySlope);
    p.mainTime = param(ParamId::IRMainTime);
    p.loTime = param(ParamId::IRLoTime);
    p.hiTime = param(ParamId::IRHiTime);
    p.loFreq = param(ParamId::IRLoFreq);
    p.hiFreq = param(ParamId::IRHiFreq);
    p.notImport = !playImportIR;
    p.targetMode = targetMode;
    p.reverse = false;
    p.spread = 1.0f;
    p.size = 1.0f;
    switch (targetMode) {
    // A setting of 0.5 gives 0.075 s, or 3600 samples at 48 kHz.
    case 0:
        // ERTailCross: 30 .. 120 ms.
        // In double precision, so that whole milliseconds give whole sample counts.
        p.crossover = truncToInt((static_cast<double>(param(ParamId::ERTailCross)) * 0.09 + 0.03) * engineRate);
        p.reverse = param(ParamId::IRReverse) >= 0.5f;
        p.spread = param(ParamId::IRSpread);
        p.size = param(ParamId::IRSize);
        break;
    // The crossover runs from 20 to 100 ms with the product of the two sizes: 1 and 0.5 give 60
    // ms.
    case 1:
        p.crossover =
            truncToInt((static_cast<double>(param(ParamId::Size)) * param(ParamId::RoomSize) * 0.08 + 0.02) *
                     engineRate);
        p.spread = param(ParamId::IRSpread);
        break;
    // erMaxDelay is used directly as a sample count, unlike the times in the other modes.
    case 2:
        p.crossover = erMaxDelay;
        p.size = param(ParamId::IRSize);
        break;
    default:
        p.crossover = 0;
        break;
    }
}

// All channels are prepared before any is rendered, so that matching ones can share the vector
// passes. units, channels, outs and params must each hold count entries.
bool renderChannels(IRRenderUnit* units, const float* const* channels, float* const* outs,
                    RenderParams* params, int count) {
    if (count < 1)
        return false;
    // Every channel is rendered, so that a failed one leaves silence rather than stale samples.
    const bool ok = prepareChannels(units, channels, params, count);
    for (int k = 0; k < count; ++k)
        units[k].render(outs[k], params[k]);
    return ok;
}
