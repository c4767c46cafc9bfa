#pragma once
// The CIECAM02 gamut mapping ("CIECAM02 GamutMapping"): maps colours of a
// reference gamut (six primaries) into the device gamut, working in 'JMh2'
// and 'Jab2' against the tetrahedral hull of the device colours and hue
// tables of the device's, the reference's and the target cusps: each colour
// is corrected against the hue tables and clipped towards its focal point
// onto the hull.
#include "engine/gamut/ciecam_hue_shift.h"
#include "engine/gamut/ciecam_parameters.h"
#include "engine/gamut/ciecam_target_curves.h"
#include "engine/gamut/hue_table.h"
#include "engine/gamut/mapping_methods.h"
#include "engine/gamut/reference_gamut.h"
#include "engine/gamut/tetra_hull.h"

struct QsaColorWorld;

class TCIECAMGamutMapping : public TChromaPlusGamutMapping {
 public:
  TCIECAMGamutMapping();
  ~TCIECAMGamutMapping() override;
  QsaStatus SetDeviceBlack(const QsaColorRec& black) override;
  // 20003 without colorimetric data, 21002 when the working set cannot be
  // made, 20004 when an exception ends it; a reference gamut that cannot
  // be loaded gives the built-in primaries (ReferenceGamutStatus tells why).
  QsaStatus Prepare() override;
  double GetMethodVersion() const override { return 5.0; }
  bool MapsToDeviceValues() const override { return true; }
  bool HasPrimaryColors() const override { return true; }
  // The profile under construction, borrowed (a QsaColorWorld); null
  // clears it and answers 20003.
  QsaStatus SetProfileTransform(void* transform) override;
  bool HasProfileTransform() const override { return profileTransform_ != nullptr; }
  bool NeedsProfileTransform() const override { return true; }
  // The colour's ten values through the profile transform, in 'Jab2'.
  QsaStatus TransformThroughProfile(const QsaColorRec& in, QsaColorRec* out) override;
  // The first three device values that reproduce the colour (its values
  // read as 'Jab2'), by inverting the device data; 20003 before Prepare or
  // without device data.
  QsaStatus FindDeviceValues(const QsaColorRec& colour, double* deviceValues) override;
  // The six reference primaries in 'Lab '; owned by the mapping and valid
  // until the next call.
  QsaMeasData* GetPrimaryColors() override;

  virtual QsaStatus SetupLightnessAnchors();
  virtual void SetMode(uint8_t mode) { mode_ = mode; }
  virtual QsaStatus MeasurePrimaryPeaks();
  // The mapped hue column of the target table; the identity when
  // "ApplyHueShift" is off or nothing describes the device's hues.
  virtual QsaStatus BuildHueShiftTable();
  virtual QsaStatus BuildPrimaryHueShiftTable();
  // Target cusp lightness, colourfulness and the inverse hue curve.
  virtual QsaStatus BuildLightnessCorrection();
  virtual QsaStatus BuildColourfulnessCurves();
  virtual QsaStatus BuildHueTable();

  // Per-colour correction against the hue tables and its inverse.
  // UnmapColor iterates until both its hue and its lightness error are
  // 0.01 or less, at most 1000 times; the result is in 'JMh2'.
  QsaStatus UnmapColor(const QsaColorRec& in, QsaColorRec* out) override;
  bool CanUnmapColor() const override { return true; }
  virtual QsaStatus MapColorCore(const QsaColorRec& in, QsaColorRec* out);
  virtual void MapStep1(const QsaColorRec& corrected, QsaColorRec* focal);
  virtual void MapStep2(const QsaColorRec& corrected, QsaColorRec* focal);
  virtual bool CorrectHueAndLightness(const QsaColorRec& in, QsaColorRec* out);
  virtual void CorrectionWeights(double M, double Mc, double J, double Jc, double* wL, double* wH, double dJ,
                                 double dh);
  virtual double Interpolate(double a, double b, double c) { return a + (b - a) * c * c; }
  // Corrects the colour and clips it towards its focal point onto the
  // hull.  MapColorFull also gives the device values of the final colour
  // (ten channels, through a device set matching the colorimetric data
  // patch for patch), and answers 20004 when an exception ends it.
  QsaStatus MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) override;
  QsaStatus MapColorFull(const QsaColorRec& in, QsaColorRec* out, double* distance, QsaMeasData* deviceSet,
                         double* deviceValues, QsaColorRec* inputCopy) override;
  virtual bool IsNearAnchor(const QsaColorRec& colour, double* distance);
  const QsaColorRec& CorrectedColour() const { return correctedColour_; }
  const QsaColorRec& FocalPoint() const { return focalPoint_; }
  bool BelowCusp() const { return focalFlag_ != 0; }

  const TsmCiecamParameters& Parameters() const { return params_; }
  const double* ReferenceHalfWidths() const { return halfWidths_; }
  const QsaColorRec* ReferencePrimaries() const { return referencePrimaries_; }
  QsaStatus ReferenceGamutStatus() const { return referenceGamutStatus_; }
  const TsmHueTable& DeviceTable() const { return deviceTable_; }
  const TsmHueTable& ReferenceTable() const { return referenceTable_; }
  const TsmHueTable& CornerTable() const { return cornerTable_; }
  const TsmHueTable& TargetTable() const { return targetTable_; }
  const TsmHuePrimaries& HuePrimaries() const { return huePrimaries_; }
  const splineLookupTable1D& DeviceColourfulnessCurve() const { return deviceCurve_; }
  const splineLookupTable1D& InverseHueCurve() const { return inverseHueCurve_; }
  const TsmTetraHull& Hull() const { return tetraHull_; }
  const QsaMeasData* WorkingSet() const { return workingSet_; }

 protected:
  void SetDefaultPrimaries();
  QsaStatus PrepareReferencePrimaries();
  void SetHullLimits();
  QsaStatus BuildWorkingSet();
  QsaStatus BuildTetraHull();
  QsaStatus PrepareDevice();
  QsaStatus FillBoundaryTables();
  QsaStatus FillDeviceTable();
  // The lightness lerp through (lo, Jr, hi) -> (lo, Jt, hi).
  double CorrectLightness(double J, double Jr, double Jt, double dJ) const;
  double CorrectColourfulness(double M, double h) const;
  double UncorrectColourfulness(double M, double h) const;
  QsaColorRec AnchorBlend(double Jt) const;
  bool IsPerceptualBlack(const QsaColorRec& in) const;
  // The corrected colour clipped onto the hull; darkened is set when a
  // dark colour was pulled in by hue.
  QsaColorRec ClipToHull(double inputHue, bool* darkened);
  // Device values of the clipped colour Q, whose anchor distance is d; Q
  // becomes the colour the interpolation reproduces.
  QsaStatus DeviceValuesOf(QsaColorRec* Q, double d, QsaMeasData* deviceSet, double* deviceValues);
  // The bodies of Prepare and MapColorFull, which catch exceptions.
  QsaStatus PrepareSteps();
  QsaStatus MapColorSteps(const QsaColorRec& in, QsaColorRec* out, double* distance, QsaMeasData* deviceSet,
                          double* deviceValues, QsaColorRec* inputCopy);

  TsmCiecamParameters params_;
  QsaMeasData* workingSet_ = nullptr;     // colorimetric data in 'Jab2'
  QsaMeasData* primaryColourSet_ = nullptr;
  QsaColorRec white_, whiteJMh_, whiteAnchor_, upperAnchor_;
  QsaColorRec black_, blackJMh_, blackAnchor_, lowerAnchor_;
  QsaColorRec deviceBlack_{};
  QsaColorRec midGrey_;
  TsmHueTable deviceTable_, referenceTable_, cornerTable_, targetTable_;
  TsmTetraHull tetraHull_;
  TsmHuePrimaries huePrimaries_{};
  smoothingSpline1D deviceCurve_;
  splineLookupTable1D upperCurve_, inverseHueCurve_;
  double halfWidths_[kTsmPrimaryCount];
  QsaStatus referenceGamutStatus_ = kQsaOk;
  uint8_t mode_ = 1;
  uint8_t focalFlag_ = 0;
  QsaColorRec correctedColour_{};
  QsaColorRec focalPoint_{};
  QsaColorWorld* profileTransform_ = nullptr;  // borrowed
  uint32_t profileSpace_ = 0;
};

// The combined mapping ("Combined GamutMapping"): the CIECAM02 correction
// of hue, lightness and colourfulness in front of the ChromaPlus mapping in
// LCh, without the tetrahedral hull.  Its preparation builds the ChromaPlus
// hull set, so MapColor delivers a colour inside the device gamut.
class TChromaPlusGamutMapping2 : public TCIECAMGamutMapping {
 public:
  QsaStatus Prepare() override;
  QsaStatus MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) override;
  double GetMethodVersion() const override { return 6.0; }
  bool MapsToDeviceValues() const override { return false; }
  double HueCorrection(double h, double b) override;
  double HueFactor1(double h) override;
  double HueFactor2(double h) override;
};
