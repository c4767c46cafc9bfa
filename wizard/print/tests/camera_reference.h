#pragma once
// The camera chart of the tests: the 140 published patches of the chart in
// Debian's argyll-ref (14 strips of 10, strip A first; the border strips and
// every strip's first and last patch are neutral), adapted from the chart's
// own white to D50, and the spectral reference made of them.
#include <string>

#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"

namespace camera_reference {

constexpr int kPatches = 140, kStrip = 10;
constexpr int kWhites[8] = {0, 3, 6, 9, 130, 133, 136, 139};

// The published XYZ (0..100), CAT02-adapted from the mean of the white
// border patches to the D50 white; patch names kept.  Null on failure.
inline QsaMeasData* PublishedXYZ(const char* folder) {
  QsaMeasData* set = nullptr;
  const std::string path = std::string(folder) + "/ColorCheckerSG.ti2";
  if (QsaMeasDataLoad(path.c_str(), kQsaSigXYZ, true, false, &set) != kQsaOk || !set) return nullptr;
  QsaMeasDataPtr owner(set);
  if (QsaMeasDataGetCount(set) != kPatches) return nullptr;
  set->rowLength = kStrip;
  double white[3] = {0, 0, 0}, d50[3] = {QsaD50White[0], QsaD50White[1], QsaD50White[2]};
  for (int i : kWhites) {
    double xyz[10] = {};
    QsaMeasDataGetPatch(set, i, xyz);
    for (int c = 0; c < 3; ++c) white[c] += xyz[c] / 8;
  }
  ChromaticAdaptation adaptation;
  if (adaptation.ComputeMatrix(kQsaAdaptCAT02, white, d50, 1) != kQsaOk) return nullptr;
  for (int i = 0; i < kPatches; ++i) {
    double xyz[10] = {};
    QsaMeasDataGetPatch(set, i, xyz);
    adaptation.Apply(xyz, xyz);
    QsaMeasDataSetPatch(set, i, xyz);
  }
  return owner.release();
}

// Every patch as the reflectance spectrum the colour library estimates
// for its XYZ; names, strip length and a description kept.
inline QsaMeasData* SpectralChart(const QsaMeasData* xyz) {
  QsaMeasDataPtr chart(QsaMeasDataNew(kQsaSigSpectrum, kPatches, kStrip));
  if (!chart) return nullptr;
  QsaMeasDataSetKeyword(chart.get(), "ORIGINATOR", "Kesa");
  QsaMeasDataSetKeyword(chart.get(), "DESCRIPTOR",
                        "Camera chart: 140 patches in 14 strips of 10, published values adapted to D50");
  for (int i = 0; i < kPatches; ++i) {
    double values[10] = {}, reflectance[kQsaSpectrumBands];
    QsaMeasDataGetPatch(xyz, i, values);
    if (QsaColorToSpectrum(kQsaSigXYZ, values, reflectance) != kQsaOk) return nullptr;
    QsaMeasDataSetRow(chart.get(), i, reflectance);
    QsaMeasDataSetPatchName(chart.get(), i, xyz->patches[i].name);
  }
  return chart.release();
}

// The text without its CREATED line (the date of writing).
inline std::string WithoutDate(const std::string& text) {
  const size_t at = text.find("CREATED");
  if (at == std::string::npos) return text;
  const size_t end = text.find('\n', at);
  return text.substr(0, at) + (end == std::string::npos ? "" : text.substr(end + 1));
}

}  // namespace camera_reference
