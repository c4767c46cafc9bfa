#pragma once
// The free printing chart that the printer benchmarks run on.
#include "colorlib/measure/meas_loaders.h"

namespace printer_bench {

inline constexpr char kChart[] = "/usr/share/color/icc/FOGRA39L.ti3";

// One side of the chart (device values or colours), or null when it is missing.
inline QsaMeasDataPtr LoadChart(icColorSpaceSignature space) {
  QsaMeasData* read = nullptr;
  QsaMeasDataLoadText(kChart, space, false, false, &read);
  return QsaMeasDataPtr(read);
}

}  // namespace printer_bench
