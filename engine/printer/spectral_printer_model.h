#pragma once
// The fitted spectral description of one ink set on one paper: the paper's
// internal reflectance and fluorescence, per ink a q spectrum, a coverage
// (dot gain) curve and a thickness curve, a trapping factor per ink pair
// and the print order.  Fitted from characterisation samples (device
// percentages and measured 36-band spectra); re-targeted to another ink set
// known only by full-tone and paper spectra by SetUp on a fitted model:
// curves and trapping stay, the ink spectra are replaced.
//
// Life: InstallSamples -> SetUp(ink set) -> Prepare (merges duplicates,
// derives full tones, checks samples, fits ramps and overprints, stores the
// per-ink results, sets up the predictor).  Each step runs once; a failing
// step leaves the earlier ones done and the next Fit resumes after them.
// Statuses: 20003 missing samples, spectra or order entries; 20101 no ramp
// fit possible (and every later Fit of such a model); 1 sample counts that
// do not match or a minimisation that did not finish; 20704 rows of an
// unexpected colour space or vectors of the wrong length.
#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/separation/colorant_list.h"
#include "engine/printer/spectral_predictor.h"

// A fit that did not finish: passed on as a plain status value.
inline constexpr QsaStatus kQsaSpectralFitIncomplete = static_cast<QsaStatus>(1);

class SpectralPrinterModel {
 public:
  SpectralPrinterModel();
  ~SpectralPrinterModel();
  SpectralPrinterModel(const SpectralPrinterModel&) = delete;
  SpectralPrinterModel& operator=(const SpectralPrinterModel&) = delete;

  // Installs the characterisation samples: device rows (percent, one column
  // per ink) with their 36-band spectra, optionally a second pair measured
  // under the UV condition (empty matrices: none), and the two
  // characterisation data sets, which the model owns from here on (either
  // may be null).  Clears every progress flag.  20003 when the row counts
  // differ, a spectrum does not have 36 bands or there are no ink columns.
  QsaStatus InstallSamples(const qsaMatrixCtG<double>& device, const qsaMatrixCtG<double>& spectra,
                           const qsaMatrixCtG<double>& uvDevice, const qsaMatrixCtG<double>& uvSpectra,
                           QsaMeasData* characterisationDevice, QsaMeasData* characterisationSpectra);

  // Takes the paper, ink spectra, enabled flags and print order of list.
  QsaStatus SetUp(const TColorantList& list, bool copyPaper);
  // Fits curves and trapping from the samples (once).
  QsaStatus Fit();
  // Fit, then the predictor.
  QsaStatus Prepare();
  // Takes over the fitted state of source (20003 when it is not fitted).
  QsaStatus CopyFrom(const SpectralPrinterModel& source);

  // The spectrum (bandCount values) of a device vector of the active inks;
  // always 0.
  QsaStatus Predict(const qsaVectorG<double>& device, qsaVectorG<double>& out);
  // One spectrum per device row; a row longer than the active ink count is
  // reduced to the active inks, a shorter one gives 20704.
  QsaStatus PredictRows(const qsaMatrixCtG<double>& device, qsaMatrixG<double>& out);
  // One D50 Lab triple per device row.
  QsaStatus PredictLabRows(const qsaMatrixCtG<double>& device, qsaMatrixG<double>& out);
  // Lab of the predicted bare paper: through adaptation when given.
  QsaStatus PredictPaperLab(double* lab, ChromaticAdaptation* adaptation);

  // rows x channels of ds; 20704 when expected (0: any) differs from its
  // space.  Marks the model unprepared.
  QsaStatus LoadDeviceRows(const QsaMeasData* ds, qsaMatrixG<double>& out, icColorSpaceSignature* space,
                           icColorSpaceSignature expected);
  // A new data set of the matrix rows (*out, owned by the caller); the sum
  // of the row statuses.
  static QsaStatus MakeDataSet(QsaMeasData** out, const qsaMatrixCtG<double>& matrix,
                               icColorSpaceSignature space, int rowLength);
  // The values of the active inks in channel order (exactly activeCount:
  // copied; longer: reduced; shorter: 20704).
  QsaStatus ToActiveInks(const qsaVectorG<double>& values, qsaVectorG<double>& out) const;
  // One value per ink, 0 for disabled ones (exactly inkCount: copied;
  // shorter: expanded; longer: 20704).
  QsaStatus ToAllInks(const qsaVectorG<double>& values, qsaVectorG<double>& out) const;
  bool IsPrepared() const { return prepared; }

  // The steps of Fit and SetUp, open for the engine and the tests.
  QsaStatus CheckSamples();
  QsaStatus DeriveFullTones(TColorantList& list, bool copyPaper);
  QsaStatus SetUpPaperAndInks(const TColorantList& list);
  QsaStatus SetOrder(const qsaVectorG<int>& order);
  QsaStatus ReorderInkSpectra();
  QsaStatus FitInkRamps(double* residual);
  QsaStatus FitOverprints(double* residual);
  QsaStatus StoreInkParameters();
  void RemapActiveInks();
  void SetUpPredictor();

  int InkCount() const { return inkCount; }
  int ActiveCount() const { return activeCount; }
  int BandCount() const { return bandCount; }
  double DeviceMax() const { return deviceMax; }
  bool FitOk() const { return fitOk; }
  const qsaMatrixCtG<double>& Trapping() const { return trapping; }
  const qsaVectorG<double>& InkParams(int ink) const { return inkParams[ink]; }
  const qsaVectorG<double>& InkQ(int ink) const { return inkQ[ink]; }
  const qsaVectorG<double>& PaperRg() const { return paperRg; }
  const qsaVectorG<double>& PaperFluorescence() const { return paperFluorescence; }
  const QsaMeasData* CharacterisationDevice() const { return characterisationDevice; }
  const QsaMeasData* CharacterisationSpectra() const { return characterisationSpectra; }
  void SetFluorescenceScale(double scale) { fluorescenceScale = scale; }
  double FluorescenceScale() const { return fluorescenceScale; }

 private:
  // Ensures the prepared state for a prediction; work sized to activeCount.
  QsaStatus EnsurePrepared();
  void ClearProgress();
  void MergeDuplicates();
  // Coverage and thickness curves of position i from positionParams.
  void BuildCurves(int position, double range);

  QsaMeasData* characterisationDevice;
  QsaMeasData* characterisationSpectra;
  qsaMatrixG<double> sampleSpectra;
  qsaMatrixG<double> sampleDevice;
  qsaMatrixG<double> uvSpectra;
  qsaMatrixG<double> uvDevice;
  bool duplicatesMerged;
  bool fullTonesDerived;
  bool samplesChecked;
  bool prepared;
  bool rampsFitted;
  bool overprintsFitted;
  bool fitOk;
  spectralPaper paper;
  qsaVectorG<double> paperRg;
  qsaVectorG<double> paperFluorescence;
  double fluorescenceScale;
  qsaVectorG<int> positionOfInk;
  qsaVectorG<int> inkAtPosition;
  qsaVectorG<int> activePositionOfActive;
  qsaVectorG<int> activeChannelOfPosition;
  qsaVectorG<int> activeIndexOfInk;
  qsaVectorG<int> inkOfActiveIndex;
  int activeCount;
  int inkCount;
  int bandCount;
  double x;
  double deviceMax;
  qsaVectorG<double> inkQ[kQsaMaxSpectralInks];
  qsaVectorG<double> inkParams[kQsaMaxSpectralInks];
  qsaVectorG<double> trapRows[kQsaMaxSpectralInks];
  double inkUvBase[kQsaMaxSpectralInks];
  qsaVectorG<bool> enabled;
  qsaVectorG<double> positionQ[kQsaMaxSpectralInks];
  double positionUvBase[kQsaMaxSpectralInks];
  qsaMatrixG<double> trapping;
  qsaMatrixG<double> positionParams;
  splineLookupTable1D coverageCurves[kQsaMaxSpectralInks];
  splineLookupTable1D thicknessCurves[kQsaMaxSpectralInks];
  SpectralPredictor predictor;
  qsaVectorG<double> presenceMask;
  qsaVectorG<double> work;
};

// Indices of the rows whose every column differs from reference by less
// than tol.
qsaVectorG<int> QsaRowsNear(const qsaMatrixCtG<double>& matrix, const double* reference, double tol);
// Indices of the rows where, in every column, (value > 0) == (mask != 0).
qsaVectorG<int> QsaRowsWithInkPattern(const qsaMatrixCtG<double>& matrix, const double* mask);
// The mean of the listed rows (an empty vector for an empty list).
qsaVectorG<double> QsaMeanOfColumns(const qsaMatrixCtG<double>& matrix, const qsaVectorG<int>& rows);
// The permutation that sorts values ascending.
qsaVectorG<int> QsaSortPermutation(const qsaVectorG<double>& values);
