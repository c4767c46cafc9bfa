#pragma once
// The multicolour engine: a printer profile for an ink set that was never
// printed.  The chart is printed and measured with the characterised ink
// set; the replacement ink set is known by its spectra.  Both sets get a
// spectral printer model; a device colour is predicted with the
// replacement model and corrected by what the characterised model got
// wrong against the measurements.  The profile calculation calls the
// engine at fixed points (its hooks); the handle owns it.
#include <cstdint>

#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/adapt/gamut_transformation.h"
#include "colorlib/icc/profile.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/separation/colorant_list.h"
#include "engine/printer/gop_gradation.h"
#include "engine/printer/spectral_printer_model.h"

struct TsmHandle;

class GopEngine {
 public:
  GopEngine();
  ~GopEngine();
  GopEngine(const GopEngine&) = delete;
  GopEngine& operator=(const GopEngine&) = delete;

  // Installs the characterisation chart of the characterised model: device
  // values (0 to the device maximum per ink) with their 36-band spectra,
  // optionally a pair measured under the UV condition (nulls: none).  The
  // sets are copied.  20003 for missing or mismatched sets.
  QsaStatus InstallCharacterisation(const QsaMeasData* device, const QsaMeasData* spectra,
                                    const QsaMeasData* uvDevice, const QsaMeasData* uvSpectra);

  // The hooks of a profile calculation, in the order it calls them.
  // *out := the device set reduced to the active inks (a duplicate when it
  // has exactly those); 20704 for a set of fewer channels.
  QsaStatus ConvertDeviceSet(const QsaMeasData* set, QsaMeasData** out);
  // 20703 for a null spectrum.
  QsaStatus SetIlluminant(const double* spectrum);
  QsaStatus SetMeasuredDeviceSet(const QsaMeasData* set);
  QsaStatus SetMeasuredCIESet(const QsaMeasData* set);
  QsaStatus AttachSession(TsmHandle* handle);
  // Both models, the white points and the gradation.
  QsaStatus Prepare();
  // Every patch of *cie := the predicted Lab of the device patch (a new
  // 'Lab ' set when *cie is missing or of another size).
  QsaStatus PredictCIESet(const QsaMeasData* device, QsaMeasData** cie);
  // *out := a new 'spkt' set of the predicted spectra of the device set.
  QsaStatus DeviceSetToSpectra(const QsaMeasData* device, QsaMeasData** out);
  // After 'Pmtr': the ink sets into it, then 'clro'.
  QsaStatus WriteParameters(QsaProfileRec* profile);
  // 'clrt' of the enabled replacement inks.
  QsaStatus WriteColorantTable(QsaProfileRec* profile);

  // The light preparation for predictions asked before Prepare.
  QsaStatus PrepareFromSpectra();
  // Lab of a device colour (as many channels as its space has).  20704
  // for a colour whose channel count is neither the active nor the total
  // ink count of the replacement model.
  QsaStatus PredictLab(const QsaColorRec& device, QsaColorRec* lab);
  // The gradation (when active), then PredictLab.
  QsaStatus PredictLabChecked(const QsaColorRec& device, QsaColorRec* lab);
  // 36-band reflectance of a device colour.
  QsaStatus PredictSpectrum(const QsaColorRec& device, double* out);
  // 3 for 3, else 1; 20003 for a request other than 1 and 3.
  QsaStatus SetOutputMode(int32_t mode);

  // Fluorescence compensation: the replacement paper onto a neutral white.
  QsaStatus PrepareFluorescenceCompensation();
  QsaColorRec ApplyFluorescenceCompensation(const QsaColorRec& lab) const;

  TColorantList characterisedInks;
  TColorantList replacementInks;
  int32_t relativeModelling;       // 1: the measured correction is added
  int32_t compensateFluorescence;  // 1: the paper white is mapped to a neutral white
  int32_t outputMode;              // 3 or 1
  relativeColorimetricTrans characterisedWhite;
  relativeColorimetricTrans replacementWhite;
  gamutTransformation finalTransform;
  QsaMeasData* measuredDevice;  // owned
  QsaMeasData* measuredCIE;     // owned
  TsmHandle* session;
  double illuminant[kQsaSpectrumBands];
  ChromaticAdaptation adaptation;
  GopGradation gradation;
  QsaColorRec paperWhite;
  QsaColorRec targetWhite;
  QsaColorRec blackPoint;
  SpectralPrinterModel replacementModel;
  SpectralPrinterModel characterisedModel;

 private:
  // Lab of a reflectance through adaptation.
  QsaStatus SpectrumLab(const double* spectrum, QsaColorRec* lab);
  QsaStatus WhiteOfCharacterisedPaper(QsaColorRec* white);
  // The characterised paper's white and the replacement model's predicted
  // paper white (compensated when asked); a white that cannot be had
  // leaves the previous one.
  void PrepareWhitePoints();
  // Splits the channel values of a colour into the active and all inks of
  // the replacement model; 20704 for a colour that fits neither count.
  QsaStatus SplitInks(const QsaColorRec& device);
  // The measured correction of PredictLab from the characterised model.
  QsaStatus MeasuredCorrection(const QsaColorRec& p, QsaColorRec* result);
  // The 16-bit PCS values of each channel's solid, predicted and taken
  // from the predicted paper to the D50 white.
  QsaStatus PredictedSolids(QsaProfileRec* profile, int n, uint16_t* pcsValues);

  qsaVectorG<double> deviceIn, activeIn, allIn, characterisedActive;
  qsaVectorG<double> characterisedSpectrum, replacementSpectrum;
};

// The neutral white a paper of that Lab colour is mapped to: L - b/6 (at
// most 99), a = b = 0.
QsaColorRec QsaFluorescenceTarget(const QsaColorRec& paperLab);

// Unpacks the channel values (ten doubles, only those of the set's space
// used) into a device colour and predicts its spectrum with the engine.
QsaStatus QsaGopSpectrumCallback(const QsaMeasData* set, void* engine, const double* values, double* out);
