/*
 * Gives the mapping interface its refusing defaults and the common base its stored state. Callers
 * hand in data sets, media colours and text parameters, which are only kept until primaries are
 * computed. To get primaries, corner patches are located in a device set and the patches at the
 * same indexes are read from a colour set and converted to the target space. Results go to one of
 * two arrays: the computed primaries, from the mapping's own sets, or the reference primaries,
 * from the copies made by SetPrimaryData or from values given directly.
 */
#include "engine/gamut/gamut_mapping.h"

#include <cstdio>

#include "colorlib/icc/icc_signature.h"

// Every array of primaries here is indexed in this order, so index 2 is green throughout.
const int kTsmPrimaryCorners[kTsmPrimaryCount] = {kQsaCornerRed,  kQsaCornerYellow, kQsaCornerGreen,
                                                  kQsaCornerCyan, kQsaCornerBlue,   kQsaCornerMagenta};

namespace {

bool HasPrimaries(icColorSpaceSignature space) { return space == kQsaSigCMYK || space == kQsaSigCMY || space == kQsaSigRGB; }

// Reads the six corner patches of colors (by the corners of corners) into
// out, converting each to target; the first read failure is kept and ends
// the reads, the conversions still run.
QsaStatus ReadPrimaries(QsaMeasData* corners, const QsaMeasData* colors, icColorSpaceSignature target,
                        QsaColorRec* out) {
  QsaStatus kept = kQsaOk;
  for (int i = 0; i < kTsmPrimaryCount; ++i) {
    // The index found in one set is used in the other, so both must list the same patches in the
    // same order: if red is patch 12 of the device set, patch 12 of the colour set is read as red.
    if (kept == kQsaOk)
      kept = QsaMeasDataGetPatchColor(colors, QsaMeasDataGetCornerIndex(corners, kTsmPrimaryCorners[i]), &out[i]);
    QsaStatus converted = out[i].ConvertTo(target);
    if (kept == kQsaOk) kept = converted;
  }
  return kept;
}

}  // namespace

QsaColorRec TsmColourRecord(icColorSpaceSignature space, double a, double b, double c) {
  QsaColorRec r{};
  r.space = space;
  r.value[0] = a;
  r.value[1] = b;
  r.value[2] = c;
  return r;
}

// These defaults leave all output arguments untouched, so a caller has to test the status before
// reading a result.
QsaStatus TGamutMapping::SetColorimetricData(QsaMeasData*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::SetPrimaryData(const QsaMeasData*, const QsaMeasData*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::SetSecondaryData(QsaMeasData*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::SetMeasuredData(QsaMeasData*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::SetMediaBlackWhite(const QsaColorRec&, const QsaColorRec&) {
  return kQsaUnsupportedOperation;
}
QsaStatus TGamutMapping::SetDeviceData(QsaMeasData*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::SetParameter(const char*, const char*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::MapColor(const QsaColorRec&, QsaColorRec*, QsaColorRec*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::MapColorFull(const QsaColorRec&, QsaColorRec*, double*, QsaMeasData*, double*,
                                      QsaColorRec*) {
  return kQsaUnsupportedOperation;
}
QsaStatus TGamutMapping::UnmapColor(const QsaColorRec&, QsaColorRec*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::ReservedA(void*, void*, void*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::SetProfileTransform(void*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::TransformThroughProfile(const QsaColorRec&, QsaColorRec*) { return kQsaUnsupportedOperation; }
QsaStatus TGamutMapping::FindDeviceValues(const QsaColorRec&, double*) { return kQsaUnsupportedOperation; }

TQsaGamutMapping::TQsaGamutMapping()
    : parameters_(QsaNewPropertyTree()),
      mediaWhite_(TsmColourRecord(kQsaSigLab)),
      mediaBlack_(TsmColourRecord(kQsaSigLab)) {
  // Both arrays start as Lab records with zero values, so their space is defined even before any
  // primaries are set.
  for (int i = 0; i < kTsmPrimaryCount; ++i) computedPrimaries_[i] = referencePrimaries_[i] = TsmColourRecord(kQsaSigLab);
}

// Releases only what the mapping owns. The colorimetric, secondary, measured and device sets
// belong to the caller.
TQsaGamutMapping::~TQsaGamutMapping() {
  QsaDisposePropertyTree(parameters_, true);
  QsaMeasDataFree(deviceCornerSet_);
  FreePrimaryCopies();
}

void TQsaGamutMapping::FreePrimaryCopies() {
  QsaMeasDataFree(primaryColorData_);
  QsaMeasDataFree(primaryDeviceData_);
  // Nulling matters when SetPrimaryData is then given only one set: the other pointer would
  // otherwise still refer to released memory.
  primaryColorData_ = primaryDeviceData_ = nullptr;
}

QsaStatus TQsaGamutMapping::SetColorimetricData(QsaMeasData* data) {
  // Only the pointer is kept, so the set has to outlive its use by the mapping; the same holds for
  // the secondary, measured and device sets below.
  colorimetricData_ = data;
  return kQsaOk;
}

QsaStatus TQsaGamutMapping::SetSecondaryData(QsaMeasData* data) {
  secondaryData_ = data;
  return kQsaOk;
}

QsaStatus TQsaGamutMapping::SetMeasuredData(QsaMeasData* data) {
  measuredData_ = data;
  return kQsaOk;
}

QsaStatus TQsaGamutMapping::SetDeviceData(QsaMeasData* data) {
  deviceData_ = data;
  return kQsaOk;
}

QsaStatus TQsaGamutMapping::SetMediaBlackWhite(const QsaColorRec& black, const QsaColorRec& white) {
  mediaBlack_ = black;
  mediaWhite_ = white;
  return kQsaOk;
}

QsaStatus TQsaGamutMapping::SetParameter(const char* name, const char* value) {
  return QsaSetStringProperty(parameters_, name, value);
}

const char* TQsaGamutMapping::GetParameter(const char* name, const char* fallback) const {
  return QsaGetStringProperty(parameters_, name, fallback);
}

// The null fallback tells a missing parameter from a present one. Only a leading number is needed:
// "2.5x" gives 2.5, while "x" or an empty text gives the fallback.
double TQsaGamutMapping::GetParameterDouble(const char* name, double fallback) const {
  const char* text = GetParameter(name, nullptr);
  double value = 0;
  return text && std::sscanf(text, "%lf", &value) == 1 ? value : fallback;
}

QsaStatus TQsaGamutMapping::SetPrimaryData(const QsaMeasData* colors, const QsaMeasData* device) {
  // The old copies go first, so neither argument may be one of them.
  FreePrimaryCopies();
  if (device) primaryDeviceData_ = QsaMeasDataDuplicate(device);
  if (colors) primaryColorData_ = QsaMeasDataDuplicate(colors);
  return UpdatePrimaries(QsaMeasDataGetColorSpace(primaryDeviceData_));
}

QsaStatus TQsaGamutMapping::SetPrimaries(const QsaColorRec* primaries) {
  if (!primaries) return kQsaBadArgument;
  for (int i = 0; i < kTsmPrimaryCount; ++i) {
    // Only three channels are taken over; the others in the stored record keep their earlier
    // values.
    for (int c = 0; c < 3; ++c) referencePrimaries_[i].value[c] = primaries[i].value[c];
    referencePrimaries_[i].space = primaries[i].space;
  }
  return kQsaOk;
}

// The arrays run by channel, not by primary: each holds six values, and green is made of first[2],
// second[2] and third[2]. Nothing is converted; the values are taken to be in the given space.
QsaStatus TQsaGamutMapping::SetPrimariesXYZ(const double* first, const double* second, const double* third,
                                            icColorSpaceSignature space) {
  if (!first || !second || !third) return kQsaBadArgument;
  for (int i = 0; i < kTsmPrimaryCount; ++i) {
    referencePrimaries_[i].value[0] = first[i];
    referencePrimaries_[i].value[1] = second[i];
    referencePrimaries_[i].value[2] = third[i];
    referencePrimaries_[i].space = space;
  }
  return kQsaOk;
}

// The set must hold exactly six patches, already in the order of kTsmPrimaryCorners, since no
// corners are searched for.
QsaStatus TQsaGamutMapping::SetPrimariesFromSet(const QsaMeasData* set) {
  if (!set || QsaMeasDataGetCount(set) != kTsmPrimaryCount) return kQsaBadArgument;
  for (int i = 0; i < kTsmPrimaryCount; ++i) QsaMeasDataGetPatchColor(set, i, &referencePrimaries_[i]);
  return kQsaOk;
}

QsaStatus TQsaGamutMapping::ReservedD(void*, void*) { return kQsaUnsupportedOperation; }

QsaStatus TQsaGamutMapping::ComputePrimaries(icColorSpaceSignature target, QsaMeasData* device,
                                             QsaMeasData* colors, QsaColorRec* output) {
  QsaMeasData* ownDevice = deviceData_;
  if (!device) device = ownDevice;
  if (!colors) colors = colorimetricData_;
  // Noted before output is replaced, because afterwards the two cases look alike.
  bool intoComputed = !output;
  if (intoComputed) output = computedPrimaries_;
  if (!device || !colors) return kQsaBadArgument;
  deviceColorSpace_ = QsaMeasDataGetColorSpace(device);
  // A set passed in from outside, such as the primary copy, must not change what is recorded about
  // the mapping's own device.
  if (device == ownDevice) deviceHasPrimaries_ = HasPrimaries(deviceColorSpace_) ? 1 : 0;
  // Other colour spaces are no error here: the call succeeds without writing output, so kQsaOk
  // alone does not prove that primaries were read.
  if (!HasPrimaries(deviceColorSpace_)) return kQsaOk;
  // Has to come before ReadPrimaries, which looks up the corner indexes found here.
  QsaStatus status = QsaMeasDataFindCornerPatches(device);
  if (status != kQsaOk) return status;
  status = ReadPrimaries(device, colors, target, output);
  if (intoComputed) computedPrimariesValid_ = 1;
  return status;
}

QsaStatus TQsaGamutMapping::UpdatePrimaries(icColorSpaceSignature target) {
  if (primaryDeviceData_) {
    // Corner indexes from the device copy are applied to the colour copy, so the counts must
    // agree. Unlike ComputePrimaries, a space without primaries is refused.
    if (QsaMeasDataGetCount(primaryDeviceData_) != QsaMeasDataGetCount(primaryColorData_)) return kQsaBadArgument;
    if (!HasPrimaries(QsaMeasDataGetColorSpace(primaryDeviceData_))) return kQsaBadArgument;
    return ComputePrimaries(target, primaryDeviceData_, primaryColorData_, referencePrimaries_);
  }
  // Without a device copy the colour set supplies both the corners and the colours.
  QsaStatus status = QsaMeasDataFindCornerPatches(primaryColorData_);
  if (status != kQsaOk) return status;
  return ReadPrimaries(primaryColorData_, primaryColorData_, target, referencePrimaries_);
}
