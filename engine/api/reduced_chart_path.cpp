#include "engine/api/reduced_chart_path.h"

#include <algorithm>

#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/printer/reduced_chart.h"
#include "engine/printer/reduced_chart_fit.h"
#include "engine/printer/reduced_chart_model.h"
#include "engine/printer/reduced_chart_synthesis.h"
#include "framework/core/memory.h"

namespace {

constexpr int16_t kModelGrid = 17;

// The model's final table, Jacobian and grey balance into the session.
QsaStatus KeepModelResults(TsmSession* session, const QsaReducedChartModel& model) {
  size_t words = size_t(model.colourChannels);
  for (int c = 0; c < model.deviceChannels; ++c) words *= size_t(model.outputGrid);
  auto* table = static_cast<uint16_t*>(QsaAllocMemory(words * sizeof(uint16_t)));
  if (!table) return kQsaOutOfMemory;
  std::copy(model.finalTable, model.finalTable + words, table);
  QsaFreeMemory(session->reducedChartTable);
  session->reducedChartTable = table;
  std::copy(model.jacobian, model.jacobian + 9, session->reducedChartMatrix);
  for (int r = 0; r < 3; ++r) std::copy(model.greyBalance[r], model.greyBalance[r] + 4, session->reducedChartOffsets[r]);
  session->gridSize[1] = kModelGrid;
  return kQsaOk;
}

// Appends every patch of from to to.
QsaStatus AppendPatches(const QsaMeasData* from, QsaMeasData* to) {
  QsaStatus status = kQsaOk;
  for (int i = 0; status == kQsaOk && i < QsaMeasDataGetCount(from); ++i) {
    double values[10] = {};
    status = QsaMeasDataGetPatch(from, i, values);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(to, values);
  }
  return status;
}

// The synthesis of a CMYK chart replaces the measured patches by the
// model's; they join the model's patches again, so that the profile's
// tables rest on the measurements themselves where there are any (the
// fitted model meets them, so the two agree).
QsaStatus RestoreMeasuredPatches(const QsaReducedChartModel& model, const QsaMeasData* device,
                                 const QsaMeasData* colour, TsmSession* session) {
  if (model.deviceChannels != 4) return kQsaOk;  // RGB sets keep them
  const QsaStatus status = AppendPatches(device, session->deviceWorkingSet);
  return status == kQsaOk ? AppendPatches(colour, session->colorWorkingSet) : status;
}

QsaStatus BuildModel(TsmSession* session) {
  const QsaMeasDataPtr device(QsaMeasDataDuplicate(session->deviceWorkingSet));
  const QsaMeasDataPtr colour(QsaMeasDataDuplicate(session->colorWorkingSet));
  if (!device || !colour) return kQsaOutOfMemory;
  QsaPrinterModel* printer = nullptr;
  QsaStatus status = QsaNewPrinterModel(&printer);
  if (status == kQsaOk)
    status = QsaSetupPrinterModel(printer, session->deviceWorkingSet, session->colorWorkingSet, nullptr);
  QsaReducedChartModel model{};
  model.outputGrid = kModelGrid;
  if (status == kQsaOk) status = QsaInitReducedChartModel(&model, printer);
  if (status == kQsaOk) status = QsaFitReducedChartModel(&model, device.get(), colour.get());
  if (status == kQsaOk) status = KeepModelResults(session, model);
  // A synthesis that failed half way would leave the sets partly enlarged:
  // the calculation stops with its status.
  if (status == kQsaOk)
    status = QsaSynthesizeModelPatches(&model, session->deviceWorkingSet, session->colorWorkingSet);
  if (status == kQsaOk) status = RestoreMeasuredPatches(model, device.get(), colour.get(), session);
  QsaFreeReducedChartModel(&model);
  QsaFreePrinterModel(printer);
  return status;
}

}  // namespace

QsaStatus TsmReducedChartPath(TsmSession* session) {
  if (session->handle->deviceType != kTsmPrinter || !TsmGetOptionBool(session, ".TC22_VXPILOT", 0)) return kQsaOk;
  // A blank patch ends the check early: the chart is not usable either.
  if (QsaCheckReducedChart(session->deviceWorkingSet, session->colorWorkingSet) != kQsaChartPassed)
    return kQsaChartNotRecognised;
  const bool rgb = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(session->deviceWorkingSet)) == 3;
  QsaStatus status = TsmSetOption(session, ".TC22_VXPILOT", "1");
  if (status == kQsaOk) status = TsmSetOption(session, ".RefineGray", rgb ? "1" : "0");
  return status == kQsaOk ? BuildModel(session) : status;
}

QsaStatus TsmRefineReducedChartGrey(TsmSession* session) {
  if (session->handle->deviceType != kTsmPrinter || !TsmGetOptionBool(session, ".TC22_VXPILOT", 0) ||
      QsaColorSpaceChannels(QsaMeasDataGetColorSpace(session->deviceWorkingSet)) != 3)
    return kQsaOk;
  return QsaRefineSynthesizedGrey(session->deviceWorkingSet, session->colorWorkingSet,
                                  TsmGetOptionBool(session, ".RefineGray", 0));
}
