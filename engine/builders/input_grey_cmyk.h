#pragma once
// Input profiles of grey and CMYK charts: grey tone curves from a tone
// polynomial of the chart's Y, and a CMYK table from a basis-function
// model over four inputs; also the fixed 19-term RGB table method.
#include <cstdint>

#include "colorlib/spaces/color_convert.h"
#include "engine/api/tsm_session.h"
#include "engine/numerics/basis_functions.h"

constexpr int kTsmToneTerms = 5;

// Y (0..100) as a series of 1, x, x^2 / 100, x^3 / 100000 and sqrt(x),
// x the device value 0..100.
struct TsmTonePolynomial {
  int16_t termCount;
  double coefficients[kTsmToneTerms];
};

TsmTonePolynomial TsmNewTonePolynomial(int count);
// 20703 for sets of different sizes; the first failing read or fit.
QsaStatus TsmFitTonePolynomial(QsaMeasData* deviceSet, QsaMeasData* colourSet, TsmTonePolynomial* tone);
QsaStatus TsmEvalTonePolynomial(double x, icColorSpaceSignature space, double* out, const TsmTonePolynomial& tone);

struct TsmCmykModel {
  int16_t termCount;
  const QsaBasisFunction* terms;
  double coefficients[3 * kQsaBasisTable4Count];  // rows L, a, b
  QsaMeasData* deviceSet;  // set while a fit runs
  QsaMeasData* colourSet;
};

// Terms first..last of the four-input table (held to 0..29); termCount 0
// for an empty range.
TsmCmykModel TsmNewCmykModel(int first, int last);
// Weighted by 50 / (C* + 5) + 1; a failed fit drops three terms and
// retries while more than 15 remain (30, 27, .. 18; the count of the last
// attempt stays).  20003 missing sets, 20703 sizes differ.
QsaStatus TsmFitCmykModel(QsaMeasData* deviceSet, QsaMeasData* colourSet, TsmCmykModel* model);
QsaStatus TsmEvalCmykModel(const double* device, icColorSpaceSignature space, double* out, const TsmCmykModel* model);
// The sample weight of a colour of chroma c.
double TsmCmykFitWeight(double chroma);

// 'kTRC', 'rTRC', 'gTRC', 'bTRC', 'wtpt', 'rXYZ', 'gXYZ', 'bXYZ' of a grey
// chart.  20704 for a PCS other than Lab, Luv or XYZ; 20003 for a chart
// whose light and dark ends coincide.
QsaStatus TsmGreyInputProfile(TsmSession* session);
// 'wtpt' and 'A2B0' (linked as 'A2B1', 'A2B2') of a CMYK chart; 20003
// without an A2B0 grid.
QsaStatus TsmCmykInputProfile(TsmSession* session);
// 'A2B0' (linked as 'A2B2') and 'A2B1' from a 19-term polynomial model.
QsaStatus TsmInputLutsFixed(TsmSession* session);
