#include "validator/tests/test_profiles.h"

#include <lcms2_plugin.h>

#include <cmath>
#include <cstring>
#include <fstream>

void WriteDisplayProfile(const std::string& path, double version, double black) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.640, 0.330, 1.0}, {0.300, 0.600, 1.0}, {0.150, 0.060, 1.0}};
  // (a x + b)^2.2 with b^2.2 = black and a + b = 1 (lcms2's parametric type 2).
  const double offset = std::pow(black, 1 / 2.2), parameters[3] = {2.2, 1 - offset, offset};
  cmsToneCurve* gamma = cmsBuildParametricToneCurve(nullptr, 2, parameters);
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

std::array<double, 3> DisplayedXYZ(const std::string& profilePath, int r, int g, int b, double luminance) {
  cmsHPROFILE rgb = cmsOpenProfileFromFile(profilePath.c_str(), "r");
  cmsHPROFILE xyz = cmsCreateXYZProfile();
  cmsHTRANSFORM t = cmsCreateTransform(rgb, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
  cmsCIEXYZ pcs;
  cmsDoTransform(t, in, &pcs, 1);
  cmsMAT3 adaptation, back;
  std::memcpy(&adaptation, cmsReadTag(rgb, cmsSigChromaticAdaptationTag), sizeof adaptation);
  cmsDeleteTransform(t);
  cmsCloseProfile(xyz);
  cmsCloseProfile(rgb);
  cmsVEC3 v, out;
  _cmsVEC3init(&v, pcs.X, pcs.Y, pcs.Z);
  _cmsMAT3inverse(&adaptation, &back);
  _cmsMAT3eval(&out, &back, &v);
  return {luminance * out.n[0], luminance * out.n[1], luminance * out.n[2]};
}
