#pragma once
// Data sets shared by the printer-model tests: the printing chart of the
// free ICC profiles (CMYK device values and their Lab measurements) and
// small hand-made sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "colorlib/separation/separation_param.h"
#include "engine/api/engine_data_set.h"
#include "engine/models/tests/printing_chart.h"

namespace printer_test {

using SetPtr = QsaMeasDataPtr;
using EngineSetPtr = TsmMeasDataPtr;

// The chart's device set and Lab set (same patch order).
struct Chart {
  SetPtr device;
  SetPtr lab;
};

inline Chart LoadChart() {
  PrintingChart chart;
  LoadPrintingChart(kQsaSigLab, &chart);
  return Chart{std::move(chart.device), std::move(chart.cie)};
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

// A smooth stand-in CMYK printer: every ink darkens and tints the paper.
// In the form of the evaluator's external model.
inline QsaStatus InkModel(icColorSpaceSignature, const double* device, icColorSpaceSignature, double* lab, intptr_t) {
  const double c = device[0] / 100, m = device[1] / 100, y = device[2] / 100, k = device[3] / 100;
  const double cover = 1.0 - (1.0 - 0.3 * c) * (1.0 - 0.4 * m) * (1.0 - 0.1 * y) * (1.0 - 0.85 * k);
  lab[0] = 95.0 - 90.0 * cover;
  lab[1] = (60.0 * m - 40.0 * c) * (1.0 - k);
  lab[2] = (70.0 * y - 50.0 * c - 20.0 * m) * (1.0 - k);
  return kQsaOk;
}

// A measured chart of the stand-in printer: every CMYK combination of the
// levels 0, 25, 50, 75 and 100, with the Lab the model gives.
inline Chart InkModelChart() {
  const double levels[] = {0, 25, 50, 75, 100};
  Chart chart{SetPtr(QsaMeasDataNew(kQsaSigCMYK, 625, 0)), SetPtr(QsaMeasDataNew(kQsaSigLab, 625, 0))};
  for (int i = 0; i < 625; ++i) {
    double device[10] = {levels[i / 125], levels[i / 25 % 5], levels[i / 5 % 5], levels[i % 5]}, lab[10] = {};
    InkModel(kQsaSigCMYK, device, kQsaSigLab, lab, 0);
    QsaMeasDataSetPatch(chart.device.get(), i, device);
    QsaMeasDataSetPatch(chart.lab.get(), i, lab);
  }
  return chart;
}

struct SeparationFree {
  void operator()(QsaSeparationParam* p) const { QsaSeparationParamFree(p); }
};
using SeparationPtr = std::unique_ptr<QsaSeparationParam, SeparationFree>;

// The first channels of every patch, row by row.
inline std::vector<std::vector<double>> Rows(const QsaMeasData* set, int channels) {
  std::vector<std::vector<double>> rows;
  for (int i = 0; set && i < QsaMeasDataGetCount(set); ++i) {
    double v[10] = {};
    QsaMeasDataGetPatch(set, i, v);
    rows.emplace_back(v, v + channels);
  }
  return rows;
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
