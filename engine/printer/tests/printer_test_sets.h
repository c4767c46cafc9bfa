#pragma once
// Data sets shared by the printer-model tests: the printing chart of the
// free ICC profiles (CMYK device values and their Lab measurements) and
// small hand-made sets.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "colorlib/measure/meas_loaders.h"
#include "engine/api/engine_data_set.h"

namespace printer_test {

struct SetFree {
  void operator()(QsaMeasData* s) const { QsaMeasDataFree(s); }
  void operator()(TsmMeasData* s) const { QsaMeasDataFree(&s->base); }
};
using SetPtr = std::unique_ptr<QsaMeasData, SetFree>;
using EngineSetPtr = std::unique_ptr<TsmMeasData, SetFree>;

inline const char kChart[] = "/usr/share/color/icc/FOGRA39L.ti3";

// The chart's device set and Lab set (same patch order).
struct Chart {
  SetPtr device;
  SetPtr lab;
};

inline Chart LoadChart() {
  Chart chart;
  QsaMeasData* read = nullptr;
  EXPECT_EQ(QsaMeasDataLoadText(kChart, kQsaSigCMYK, false, false, &read), kQsaOk)
      << "scripts/setup.sh installs the package icc-profiles-free";
  chart.device.reset(read);
  read = nullptr;
  EXPECT_EQ(QsaMeasDataLoadText(kChart, kQsaSigLab, false, false, &read), kQsaOk);
  chart.lab.reset(read);
  return chart;
}

// The chart's sets as engine sets (with description blocks).
struct EngineChart {
  EngineSetPtr device;
  EngineSetPtr lab;
};

inline EngineSetPtr EngineCopy(const QsaMeasData* set) {
  const int n = QsaMeasDataGetCount(set);
  EngineSetPtr copy(TsmNewMeasData(QsaMeasDataGetColorSpace(set), n, 0));
  for (int i = 0; copy && i < n; ++i) {
    double values[10] = {};
    QsaMeasDataGetPatch(set, i, values);
    QsaMeasDataSetPatch(&copy->base, i, values);
  }
  return copy;
}

inline EngineChart LoadEngineChart() {
  Chart chart = LoadChart();
  return EngineChart{EngineCopy(chart.device.get()), EngineCopy(chart.lab.get())};
}

// A set of the given space holding the patches in order.
inline SetPtr MakeSet(icColorSpaceSignature space, std::initializer_list<std::vector<double>> patches) {
  SetPtr set(QsaMeasDataNew(space, static_cast<int>(patches.size()), 0));
  int i = 0;
  for (const std::vector<double>& p : patches) {
    double values[10] = {};
    for (size_t k = 0; k < p.size() && k < 10; ++k) values[k] = p[k];
    QsaMeasDataSetPatch(set.get(), i++, values);
  }
  return set;
}

inline std::vector<double> AllValues(const QsaMeasData* set) {
  std::vector<double> out;
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    double values[10] = {};
    QsaMeasDataGetPatch(set, i, values);
    out.insert(out.end(), values, values + 10);
  }
  return out;
}

}  // namespace printer_test
