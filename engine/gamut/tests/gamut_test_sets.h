#pragma once
// A small Lab gamut for the mapping tests: black, white, the six primaries
// and a grey in the middle.
#include "colorlib/measure/meas_data.h"

inline QsaMeasData* TestGamut() {
  const double lab[][3] = {{5, 0, 0},     {95, 0, 0},     {50, 60, 40},  {60, -50, 40}, {35, 30, -60},
                           {70, -30, -20}, {55, 60, -30}, {90, -5, 70}, {50, 0, 0}};
  QsaMeasData* set = QsaMeasDataNew(kQsaSigLab, 9, 0);
  for (int i = 0; i < 9; ++i) {
    const double v[kQsaColorValues] = {lab[i][0], lab[i][1], lab[i][2]};
    QsaMeasDataSetPatch(set, i, v);
  }
  return set;
}
