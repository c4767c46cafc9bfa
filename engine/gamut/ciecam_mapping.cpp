/*
 * Prepares what the CIECAM02 mapping needs before a colour can be mapped, and converts single
 * colours to profile output or device values. The colorimetric data is copied to 'Jab2' and
 * wrapped in a hull whose outward points give the device cusp per hue. Together with the reference
 * primaries these fill the hue tables, from which the hue shift, target lightness, colourfulness
 * curves and inverse hue curve are derived in turn. Each step reads members left by earlier ones,
 * so PrepareSteps fixes the order and skips the dependent steps after a failure. With mode_ at 0
 * no hull is built or queried here.
 */
#include "engine/gamut/ciecam_mapping.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "cmm/world/color_world.h"
#include "engine/gamut/device_corners.h"
#include "engine/gamut/point_set_ops.h"
#include "engine/printer/printer_model.h"

namespace {

// J of the first hull crossing on the grey segment from -> to, else fallback.
double GreyCrossing(TsmTetraHull* hull, double from, double to, double fallback) {
  // Only J varies along the segment, so hit[0] is the crossing's lightness. Callers start at the
  // outer end (100 or 0) and run towards 50, which finds the hull's outer skin first.
  const double a[3] = {from, 0, 0}, b[3] = {to, 0, 0};
  double hit[3] = {};
  bool found = false;
  hull->Intersect(a, b, hit, &found);
  return found ? hit[0] : fallback;
}

// The J, M, h columns of a 'JMh2' set.
struct PolarColumns {
  std::vector<double> J, M, h;
};

// Each patch is converted on its own, so the set may be in another space. On failure the columns
// hold just the patches read so far, and FillFromSet drops them unused.
QsaStatus ReadPolarColumns(const QsaMeasData* set, PolarColumns* out) {
  const int count = QsaMeasDataGetCount(set);
  for (int i = 0; i < count; ++i) {
    QsaColorRec c;
    QsaStatus status = QsaMeasDataGetPatchColor(set, i, &c);
    if (status == kQsaOk) status = c.ConvertTo(kQsaSigJMh);
    if (status != kQsaOk) return status;
    out->J.push_back(c.value[0]);
    out->M.push_back(c.value[1]);
    out->h.push_back(c.value[2]);
  }
  return kQsaOk;
}

QsaStatus FillFromSet(TsmHueTable* table, const QsaMeasData* set) {
  PolarColumns columns;
  // A null set leaves the columns empty, and the table is then filled from zero points instead of
  // being skipped.
  if (set) {
    QsaStatus status = ReadPolarColumns(set, &columns);
    if (status != kQsaOk) return status;
  }
  return TsmHueTableFill(table, columns.J.data(), columns.M.data(), columns.h.data(),
                         static_cast<int>(columns.J.size()), kQsaSigJMh);
}

}  // namespace

// The records get their colour space here, and the half widths and hue tables a defined state, so
// the accessors can be read before Prepare has run.
TCIECAMGamutMapping::TCIECAMGamutMapping()
    : white_(TsmColourRecord(kQsaSigJab)),
      whiteJMh_(TsmColourRecord(kQsaSigJMh)),
      whiteAnchor_(TsmColourRecord(kQsaSigJab)),
      upperAnchor_(TsmColourRecord(kQsaSigJab)),
      black_(TsmColourRecord(kQsaSigJab)),
      blackJMh_(TsmColourRecord(kQsaSigJMh)),
      blackAnchor_(TsmColourRecord(kQsaSigJab)),
      lowerAnchor_(TsmColourRecord(kQsaSigJab)),
      midGrey_(TsmColourRecord(kQsaSigJab)) {
  lightnessStrictness_ = 0.5;
  for (int i = 0; i < kTsmPrimaryCount; ++i) halfWidths_[i] = kTsmDefaultReferencePrimaries[i].halfWidth;
  for (TsmHueTable* t : {&deviceTable_, &referenceTable_, &cornerTable_, &targetTable_}) TsmHueTableInit(t);
}

TCIECAMGamutMapping::~TCIECAMGamutMapping() {
  // Both sets are owned and freed here; profileTransform_ is borrowed and stays with its owner.
  QsaMeasDataFree(workingSet_);
  QsaMeasDataFree(primaryColourSet_);
}

QsaStatus TCIECAMGamutMapping::SetDeviceBlack(const QsaColorRec& black) {
  deviceBlack_ = black;
  return kQsaOk;
}

// Turns the rows of the built-in table into the column arrays SetPrimariesXYZ takes; the signature
// passed along marks them as J, M, h despite that method's name.
void TCIECAMGamutMapping::SetDefaultPrimaries() {
  double J[kTsmPrimaryCount], M[kTsmPrimaryCount], h[kTsmPrimaryCount];
  for (int i = 0; i < kTsmPrimaryCount; ++i) {
    J[i] = kTsmDefaultReferencePrimaries[i].J;
    M[i] = kTsmDefaultReferencePrimaries[i].M;
    h[i] = kTsmDefaultReferencePrimaries[i].h;
  }
  SetPrimariesXYZ(J, M, h, kQsaSigJMh);
}

// The primaries of "ReferenceGamut" when it names a usable profile or
// measurement file, else the built-in ones with their half widths.
QsaStatus TCIECAMGamutMapping::PrepareReferencePrimaries() {
  // An earlier run may have left the half width of loaded primaries here, so the built-in ones are
  // put back before the path is looked at.
  for (int i = 0; i < kTsmPrimaryCount; ++i) halfWidths_[i] = kTsmDefaultReferencePrimaries[i].halfWidth;
  const char* path = GetParameter("ReferenceGamut", "");
  referenceGamutStatus_ = kQsaOk;
  if (!path || !*path) {
    SetDefaultPrimaries();
    return kQsaOk;
  }
  QsaMeasData* loaded = nullptr;
  referenceGamutStatus_ = TsmLoadReferenceGamut(path, &loaded);
  if (referenceGamutStatus_ == kQsaOk) {
    std::fill(halfWidths_, halfWidths_ + kTsmPrimaryCount, kTsmLoadedPrimaryHalfWidth);
    referenceGamutStatus_ = SetPrimariesFromSet(loaded);
  }
  QsaMeasDataFree(loaded);
  if (referenceGamutStatus_ != kQsaOk) SetDefaultPrimaries();
  return kQsaOk;
}

void TCIECAMGamutMapping::SetHullLimits() {
  tetraHull_.Reset();
  tetraHull_.SetCarving(handleConcaveGamuts_ != 0);
  tetraHull_.SetCarving(true);
  tetraHull_.SetSideLimit(params_.tetraSideLowerLimit);
  tetraHull_.SetSideLimit(params_.tetraSideUpperLimit);
  tetraHull_.SetVolumeQualityLimit(params_.tetraVolumeLimit);
  tetraHull_.SetFaceAreaLimit(params_.tetraFaceSurfaceLimit);
}

// The colorimetric data in 'Jab2' with its white and black in every form.
QsaStatus TCIECAMGamutMapping::BuildWorkingSet() {
  // The old copy goes first, so Prepare can be repeated without leaking it.
  QsaMeasDataFree(workingSet_);
  QsaStatus status = CopyColorimetricData(kQsaSigJab, &workingSet_, &black_, &white_);
  if (status != kQsaOk) return status;
  white_.ConvertInto(kQsaSigJMh, &whiteJMh_);
  black_.ConvertInto(kQsaSigJMh, &blackJMh_);
  white_.ConvertInto(kQsaSigLab, &hullWhite_);
  black_.ConvertInto(kQsaSigLab, &hullBlack_);
  return kQsaOk;
}

// The hull of the working set, seen from the middle of its grey axis.
QsaStatus TCIECAMGamutMapping::BuildTetraHull() {
  const int count = QsaMeasDataGetCount(workingSet_);
  std::vector<double> points(3 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    double v[kQsaColorValues];
    QsaStatus status = QsaMeasDataGetPatch(workingSet_, i, v);
    if (status != kQsaOk) return status;
    // A patch holds kQsaColorValues numbers but the hull wants packed triples, so just J, a and b
    // are kept. Point i of the hull stays patch i of the working set, which FillDeviceTable relies
    // on.
    std::copy(v, v + 3, &points[3 * static_cast<size_t>(i)]);
  }
  double reference[3];
  // Averages a and b as well as J, so the point stays on the line between white and black even
  // when these aren't quite neutral. White J 100 and black J 10 give J 55.
  for (int c = 0; c < 3; ++c) reference[c] = (white_.value[c] + black_.value[c]) / 2;
  tetraHull_.SetReferencePoint(reference);
  return tetraHull_.Build(points.data(), count);
}

// Corner set and device primaries in 'JMh2'; needs device data.
QsaStatus TCIECAMGamutMapping::PrepareDevice() {
  QsaStatus status = kQsaOk;
  if (deviceData_) status = TsmBuildDeviceCornerSet(deviceData_, colorimetricData_, kQsaSigJMh, &deviceCornerSet_);
  if (status == kQsaOk && deviceData_) status = ComputePrimaries(kQsaSigJMh, nullptr, nullptr, nullptr);
  // Cleared after ComputePrimaries, so whatever that found, the later steps take the route through
  // the device corners.
  if (params_.alwaysMulticolour) deviceHasPrimaries_ = 0;
  return status;
}

// Finds where the grey axis enters and leaves the hull, which can lie inside the measured white
// and black. Needs the hull of BuildTetraHull when mode_ is set; otherwise, or without a crossing,
// the measured lightness stands in.
QsaStatus TCIECAMGamutMapping::SetupLightnessAnchors() {
  const double Jw = white_.value[0], Jb = black_.value[0];
  const double top = mode_ ? GreyCrossing(&tetraHull_, 100, 50, Jw) : Jw;
  const double bottom = mode_ ? GreyCrossing(&tetraHull_, 0, 50, Jb) : Jb;
  whiteAnchor_ = TsmColourRecord(kQsaSigJab, top);
  blackAnchor_ = TsmColourRecord(kQsaSigJab, bottom);
  // Moves the upper anchor inwards by a fifth of the gap between white and the crossing: Jw 100
  // and top 95 give 114 - 20 = 94. A crossing above white would push it outwards, and min then
  // keeps it at top.
  upperAnchor_ = TsmColourRecord(kQsaSigJab, std::min(top, 1.2 * top - 0.2 * Jw));
  // The mirror case at the dark end: Jb 10 and bottom 15 give 18 - 2 = 16, and max stops it from
  // falling below bottom.
  lowerAnchor_ = TsmColourRecord(kQsaSigJab, std::max(bottom, 1.2 * bottom - 0.2 * Jb));
  midGrey_ = TsmColourRecord(kQsaSigJab, (Jw + Jb) / 2);
  return kQsaOk;
}

QsaStatus TCIECAMGamutMapping::FillBoundaryTables() {
  // Resets the device and target tables too, although they are filled later, so this must run
  // before FillDeviceTable and the target steps or it would wipe their results.
  for (TsmHueTable* t : {&deviceTable_, &referenceTable_, &cornerTable_, &targetTable_}) TsmHueTableInit(t);
  double primaries[kTsmPrimaryCount][3];
  for (int i = 0; i < kTsmPrimaryCount; ++i) {
    QsaColorRec p;
    QsaStatus status = referencePrimaries_[i].ConvertInto(kQsaSigJMh, &p);
    if (status != kQsaOk) return status;
    std::copy(p.value, p.value + 3, primaries[i]);
  }
  QsaStatus status = TsmHueTableFillFromPrimaries(&referenceTable_, primaries, halfWidths_);
  // Without device data there may be no corner set; FillFromSet accepts null.
  if (status == kQsaOk) status = FillFromSet(&cornerTable_, deviceCornerSet_);
  return status;
}

// The cusp per hue from the points the hull shows outward.
QsaStatus TCIECAMGamutMapping::FillDeviceTable() {
  // The entries index patches of workingSet_. With mode_ at 0 the list is empty and the device
  // table is filled from no points.
  const std::vector<int32_t> visible = mode_ ? tetraHull_.VisiblePoints() : std::vector<int32_t>();
  QsaMeasData* vertices = QsaMeasDataNew(kQsaSigJab, static_cast<int>(visible.size()), 0);
  if (!vertices) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (size_t i = 0; i < visible.size() && status == kQsaOk; ++i) {
    double v[kQsaColorValues];
    status = QsaMeasDataGetPatch(workingSet_, visible[i], v);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(vertices, static_cast<int>(i), v);
  }
  if (status == kQsaOk) status = QsaMeasDataConvertWith(vertices, kQsaSigJMh, QsaColorConvert);
  // Column 2 is the hue, so the sort has to follow the conversion to 'JMh2'; in 'Jab2' the same
  // column would be b.
  if (status == kQsaOk) status = QsaSortDataSet(vertices, 2, true);
  if (status == kQsaOk) status = FillFromSet(&deviceTable_, vertices);
  QsaMeasDataFree(vertices);
  return status;
}

QsaStatus TCIECAMGamutMapping::Prepare() {
  if (!colorimetricData_) return kQsaBadArgument;
  // The steps allocate vectors, which may throw; the exception is turned into a status here so
  // that it doesn't reach callers that expect one.
  try {
    return PrepareSteps();
  } catch (const std::exception&) {
    return kQsaStringMissing;  // 20004: the preparation was broken off
  }
}

QsaStatus TCIECAMGamutMapping::PrepareSteps() {
  // The base preparation comes first. Parameters, primaries and hull limits are set even if it
  // fails, while the steps from BuildWorkingSet on are skipped.
  QsaStatus status = TChromaPlusGamutMapping::Prepare();
  TsmReadCiecamParameters(*this, &params_);
  PrepareReferencePrimaries();
  if (mode_) SetHullLimits();
  if (status == kQsaOk) status = BuildWorkingSet();
  if (status == kQsaOk && mode_) status = BuildTetraHull();
  if (status == kQsaOk) status = PrepareDevice();
  if (status == kQsaOk) status = SetupLightnessAnchors();
  if (status == kQsaOk) status = FillBoundaryTables();
  if (status == kQsaOk) status = FillDeviceTable();
  if (status == kQsaOk) status = MeasurePrimaryPeaks();
  // Scales the value just read by TsmReadCiecamParameters, so repeated calls don't compound: the
  // defaults give 20 * 0.5 = 10 each time. It must come before BuildHueShiftTable, which uses the
  // limit.
  if (!params_.alwaysMulticolour && deviceColorSpace_ == kQsaSigRGB) params_.maxHueShift *= params_.rgbHueShiftFactor;
  if (status == kQsaOk) status = BuildHueShiftTable();
  if (status == kQsaOk) status = BuildLightnessCorrection();
  if (status == kQsaOk) status = BuildColourfulnessCurves();
  if (status == kQsaOk) status = BuildHueTable();
  return status;
}

// J, M, h of the device and reference primaries with the device primaries'
// peak factors.
QsaStatus TCIECAMGamutMapping::MeasurePrimaryPeaks() {
  for (int i = 0; i < kTsmPrimaryCount; ++i) {
    QsaColorRec device, reference;
    QsaStatus status = kQsaOk;
    // Without valid computed primaries a bare 'JMh2' record takes the device's place, so
    // huePrimaries_ holds no values from an earlier run.
    if (computedPrimariesValid_) status = computedPrimaries_[i].ConvertInto(kQsaSigJMh, &device);
    else device = TsmColourRecord(kQsaSigJMh);
    if (status == kQsaOk) status = referencePrimaries_[i].ConvertInto(kQsaSigJMh, &reference);
    if (status != kQsaOk) return status;
    std::copy(device.value, device.value + 3, huePrimaries_.device[i]);
    std::copy(reference.value, reference.value + 3, huePrimaries_.reference[i]);
  }
  // Compares with the cusps in deviceTable_, which FillDeviceTable must have filled by now.
  TsmMeasurePrimaryPeaks(deviceTable_, &huePrimaries_);
  return kQsaOk;
}

QsaStatus TCIECAMGamutMapping::BuildHueShiftTable() {
  if (!params_.applyHueShift) return kQsaOk;
  if (deviceHasPrimaries_) return BuildPrimaryHueShiftTable();
  if (!deviceCornerSet_) return kQsaOk;  // colorimetric data alone: no hue shift
  return TsmBuildCornerHueShift(params_, deviceCornerSet_, &targetTable_);
}

QsaStatus TCIECAMGamutMapping::BuildPrimaryHueShiftTable() {
  // Tested again because this virtual can be called on its own; without device primaries the
  // target table stays as it was.
  if (deviceHasPrimaries_) TsmBuildPrimaryHueShift(params_, huePrimaries_, &targetTable_);
  return kQsaOk;
}

// Chooses its route by the same flag as the hue shift, so both columns of the target table
// describe the same kind of device.
QsaStatus TCIECAMGamutMapping::BuildLightnessCorrection() {
  if (deviceHasPrimaries_) return TsmPrimaryLightnessCorrection(params_, huePrimaries_, referenceTable_, &targetTable_);
  return TsmCornerLightnessCorrection(params_, deviceTable_, deviceCornerSet_, &targetTable_);
}

QsaStatus TCIECAMGamutMapping::BuildColourfulnessCurves() {
  return TsmBuildColourfulnessCurves(deviceTable_, huePrimaries_, &targetTable_, &deviceCurve_, &upperCurve_);
}

QsaStatus TCIECAMGamutMapping::BuildHueTable() { return TsmBuildInverseHueCurve(targetTable_, &inverseHueCurve_); }

QsaMeasData* TCIECAMGamutMapping::GetPrimaryColors() {
  QsaMeasDataFree(primaryColourSet_);
  primaryColourSet_ = QsaMeasDataNew(kQsaSigLab, 0, 0);
  // If growing fails the caller gets the empty set, or null if none could be made.
  if (!primaryColourSet_ || QsaMeasDataGrow(primaryColourSet_, kTsmPrimaryCount) != kQsaOk) return primaryColourSet_;
  for (const QsaColorRec& primary : referencePrimaries_) {
    QsaColorRec lab;
    // A failure ends the loop but not the call, so the set can hold fewer than kTsmPrimaryCount
    // patches.
    if (primary.ConvertInto(kQsaSigLab, &lab) != kQsaOk) break;
    if (QsaMeasDataAppendPatch(primaryColourSet_, lab.value) != kQsaOk) break;
  }
  return primaryColourSet_;
}

QsaStatus TCIECAMGamutMapping::SetProfileTransform(void* transform) {
  // Stored before the test, so that null really clears the transform. profileSpace_ then keeps its
  // old value, which does no harm as TransformThroughProfile refuses to run without a transform.
  profileTransform_ = static_cast<QsaColorWorld*>(transform);
  if (!profileTransform_) return kQsaBadArgument;
  profileSpace_ = QsaICCGetWorldOutputSpace(profileTransform_);
  return kQsaOk;
}

QsaStatus TCIECAMGamutMapping::TransformThroughProfile(const QsaColorRec& in, QsaColorRec* out) {
  if (!profileTransform_ || !out) return kQsaBadArgument;
  QsaColorRec result{};
  QsaStatus status = QsaICCWorldConvertColor(profileTransform_, in.value, result.value);
  if (status != kQsaOk) return status;
  // The transform fills bare numbers; they must be tagged with the profile's output space before
  // ConvertTo can read them.
  result.space = static_cast<icColorSpaceSignature>(profileSpace_);
  result.ConvertTo(kQsaSigJab);
  *out = result;
  return kQsaOk;
}

QsaStatus TCIECAMGamutMapping::FindDeviceValues(const QsaColorRec& colour, double* deviceValues) {
  if (!deviceData_ || !workingSet_ || !deviceValues) return kQsaBadArgument;
  // The inversion gets room for all channels, and the first three are copied out whatever the
  // status, so deviceValues is overwritten on failure too.
  double device[kQsaColorValues] = {};
  const QsaStatus status = QsaInvertDeviceModel(workingSet_, deviceData_, colour.value, device, nullptr, nullptr);
  std::copy(device, device + 3, deviceValues);
  return status;
}
