#pragma once

// Polynomial sine and cosine in single precision for the many per-frame angle computations.
//
// Within 3e-7 of the true values over [-pi, pi]. The reduction takes out whole turns counted in a 32-bit
// integer, with 2 pi rounded to single precision, so the error grows with the angle: by about 1.75e-7
// per turn, plus the spacing of floats at the angle (about 5e-5 near 1e4, 0.05 near 1e6; near 1e7 the
// result no longer resembles the sine). Angles whose turn count would not fit 32 bits (beyond about
// 1.35e10), or that rounding leaves outside one turn, are reduced exactly in double precision instead,
// so every finite angle gives a value in [-1, 1]; infinities and NaN give NaN.

float FastSin(float x);
float FastCos(float x);
