#include "outside/orvixio/printed_chart.h"

#include <utility>

#include "colorlib/measure/meas_loaders.h"
#include "engine/printer/printer_model.h"
#include "engine/printer/printer_model_evaluation.h"

PrintedChart::PrintedChart() = default;

PrintedChart::~PrintedChart() {
  if (model_) QsaFreePrinterModel(model_);
}

QsaStatus PrintedChart::Load(const std::string& printerPath, const std::string& chartPath, int stripLength) {
  if (stripLength < 1) return kQsaBadArgument;
  QsaMeasData* read[2] = {nullptr, nullptr};
  QsaStatus status = QsaMeasDataLoadText(printerPath.c_str(), kQsaSigCMYK, false, false, &read[0]);
  QsaMeasDataPtr device(read[0]);
  if (status == kQsaOk) status = QsaMeasDataLoadText(printerPath.c_str(), kQsaSigLab, false, false, &read[1]);
  QsaMeasDataPtr lab(read[1]);
  QsaPrinterModel* model = nullptr;
  if (status == kQsaOk) status = QsaNewPrinterModel(&model);
  if (status == kQsaOk) status = QsaSetupPrinterModel(model, device.get(), lab.get(), nullptr);
  if (status == kQsaOk) status = chartPath.empty() ? TakePatches(device.get()) : LoadPatches(chartPath);
  if (status != kQsaOk) {
    if (model) QsaFreePrinterModel(model);
    return status;
  }
  // The model keeps pointers to its sets: both change together.
  if (model_) QsaFreePrinterModel(model_);
  model_ = model;
  device_ = std::move(device);
  lab_ = std::move(lab);
  stripLength_ = stripLength;
  return kQsaOk;
}

QsaStatus PrintedChart::LoadPatches(const std::string& path) {
  QsaMeasData* read = nullptr;
  const QsaStatus status = QsaMeasDataLoadText(path.c_str(), kQsaSigCMYK, false, false, &read);
  QsaMeasDataPtr set(read);
  return status == kQsaOk ? TakePatches(set.get()) : status;
}

QsaStatus PrintedChart::TakePatches(const QsaMeasData* set) {
  std::vector<Patch> patches(QsaMeasDataGetCount(set));
  for (size_t i = 0; i < patches.size(); ++i) {
    double values[10] = {};
    const QsaStatus status = QsaMeasDataGetPatch(set, int(i), values);
    if (status != kQsaOk) return status;
    for (int k = 0; k < 4; ++k) patches[i].cmyk[k] = values[k];
  }
  patches_.swap(patches);
  return kQsaOk;
}

int PrintedChart::PatchAt(int strip, int position) const {
  if (strip < 0 || position < 0 || position >= stripLength_) return -1;
  const long index = long(strip) * stripLength_ + position;
  return index < PatchCount() ? int(index) : -1;
}

QsaStatus PrintedChart::PrinterLab(const double cmyk[4], double lab[3]) const {
  if (!model_) return kQsaMissingData;
  double colour[10] = {cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
  double out[10] = {};
  QsaStatus status = QsaEvaluatePrinterModel(model_, colour, out, nullptr, nullptr);
  if (status != kQsaOk) return status;
  for (int k = 0; k < 3; ++k) lab[k] = out[k];
  return kQsaOk;
}

QsaStatus PrintedChart::PatchLab(int index, double lab[3]) const {
  static const double paper[4] = {0, 0, 0, 0};
  return PrinterLab(index >= 0 && index < PatchCount() ? patches_[index].cmyk : paper, lab);
}

void MeasurementNoise::Apply(double lab[3]) {
  if (sigma_ <= 0) return;
  for (int k = 0; k < 3; ++k) lab[k] += normal_(generator_);
}
