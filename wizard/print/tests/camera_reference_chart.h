#pragma once
// Small spectral reference files of the camera chart for the tests: flat
// patches whose border groups have the levels of their places.
#include <gtest/gtest.h>

#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_writer.h"

namespace camera_test {

// A spectral chart file of n flat patches in the test folder; those of the
// border groups (0-9 and 130-139) at the levels of their places, the rest
// mid grey; the tinted patch (when given) a dark blue.
inline std::string ChartFile(const std::string& name, int n, int tintedPatch = -1) {
  QsaMeasDataPtr set(QsaMeasDataNew(kQsaSigSpectrum, n, 14));
  const double white = 0.9, black = 0.012, grey = 0.18;
  for (int i = 0; i < n; ++i) {
    double level = 0.5;
    const int g = i < 10 ? 0 : i >= 130 && i < 140 ? 1 : -1, r = (i % 130) % 3;
    if (g >= 0) level = r == 0 ? white : ((g == 0 && r == 1) || (g == 1 && r == 2)) ? black : grey;
    double spectrum[36];
    for (int band = 0; band < 36; ++band)
      spectrum[band] = i == tintedPatch ? (band >= 5 && band <= 14 ? 0.06 : 0.002) : level;
    QsaMeasDataSetRow(set.get(), i, spectrum);
  }
  const std::string path = ::testing::TempDir() + name;
  EXPECT_EQ(QsaMeasDataSaveFile(set.get(), nullptr, path.c_str()), kQsaOk);
  return path;
}

}  // namespace camera_test
