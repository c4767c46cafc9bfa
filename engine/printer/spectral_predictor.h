#pragma once
// Reflectance prediction of up to ten transparent inks printed in order
// on one paper: every combination of the present inks is a layer stack
// whose q adds up, weighted by its Demichel halftone share.
#include "colorlib/numeric/shared_matrix.h"
#include "engine/numerics/spline_lookup_table.h"

inline constexpr int kQsaMaxSpectralInks = 10;

class SpectralPredictor {
 public:
  SpectralPredictor();

  // Marks the work arrays for re-sizing when n grows; keeps min(n, 10).
  void SetInkCount(int n);
  int InkCount() const { return n; }
  // out (bands of rg) for the device vector d of the active inks (percent).
  void Predict(qsaVectorG<double>& out, const qsaVectorG<double>& d);

  // Filled by SpectralPrinterModel::SetUpPredictor; per print position.
  qsaVectorG<double> inkSpectra[kQsaMaxSpectralInks];
  splineLookupTable1D coverageCurves[kQsaMaxSpectralInks];
  splineLookupTable1D thicknessCurves[kQsaMaxSpectralInks];
  // trapping(a, b + 1): thickness factor of the ink at position b on top of
  // the ink at position a - 1 (a = 0: on paper).
  qsaMatrixG<double> trapping;
  qsaVectorG<double> uvBase;
  qsaVectorG<int> channelOf;
  double x;
  qsaVectorG<double> Rg;
  qsaVectorG<double> fluorescenceSource;
  double fluorescenceScale;

 private:
  // Sizes the work arrays; false when an allocation failed.
  bool Allocate();
  // Adds the combinations with the ink at position i on top; m so far.
  void AddInk(int i, double value, int m);

  int n;
  bool dirty;
  int primaries;
  int bands;
  qsaVectorG<double> fluorescence;
  qsaVectorG<double> uvFactor;
  qsaVectorG<double> weight;
  qsaVectorG<double> lastInk;
  qsaMatrixG<double> combinedQ;
};
