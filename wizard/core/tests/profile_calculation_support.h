#pragma once
// A monitor run of the synthetic display (sRGB primaries, gamma 2.2), and
// its profile calculated; and
// the measured offset chart (Debian's FOGRA39L.ti3, 1617 CMYK patches with
// their Lab) put into wizard data, whole or thinned out, and the engine's
// gamut-mapping methods registered as the engine library does when loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/tests/synthetic_display.h"
#include "engine/printer/reduced_chart.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/core/vx_profiling_data.h"

namespace wizard_test {

inline void RegisterGamutMappings() {
  static bool done = false;
  if (!done) TsmRegisterGamutMappings();
  done = true;
}

// Every stride-th patch of a set, the last one included.
inline QsaMeasData* Thinned(const QsaMeasData* all, int count) {
  QsaMeasData* some = QsaMeasDataNew(all->colorSpace, count, 0);
  const int total = QsaMeasDataGetCount(all);
  for (int i = 0; i < count; ++i) {
    double values[10] = {};
    QsaMeasDataGetPatch(all, count > 1 ? int(int64_t(i) * (total - 1) / (count - 1)) : 0, values);
    QsaMeasDataSetPatch(some, i, values);
  }
  return some;
}

// A printer run of the chart's first count patches (0: all of them).
inline void LoadPrinterChart(TVxProfilingData* data, int count = 0) {
  QsaMeasData* cmyk = nullptr;
  QsaMeasData* lab = nullptr;
  ASSERT_EQ(QsaMeasDataLoadText(PRINTER_CHART, kQsaSigCMYK, false, false, &cmyk), kQsaOk);
  ASSERT_EQ(QsaMeasDataLoadText(PRINTER_CHART, kQsaSigLab, false, false, &lab), kQsaOk);
  ASSERT_EQ(QsaMeasDataGetCount(cmyk), 1617);
  data->deviceKind = kVxDevicePrinter;
  if (count) {
    data->referenceData = Thinned(cmyk, count);
    data->sampleData = Thinned(lab, count);
    QsaMeasDataFree(cmyk);
    QsaMeasDataFree(lab);
  } else {
    data->referenceData = cmyk;
    data->sampleData = lab;
  }
  ASSERT_EQ(data->ResetPatchFlags(), kQsaOk);
}

// A printer run of the 45-patch reduced CMYK chart that measured exactly
// its reference colours.
inline void LoadReducedPrinterChart(TVxProfilingData* data) {
  data->deviceKind = kVxDevicePrinter;
  data->referenceData = QsaMeasDataNew(kQsaSigCMYK, kQsaReducedChartPatches, 0);
  data->sampleData = QsaMeasDataNew(kQsaSigLab, kQsaReducedChartPatches, 0);
  const QsaReducedChartEntry* chart = QsaBuiltInReducedChart(4);
  for (int i = 0; i < kQsaReducedChartPatches; ++i) {
    double device[10] = {}, lab[10] = {};
    std::copy(chart[i].device, chart[i].device + 4, device);
    std::copy(chart[i].reference, chart[i].reference + 3, lab);
    QsaMeasDataSetPatch(data->referenceData, i, device);
    QsaMeasDataSetPatch(data->sampleData, i, lab);
  }
  ASSERT_EQ(data->ResetPatchFlags(), kQsaOk);
}

inline void LoadSyntheticDisplay(TVxProfilingData* data) {
  data->deviceKind = kVxDeviceMonitor;
  const std::vector<SyntheticPatch> patches = SyntheticDisplayPatches();
  const int n = int(patches.size());
  data->referenceData = QsaMeasDataNew(kQsaSigRGB, n, 0);
  data->sampleData = QsaMeasDataNew(kQsaSigXYZ, n, 0);
  for (int i = 0; i < n; ++i) {
    const double rgb[10] = {patches[i].rgb[0], patches[i].rgb[1], patches[i].rgb[2]};
    const double xyz[10] = {patches[i].xyz[0], patches[i].xyz[1], patches[i].xyz[2]};
    QsaMeasDataSetPatch(data->referenceData, i, rgb);
    QsaMeasDataSetPatch(data->sampleData, i, xyz);
  }
}

// The synthetic display's run calculated into the data's engine handle,
// with the extra options of the file of the path (none when it is missing);
// the boxes the calculation shows are answered.
inline void CalculateSyntheticDisplay(TVxProfilingData* data, const char* optionsPath) {
  LoadSyntheticDisplay(data);
  TVxCalculationHooks hooks;
  hooks.optionsPath = optionsPath;
  BoxAnswerer answerer;
  ASSERT_EQ(VxCalculateProfile(data, hooks), kQsaOk);
}

}  // namespace wizard_test
