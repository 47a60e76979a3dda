// The lowpass of the impulse-response upsampler: two branches of three second-order allpass
// sections behind a first-order allpass pair, summed, followed by a first-difference emphasis.
// Runs in double precision because the work buffer is filtered forward and backward over
// millions of samples.
#pragma once

// One second-order section of the filter: input u and side input v, state {p, q, s}, constants
// qk and rk. T is double, or a vector of channels in lanes (the operations are the same).
template <class T>
inline void oversampleSection(const T& a, const T& u, const T& v, T& p, T& q, T& s, const T& qk, const T& rk) {
    const T P = a * q + p;
    const T Q = s * a + q;
    const T out = ((u - (Q - P * a)) * qk + v) * rk;
    p = out;
    q = P - out * a;
    s = Q - q * a;
}

class OversampleFilter {
public:
    OversampleFilter();

    // cutoff is the normalised corner (1 = Nyquist of the rate the filter runs at).
    void design(double cutoff);
    void reset();
    double step(float x);

    // The designed coefficients, for the lane-parallel passes (IRRenderLanes), which run the same
    // recursion for several channels at once.
    double allpassCoefficient() const { return _a; }
    const double* sectionQ() const { return _q; }
    const double* sectionR() const { return _r; }
    double emphasis() const { return _emphasis; }

private:
    double _z[21];
    double _a;
    double _q[6];
    double _r[6];
    double _prev;
    double _emphasis;
};
