#pragma once
// How well a display profile predicts the virtual monitor's colours, read
// through lcms2: CIEDE2000 between the profile's colour of 50 random RGB
// values and the measured colour adapted by the profile's 'chad'
// (Bradford from the measured white when it has none).
#include <lcms2.h>

#include <algorithm>
#include <random>

#include "wizard/monitor/tests/virtual_monitor_chart.h"

namespace monitor_test {

struct ProfileAccuracy {
  double mean = -1, max = -1;
};

// The measured colour of device values 0..255, relative to the white and adapted to D50.
inline cmsCIEXYZ MeasuredRelative(const VirtualMonitorChart& chart, const double* chad, const double rgb[3]) {
  const double white[3] = {255, 255, 255};
  double xyz[3], w[3];
  chart.ui.Measure(rgb, xyz);
  chart.ui.Measure(white, w);
  const cmsCIEXYZ relative{xyz[0] / w[1], xyz[1] / w[1], xyz[2] / w[1]};
  cmsCIEXYZ out{};
  if (!chad) {
    const cmsCIEXYZ source{w[0] / w[1], 1.0, w[2] / w[1]};
    cmsAdaptToIlluminant(&out, &source, cmsD50_XYZ(), &relative);
    return out;
  }
  out.X = chad[0] * relative.X + chad[1] * relative.Y + chad[2] * relative.Z;
  out.Y = chad[3] * relative.X + chad[4] * relative.Y + chad[5] * relative.Z;
  out.Z = chad[6] * relative.X + chad[7] * relative.Y + chad[8] * relative.Z;
  return out;
}

// The profile's colours of device values (0..1) as XYZ, relative colorimetric.
class ProfileColours {
 public:
  explicit ProfileColours(cmsHPROFILE profile)
      : chad_(static_cast<const double*>(cmsReadTag(profile, cmsSigChromaticAdaptationTag))) {
    cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
    toXyz_ = cmsCreateTransform(profile, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(xyzProfile);
  }
  ~ProfileColours() {
    if (toXyz_) cmsDeleteTransform(toXyz_);
  }
  ProfileColours(const ProfileColours&) = delete;
  ProfileColours& operator=(const ProfileColours&) = delete;
  bool Valid() const { return toXyz_ != nullptr; }
  // CIEDE2000 between the profile's colour of device values 0..255 and the measured one.
  double Difference(const VirtualMonitorChart& chart, const double rgb[3]) const {
    const double unit[3] = {rgb[0] / 255, rgb[1] / 255, rgb[2] / 255};
    cmsCIEXYZ predicted;
    cmsDoTransform(toXyz_, unit, &predicted, 1);
    const cmsCIEXYZ measured = MeasuredRelative(chart, chad_, rgb);
    cmsCIELab a, b;
    cmsXYZ2Lab(cmsD50_XYZ(), &a, &predicted);
    cmsXYZ2Lab(cmsD50_XYZ(), &b, &measured);
    return cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
  }

 private:
  const double* chad_;
  cmsHTRANSFORM toXyz_ = nullptr;
};

// Mean and largest difference; -1 when the profile makes no transform.
inline ProfileAccuracy PredictionAccuracy(const VirtualMonitorChart& chart, cmsHPROFILE profile) {
  ProfileAccuracy result;
  const ProfileColours colours(profile);
  if (!colours.Valid()) return result;
  std::mt19937 random(48);
  std::uniform_real_distribution<double> level(0.0, 255.0);
  const int n = 50;
  double sum = 0, worst = 0;
  for (int k = 0; k < n; ++k) {
    const double rgb[3] = {level(random), level(random), level(random)};
    const double de = colours.Difference(chart, rgb);
    sum += de;
    worst = std::max(worst, de);
  }
  result.mean = sum / n;
  result.max = worst;
  return result;
}

}  // namespace monitor_test
