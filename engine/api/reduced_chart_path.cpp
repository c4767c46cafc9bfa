#include "engine/api/reduced_chart_path.h"

#include <algorithm>

#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/printer/reduced_chart.h"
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

QsaStatus BuildModel(TsmSession* session) {
  QsaPrinterModel* printer = nullptr;
  QsaStatus status = QsaNewPrinterModel(&printer);
  if (status == kQsaOk)
    status = QsaSetupPrinterModel(printer, session->deviceWorkingSet, session->colorWorkingSet, nullptr);
  QsaReducedChartModel model{};
  model.outputGrid = kModelGrid;
  if (status == kQsaOk) status = QsaInitReducedChartModel(&model, printer);
  if (status == kQsaOk) status = KeepModelResults(session, model);
  // A synthesis that failed half way would leave the sets partly enlarged:
  // the calculation stops with its status.
  if (status == kQsaOk)
    status = QsaSynthesizeModelPatches(&model, session->deviceWorkingSet, session->colorWorkingSet);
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
