#pragma once
// The known devices of the input-profile tests: RGB profiles made by lcms2
// from a white, three primaries and one gamma, through which the tests
// "scan" or "photograph" chart references.
#include <lcms2.h>

inline cmsHPROFILE KnownRgbDevice(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, double gamma) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

// The scanner: wide primaries (no reference colour clips), gamma 2.2 and a
// D50 white.
inline cmsHPROFILE KnownScannerProfile() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 5000);
  return KnownRgbDevice(white, {{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}}, 2.2);
}
