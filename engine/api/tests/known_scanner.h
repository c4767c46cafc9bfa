#pragma once
// The known device of the input-profile tests: an RGB profile made by
// lcms2 with wide primaries (no reference colour clips), gamma 2.2 and a
// D50 white, through which the tests "scan" chart references.
#include <lcms2.h>

inline cmsHPROFILE KnownScannerProfile() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 5000);
  const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  return profile;
}
