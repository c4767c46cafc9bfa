#pragma once
// The colour prediction behind the colour solver and the output-sample
// builder: one evaluator that chooses among an external model reached
// through a callback, the measured-data model (neighbour interpolation over
// the measured device and colour sets, with an in-gamut verdict) and a
// simple multiplicative ink model built from predicted solids and the
// paper; and the small operations that turn device colours into samples.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "framework/core/status.h"

// The simple ink model: every ink multiplies the running result by a factor
// between 1 and its solid's ratio to the paper, by its corrected coverage.
class SimplePrinterModel {
 public:
  // Predicts the solids and the paper through the measured-data model;
  // when that fails the model keeps no ratios and predicts 1.0 throughout.
  SimplePrinterModel(QsaMeasData* deviceSet, QsaMeasData* colourSet, icColorSpaceSignature outSpace);
  ~SimplePrinterModel();
  SimplePrinterModel(const SimplePrinterModel&) = delete;
  SimplePrinterModel& operator=(const SimplePrinterModel&) = delete;

  // Colour data: the colour in the colour set's space; spectral data: the
  // spectrum (into a local buffer when spectrum is null) and its colour
  // in outSpace.
  QsaStatus Evaluate(const double* device, double* colour, double* spectrum) const;
  // The ratios (dim values) of a device colour, paper and solids applied.
  void EvaluateRatios(const double* device, double* result) const;

  QsaStatus BuildStatus() const { return buildStatus_; }
  bool HasRatios() const { return ratios_ != nullptr; }
  int Channels() const { return n_; }
  int Dimension() const { return dim_; }
  // Row i < n: solid i relative to the paper; row n: the paper relative to
  // the reference white.  Null without ratios.
  const QsaMeasData* Ratios() const { return ratios_; }

 private:
  QsaStatus PredictPrimaries(QsaMeasData* deviceSet, QsaMeasData* colourSet, QsaMeasData* primaries) const;
  QsaStatus BuildRatios(const QsaMeasData* primaries);
  QsaStatus PaperRatio(const QsaMeasData* primaries, double* paper) const;
  QsaStatus RowRatio(const QsaMeasData* primaries, int row, double* out) const;
  QsaStatus RatiosToColor(const double* ratios, double* colour) const;

  QsaMeasData* ratios_ = nullptr;
  icColorSpaceSignature colourSpace_;
  icColorSpaceSignature outSpace_;
  int16_t n_;
  int16_t dim_;
  QsaStatus buildStatus_ = kQsaOk;
};

// The external model: (device space, device colour, colour space of the
// colour set, colour out, user value) -> status.
using QsaExternalModelCallback = QsaStatus (*)(icColorSpaceSignature deviceSpace, const double* device,
                                               icColorSpaceSignature colourSpace, double* colour, intptr_t user);

struct PrinterModelEvaluator {
  SimplePrinterModel* simpleModel = nullptr;  // fallback; owned by the creator
  bool externalMode = false;
  bool measuredMode = false;
  QsaMeasData* deviceSet = nullptr;
  QsaMeasData* colourSet = nullptr;    // Lab
  QsaMeasData* spectralSet = nullptr;  // spectra of the measurements, or none
  QsaExternalModelCallback callback = nullptr;
  intptr_t user = 0;
  bool smoothForOpt = false;

  // Fills the fields and sets both modes; the creator then clears
  // externalMode unless ".MCS_UseGopDirect" is set and measuredMode when
  // ".MCS_DontUseTc" is.
  void Init(SimplePrinterModel* model, QsaMeasData* devices, QsaMeasData* colours, QsaMeasData* spectra,
            bool smooth, QsaExternalModelCallback external, intptr_t userValue);
  // The colour (and, from measured data, the spectrum) of a device colour.
  // inGamut is true unless the measured-data model finds the colour
  // farther than threshold (squared) from the measured hull.  Without an
  // output colour nothing is done.
  QsaStatus Evaluate(const double* device, double* colour, double* spectrum, double threshold, bool* inGamut,
                     bool final) const;
  // No analytic derivative: 2002 from the measured-data model, 20003 when
  // the output or the final flag is missing or another model would answer.
  QsaStatus Derivative(const double* device, double* colour, double* jacobian, const bool* final) const;
};

// Scales the n values by limit/sum when limit > 0 and their sum exceeds
// it.  Returns 0.
QsaStatus LimitTotalInk(double* values, int n, double limit);

// A device colour on its way into a sample set.
struct QsaInkSample {
  const double* seed;  // seed colour or null
  double device[10];
  const PrinterModelEvaluator* evaluator;
  QsaMeasData* deviceSet;
  QsaMeasData* colourSet;
  double minDistance;
  double totalInkLimit;  // below 0: none
};

// Limits the total ink, predicts the colour and appends seed, device colour
// and colour when the colour lies farther than minDistance from every
// colour already in the colour set.
QsaStatus EvaluateAndAppend(QsaInkSample* sample, icColorSpaceSignature deviceSpace, QsaMeasData* seedSet);

// Copies the initial set into set, then appends the corners of the ink
// cube (total ink limited) and the single-channel tints 2..98 that lie
// farther than 0.5 (squared) from every device colour already there.
QsaStatus AddInkCombinations(QsaMeasData* set, const QsaMeasData* initial, int n, double limit, int32_t* count);

// Copies the first n rows (all when n < 0) with the source's colour space
// and channel count; the target's count becomes the number of rows copied.
// 20703 when a set is missing or the target's capacity is too small for them.
QsaStatus QsaMeasDataCopyValues(const QsaMeasData* source, QsaMeasData* target, int n);
