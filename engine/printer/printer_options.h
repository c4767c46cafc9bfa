#pragma once
// The printer's ink options and the colour solver's tuning switches, as
// plain records with their defaults, and the writer of the separation
// sub-tree of the engine's parameter block and multicolour settings.
#include <cstdint>

#include "colorlib/separation/separation_param.h"
#include "colorlib/spaces/spectral_tables.h"
#include "engine/api/tsm_session.h"
#include "framework/core/property_tree.h"
#include "framework/core/status.h"

constexpr int kQsaInkChannels = 10;
constexpr int kQsaLightBands = kQsaSpectrumBands;  // 380..730 nm in 10 nm steps

struct QsaMulticolorOptions {
  int32_t useSeparation;
  QsaSeparationParam* separation;  // not owned
  double totalInkLimit;            // percent of one ink, summed over all channels
  double inkLimits[kQsaInkChannels];
  int32_t knownInkSet;
  int32_t inkCostFlag;  // ink control 1: ink costs from the priorities
  double inkPriorities[kQsaInkChannels];
  int32_t preferenceFlag;  // ink control 2: towards preferred amounts
  double preferenceOffsets[kQsaInkChannels];
  int32_t robustnessFlag;
  int32_t metamerismFlag;  // ink control 3: least change between two lights
  double metamerismLight1[kQsaLightBands];
  double metamerismLight2[kQsaLightBands];
};

// Solver methods of McsOptions::OptAlg.
enum : int32_t {
  kQsaMcsBoundedLeastSquares = 0,
  kQsaMcsSimplex = 1,
  kQsaMcsDirectionSet = 2,
  kQsaMcsConjugateGradient = 3,
};

// The colour solver's switches, each read from a ".MCS_" engine option.
struct McsOptions {
  int32_t OptAlg;
  int32_t leastSquares;  // OptAlg is the bounded least squares
  double weight;         // factor of the optional solver terms
  int32_t BlackLowWeight;
  double GamutScoreLimit;
  int32_t NoSoloInGmt;
  int32_t NoEdges;
  double MaxErrSolver;
  int32_t UseGopDirect;
  int32_t DontUseTc;
  int32_t UseTcForOpt;
  int32_t SmIntForOpt;
  int32_t OldIntForFinalCIE;
  int32_t EmptyGmt;
  double PtPerDim;
  int32_t SmInt;
  int32_t StickyDev;
  int32_t Clean;
  int32_t Smooth;
  int32_t FillCoarse;
  double PriorityOffset;
  int32_t OptionsOnlyInGmt;
  int32_t TestParam;
};

// Relative spectral power of TL84, 380 nm first (D50 is
// QsaIlluminantD50Spectrum).
extern const double kQsaLightTL84[kQsaLightBands];

void QsaInitMulticolorOptions(QsaMulticolorOptions* options);
// Null is accepted.  Returns 0.
QsaStatus QsaInitMcsOptions(McsOptions* options);
// Reads every ".MCS_" option of the session, each with the field's current value
// as default; the weight's key depends on the method.  Returns 0.
QsaStatus QsaReadMcsOptions(McsOptions* options, const TsmSession* session);

// Finds or adds the sub-tree "Separation" and writes "SepID", "StartK",
// "WidthK", "MaxC", "MaxM", "MaxY", "MaxK" and "MaxCMYK" (the sum of the
// four maxima).  20003 for a null record or tree (nothing written); the
// first failing write ends it with its status.
QsaStatus QsaWriteSeparationParams(const QsaSeparationParam* param, QsaPropertyTree* tree);
