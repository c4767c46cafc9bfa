/*
 * Fills the ink options and the colour solver's switches with defaults, overlays the switches with
 * a session's options, and stores separation settings in a property tree. The solver record takes
 * two steps in order, defaults and then session, because the reading passes current field values
 * on as fallbacks. Two tables of keys and member pointers drive that reading, while OptAlg, weight
 * and PtPerDim are handled apart.
 */
#include "engine/printer/printer_options.h"

#include <algorithm>
#include <cstring>

#include "engine/api/option_store.h"

// Entry i belongs to 380 + 10 * i nm, so the 40.18 at index 16 stands for 540 nm.
const double kQsaLightTL84[kQsaLightBands] = {
    0.7,   0.45,  3.92, 4.4,  2.49,  11.45, 16.55, 7.02,  6.69,  5.43, 7.41, 13.7,
    5.04,  1.54,  0.91, 1.23, 40.18, 36.87, 3.19,  2.21,  10.61, 12.63, 7.42, 42.59,
    19.67, 10.89, 2.65, 3.18, 2.52,  1.62,  1.53,  1.81,  1.9,   4.63, 0.88, 0.23};

namespace {

struct IntegerKey {
  const char* key;
  int32_t McsOptions::*field;
};
struct DoubleKey {
  const char* key;
  double McsOptions::*field;
};

// Member pointers let one loop fill all these fields, so a further int32_t switch needs a row here
// and, unless it starts at zero, a default in QsaInitMcsOptions.
const IntegerKey kIntegerKeys[] = {
    {".MCS_BlackLowWeight", &McsOptions::BlackLowWeight}, {".MCS_NoSoloInGmt", &McsOptions::NoSoloInGmt},
    {".MCS_NoEdges", &McsOptions::NoEdges},               {".MCS_UseGopDirect", &McsOptions::UseGopDirect},
    {".MCS_DontUseTc", &McsOptions::DontUseTc},           {".MCS_UseTcForOpt", &McsOptions::UseTcForOpt},
    {".MCS_SmIntForOpt", &McsOptions::SmIntForOpt},       {".MCS_OldIntForFinalCIE", &McsOptions::OldIntForFinalCIE},
    {".MCS_EmptyGmt", &McsOptions::EmptyGmt},             {".MCS_SmInt", &McsOptions::SmInt},
    {".MCS_StickyDev", &McsOptions::StickyDev},           {".MCS_Clean", &McsOptions::Clean},
    {".MCS_Smooth", &McsOptions::Smooth},                 {".MCS_FillCoarse", &McsOptions::FillCoarse},
    {".MCS_OptionsOnlyInGmt", &McsOptions::OptionsOnlyInGmt}, {".MCS_TestParam", &McsOptions::TestParam},
};
const DoubleKey kDoubleKeys[] = {
    {".MCS_GamutScoreLimit", &McsOptions::GamutScoreLimit},
    {".MCS_MaxErrSolver", &McsOptions::MaxErrSolver},
    {".MCS_PriorityOffset", &McsOptions::PriorityOffset},
};

}  // namespace

void QsaInitMulticolorOptions(QsaMulticolorOptions* options) {
  if (!options) return;
  // Zeroing turns every flag off and leaves separation null, so a caller attaches its own record
  // afterwards.
  std::memset(static_cast<void*>(options), 0, sizeof(*options));
  // Ten channels at 100 percent each add up to 1000, so by default the total restricts nothing
  // beyond the single limits.
  options->totalInkLimit = 1000.0;
  std::fill_n(options->inkLimits, kQsaInkChannels, 100.0);
  std::fill_n(options->inkPriorities, kQsaInkChannels, 1.0);
  std::copy_n(QsaIlluminantD50Spectrum, kQsaLightBands, options->metamerismLight1);
  std::copy_n(kQsaLightTL84, kQsaLightBands, options->metamerismLight2);
}

QsaStatus QsaInitMcsOptions(McsOptions* options) {
  if (!options) return kQsaOk;
  *options = McsOptions{};
  options->OptAlg = kQsaMcsBoundedLeastSquares;
  // Must agree with OptAlg, from which QsaReadMcsOptions derives it again.
  options->leastSquares = 1;
  options->weight = 3.0;
  options->BlackLowWeight = 1;
  options->GamutScoreLimit = 226.0 * 226.0;
  options->MaxErrSolver = 5.0;
  options->UseGopDirect = 1;
  options->UseTcForOpt = 1;
  options->PtPerDim = 15.0;
  options->SmInt = 1;
  options->StickyDev = 1;
  options->Clean = 1;
  options->Smooth = 1;
  options->FillCoarse = 1;
  options->PriorityOffset = 40.0;
  return kQsaOk;
}

QsaStatus QsaReadMcsOptions(McsOptions* options, const TsmSession* session) {
  if (!options) return kQsaOk;
  options->OptAlg = TsmGetOptionInteger(session, ".MCS_OptAlg", options->OptAlg);
  options->leastSquares = options->OptAlg == kQsaMcsBoundedLeastSquares ? 1 : 0;
  // The fallback follows the method just read, 3.0 for bounded least squares and 10.0 otherwise; a
  // weight already in the record is overwritten.
  options->weight = options->leastSquares ? TsmGetOptionDouble(session, ".MCS_WeightOptLin", 3.0)
                                          : TsmGetOptionDouble(session, ".MCS_WeightOptSqr", 10.0);
  for (const IntegerKey& k : kIntegerKeys) options->*k.field = TsmGetOptionInteger(session, k.key, options->*k.field);
  for (const DoubleKey& k : kDoubleKeys) options->*k.field = TsmGetOptionDouble(session, k.key, options->*k.field);
  // The option is an integer but the field a double, so the default 15.0 is handed over as 15.
  options->PtPerDim =
      TsmGetOptionInteger(session, ".MCS_PtPerDim", static_cast<int32_t>(options->PtPerDim));
  return kQsaOk;
}

QsaStatus QsaWriteSeparationParams(const QsaSeparationParam* param, QsaPropertyTree* tree) {
  if (!param || !tree) return kQsaBadArgument;
  QsaPropertyTree* node = QsaGetOrAddSubTree(tree, "Separation");
  if (!node) return kQsaOutOfMemory;
  QsaStatus status = QsaSetIntegerProperty(node, "SepID", static_cast<int16_t>(param->type));
  const struct {
    const char* name;
    double value;
  } items[] = {{"StartK", param->startK}, {"WidthK", param->widthK}, {"MaxC", param->maxC},
               {"MaxM", param->maxM},     {"MaxY", param->maxY},     {"MaxK", param->maxK},
               {"MaxCMYK", param->maxC + param->maxM + param->maxY + param->maxK}};
  for (const auto& item : items) {
    // Testing before each write also covers the SepID write above; values written before a failure
    // stay in the tree.
    if (status != kQsaOk) break;
    status = QsaSetDoubleProperty(node, item.name, item.value);
  }
  return status;
}
