#pragma once
// The camera the camera wizard's end-to-end tests photograph the chart
// with (14 strips of 10 patches): wide primaries, gamma 2.0, D50 white,
// under uneven light, 6 % weaker from the first strip to the last and 3 %
// from the top of a strip to its bottom.
namespace camera_test {

constexpr int kStrips = 14, kStrip = 10, kPatches = kStrips * kStrip;
// Chromaticities (x, y) of the red, green and blue primaries and of the white.
constexpr double kPrimaries[3][2] = {{0.70, 0.29}, {0.17, 0.78}, {0.13, 0.04}};
constexpr double kWhite[2] = {0.3457, 0.3585};
constexpr double kGamma = 2.0;
constexpr double kExposure = 0.97;  // the chart's white a little below full scale

// The light at chart point (s from the first strip to the last, t down a
// strip), both 0..1.
constexpr double LightAt(double s, double t) { return kExposure * (1 - 0.06 * s - 0.03 * t); }
// The even light the wizard's correction brings the chart to: the mean over
// its white border patches, the light at the chart's centre.
constexpr double kEvenLight = LightAt(0.5, 0.5);

}  // namespace camera_test
