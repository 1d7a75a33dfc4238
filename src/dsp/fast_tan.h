// The sine and cosine series behind the voices' one-cycle sines and every filter's tangent: cheap,
// accurate to float resolution over the ranges they are used in.
#pragma once

namespace kilnmoth {

// The series are summed in pairs (Estrin's scheme) rather than nested: the same terms, but a chain of
// dependent operations half as long, which matters for the filter coefficients that wait on them
// every sample.

// sin(r)/r as a series in r^2, to the r^10 term; for a float or, lane by lane, a vector of floats.
template <typename Real>
inline Real sine_series(Real r2) {
    const Real r4 = r2 * r2;
    const Real r8 = r4 * r4;
    return (1.0f - r2 * (1.0f / 6.0f)) + r4 * (1.0f / 120.0f - r2 * (1.0f / 5040.0f)) +
           r8 * (1.0f / 362880.0f - r2 * (1.0f / 39916800.0f));
}

// cos(r) as a series in r^2, to the r^12 term; for a float or, lane by lane, a vector of floats.
template <typename Real>
inline Real cosine_series(Real r2) {
    const Real r4 = r2 * r2;
    const Real r8 = r4 * r4;
    return (1.0f - r2 * 0.5f) + r4 * (1.0f / 24.0f - r2 * (1.0f / 720.0f)) +
           r8 * ((1.0f / 40320.0f - r2 * (1.0f / 3628800.0f)) + r4 * (1.0f / 479001600.0f));
}

// tan(x) for 0 <= x < pi/2 as the ratio of the sine and cosine series (to x^11 and x^12). Relative error
// below 4e-6 up to 0.49 pi, where filter corners are kept (a corner shift far below a cent); several
// times cheaper than the library tan, and a modulated filter needs one every sample. For a float or,
// lane by lane, a vector of floats.
template <typename Real>
inline Real tan_first_quadrant(Real x) {
    const Real x2 = x * x;
    return x * sine_series(x2) / cosine_series(x2);
}

}  // namespace kilnmoth
