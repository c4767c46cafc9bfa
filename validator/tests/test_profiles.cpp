#include "validator/tests/test_profiles.h"

#include <lcms2.h>

#include <fstream>

void WriteDisplayProfile(const std::string& path, double version) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.640, 0.330, 1.0}, {0.300, 0.600, 1.0}, {0.150, 0.060, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSetProfileVersion(profile, version);
  cmsSaveProfileToFile(profile, path.c_str());
  cmsCloseProfile(profile);
  cmsFreeToneCurve(gamma);
}

std::array<double, 3> ReferenceLab(const std::string& profilePath, int r, int g, int b) {
  cmsHPROFILE rgb = cmsOpenProfileFromFile(profilePath.c_str(), "r");
  cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
  cmsHTRANSFORM t = cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
  cmsCIELab out;
  cmsDoTransform(t, in, &out, 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  cmsCloseProfile(rgb);
  return {out.L, out.a, out.b};
}

void StampSuiteCreator(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(80);
  file.write("KESA", 4);
}
