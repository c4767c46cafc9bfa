#pragma once
// The reduced-chart model tests' chart sets, made by a stand-in printer, and
// a model record built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/printer/reduced_chart_model.h"
#include "printer_test_sets.h"

namespace reduced_chart_test {

using Printer = std::function<void(const double*, double*)>;

struct Sets {
  printer_test::SetPtr device;
  printer_test::SetPtr lab;
};

// The device values of the space, their colours by the printer.
inline Sets MakeSets(icColorSpaceSignature space, const std::vector<std::vector<double>>& values,
                     const Printer& printer) {
  Sets sets{printer_test::SetPtr(QsaMeasDataNew(space, int(values.size()), 0)),
            printer_test::SetPtr(QsaMeasDataNew(kQsaSigLab, int(values.size()), 0))};
  for (size_t i = 0; i < values.size(); ++i) {
    double device[10] = {}, lab[10] = {};
    std::copy(values[i].begin(), values[i].end(), device);
    printer(device, lab);
    QsaMeasDataSetPatch(sets.device.get(), int(i), device);
    QsaMeasDataSetPatch(sets.lab.get(), int(i), lab);
  }
  return sets;
}

// A model record built on the sets, freed at the end.
struct Model {
  QsaReducedChartModel record{};
  QsaStatus status;
  explicit Model(const Sets& sets) {
    QsaPrinterModel printer{};
    printer.source = sets.device.get();
    printer.target = sets.lab.get();
    record.outputGrid = 17;
    status = QsaInitReducedChartModel(&record, &printer);
  }
  ~Model() { QsaFreeReducedChartModel(&record); }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  // CIELAB of a node of a table of this model.
  static void Lab(const uint16_t* words, double* lab) {
    lab[0] = words[0] / 652.8;
    lab[1] = words[1] / 256.0 - 128;
    lab[2] = words[2] / 256.0 - 128;
  }
};

}  // namespace reduced_chart_test
