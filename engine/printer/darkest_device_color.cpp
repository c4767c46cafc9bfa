// The darkest colour an n-colour printer reaches, found by the colour
// solver on the solver's printer model.
#include <algorithm>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"
#include "engine/printer/b2a_solver.h"
#include "engine/printer/printer_data_preparation.h"
#include "engine/printer/printer_data_preparation_steps.h"

namespace {

// Squared distance of the device colour's predicted colour from black.
double Darkness(const PrinterModelEvaluator& evaluator, const double* device) {
  double colour[kQsaColorValues] = {};
  if (evaluator.Evaluate(device, colour, nullptr, 0, nullptr, true) != kQsaOk) return 3.4e38;
  return QsaVectorNormSq(3, colour);
}

}  // namespace

// The solver trades the unreachable black against its other terms; a
// solution lighter than its own start (within the limit) is not kept.
QsaStatus QsaFindDarkestDeviceColor(double* deviceOut, const McsOptions* options,
                                    const QsaMulticolorOptions* inkOptions, icColorSpaceSignature deviceSpace,
                                    QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaMeasData* spectralSet,
                                    QsaNColorEvaluation evaluation, void* engine) {
  if (!deviceOut) return kQsaOk;
  const int n = QsaColorSpaceChannels(deviceSpace);
  if (n < 1 || n > kQsaInkChannels || !deviceSet || !cieSet) return kQsaBadArgument;
  std::fill(deviceOut, deviceOut + n, 100.0);
  const icColorSpaceSignature cieSpace = QsaMeasDataGetColorSpace(cieSet);
  SimplePrinterModel simple(deviceSet, spectralSet ? spectralSet : cieSet, cieSpace);
  QsaNColorBridge bridge{evaluation, engine};
  PrinterModelEvaluator evaluator;
  evaluator.Init(&simple, deviceSet, cieSet, spectralSet, options && options->SmIntForOpt,
                 evaluation ? QsaNColorBridgeCallback : nullptr, evaluation ? reinterpret_cast<intptr_t>(&bridge) : 0);
  evaluator.externalMode = options && options->UseGopDirect;
  evaluator.measuredMode = !(options && options->DontUseTc);
  const B2ASolverSetup setup(inkOptions, deviceSpace, options, &evaluator);
  QsaColorRec black{};
  black.space = cieSpace;
  double error = 0;
  double start[kQsaColorValues] = {};
  std::copy(deviceOut, deviceOut + n, start);
  QsaStatus status = setup.SolveColor(deviceOut, &black, &error, nullptr, false, false, false);
  if (status != kQsaOk) return status;
  const double limit = inkOptions ? inkOptions->totalInkLimit : -1.0;
  if (limit >= 0 && limit < n * 100.0) {
    LimitTotalInk(deviceOut, n, limit);
    LimitTotalInk(start, n, limit);
  }
  if (Darkness(evaluator, start) < Darkness(evaluator, deviceOut)) std::copy(start, start + n, deviceOut);
  return kQsaOk;
}
