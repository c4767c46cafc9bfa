#pragma once
// The CIECAM02 gamut mapping ("CIECAM02 GamutMapping"): maps colours of a
// reference gamut (six primaries) into the device gamut, working in 'JMh2'
// and 'Jab2' against the tetrahedral hull of the device colours and hue
// tables of the device's, the reference's and the target cusps.  Until its
// own colour correction is in place it maps colours with the ChromaPlus
// body it derives from.
#include "engine/gamut/ciecam_hue_shift.h"
#include "engine/gamut/ciecam_parameters.h"
#include "engine/gamut/ciecam_target_curves.h"
#include "engine/gamut/hue_table.h"
#include "engine/gamut/mapping_methods.h"
#include "engine/gamut/reference_gamut.h"
#include "engine/gamut/tetra_hull.h"

class TCIECAMGamutMapping : public TChromaPlusGamutMapping {
 public:
  TCIECAMGamutMapping();
  ~TCIECAMGamutMapping() override;
  QsaStatus SetDeviceBlack(const QsaColorRec& black) override;
  // 20003 without colorimetric data, 21002 when the working set cannot be
  // made; a reference gamut that cannot be loaded gives the built-in
  // primaries (ReferenceGamutStatus tells why).
  QsaStatus Prepare() override;
  double GetMethodVersion() const override { return 5.0; }
  bool HasPrimaryColors() const override { return true; }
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
};
