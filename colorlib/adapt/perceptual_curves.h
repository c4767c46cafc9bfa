#pragma once
// The tone curves of the perceptual gamut transformations.  Arguments
// a, b, c are values normalised to the white: a the value, b the black and
// c the white.

// A rendered Y below this marks the colour as out of range.
constexpr double kQsaPerceptualOutOfRangeY = -0.1;

// Logarithmic ramp that maps b to 0 and c to 1.
double QsaPerceptualCurveF(double a, double b, double c);
// F for blacks above 0.0113; below, a blend of a straight line and a
// power curve that keeps the darkest tones open, faded into F between
// 0.0055 and 0.0113.
double QsaPerceptualCurveG(double a, double b, double c);
// Bends x on 0..1 by the strength s while keeping 0, v and 1 fixed.
double QsaPerceptualKnee(double x, double s, double v);
// Maps the lightness L from the source range lk..lw onto dk..dw; a
// negative shape chooses the bend from how much of the range is used.
double QsaPerceptualLightnessMap(double l, double lk, double lw, double dk, double dw, double shape);
// How much chroma a neutral-grey rendering keeps for a medium of this
// lightness range: 0.75 + 25 / (whiteL - blackL).
double QsaPerceptualChromaKeep(double whiteL, double blackL);
// 1 - 1 / (0.02 chroma^2 + 1): near 0 for greys, near 1 for colours.
double QsaPerceptualChromaWeight(double chroma);
