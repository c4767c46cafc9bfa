/*
 * Converts the monitor record between its fields in memory and a fixed little-endian byte layout,
 * checks loaded values, and manages the internal table's curves. Storing starts from the record's
 * kept image and writes the fields over it, so bytes that belong to no field survive a load and a
 * later store. Each Store helper has a Load twin using the same offsets, and the two must change
 * together. Loading does not validate: ValidateDsdbRecord is a separate step, and
 * KeepControlRanges can first replace the loaded ranges with those of the live record.
 */
#include "monitorcontrol/ddc/monitor_data.h"

#include <cstring>

#include "monitorcontrol/precal/record_bytes.h"

namespace {

constexpr int kParametersOffset = 16;
constexpr int kRampOffset = 1832;
// The control area runs up to the colorimetry at 8088, which leaves room for 4704 / 32 = 147
// elements; a longer VCP table would run into the next block.
constexpr int kControlsOffset = 3384;
constexpr int kColorimetryOffset = 8088;
constexpr int kEdidOffset = 9088;
constexpr int kCurvesOffset = 34032;
// Eighteen doubles take 144 bytes, so three curves from 34032 end at 34464, exactly where
// word34464 is stored.
constexpr int kCurveBytes = 8 * kLutCurvePoints;

// Codes whose values must lie inside their range and 0..255 in a valid record.
constexpr int kCheckedCodes[] = {0x10, 0x12, 0x16, 0x18, 0x1A, 0x6C, 0x6E, 0x70, 0x20, 0x22, 0x24, 0x26, 0x28, 0x29,
                                 0x30, 0x38, 0x39, 0x3A, 0x3C, 0x40, 0x41, 0x42, 0x43, 0x44, 0x46, 0x4A, 0x4C, 0x56};

void StoreHeaderAndBlocks(const DsdbRecord& r, uint8_t* b) {
  StoreLe32(b, r.length);
  StoreLe32(b + 4, r.word4);
  StoreLe32(b + 8, r.version);
  StoreCalibrationParameters(r.parameters, b + kParametersOffset);
  StoreRgbLut(r.ramp, b + kRampOffset);
  for (int i = 0; i < kVcpTableSize; ++i) StoreVcpControl(r.controls[i], b + kControlsOffset + kVcpControlSize * i);
  StoreMonitorColorimetry(r.colorimetry, b + kColorimetryOffset);
  std::memcpy(b + kEdidOffset, r.edid, kEdidBufferSize);
}

void LoadHeaderAndBlocks(const uint8_t* b, DsdbRecord* r) {
  r->length = LoadLe32(b);
  r->word4 = LoadLe32(b + 4);
  r->version = LoadLe32(b + 8);
  LoadCalibrationParameters(b + kParametersOffset, &r->parameters);
  LoadRgbLut(b + kRampOffset, &r->ramp);
  for (int i = 0; i < kVcpTableSize; ++i) LoadVcpControl(b + kControlsOffset + kVcpControlSize * i, &r->controls[i]);
  LoadMonitorColorimetry(b + kColorimetryOffset, &r->colorimetry);
  std::memcpy(r->edid, b + kEdidOffset, kEdidBufferSize);
}

// The large fields abut their neighbours: mdfSource ends at 9384 + 256 = 9640, where flag9640
// sits, and processState ends at 9648 + 24096 = 33744, where displayableName begins. Enlarging one
// would overwrite the next. Skipped bytes such as 9361 to 9363 and 9369 keep what the image held.
void StoreMonitorFields(const DsdbRecord& r, uint8_t* b) {
  StoreLe32(b + 9344, r.stateSavedTime);
  StoreLe32(b + 9348, r.word9348);
  StoreLe32(b + 9352, r.word9352);
  b[9360] = r.digitallyCapable;
  StoreLe32(b + 9364, static_cast<uint32_t>(r.technology));
  b[9368] = r.biasesReversed;
  b[9370] = r.manualBrightness;
  b[9371] = r.manualContrast;
  b[9372] = r.manualColorTemp;
  b[9373] = r.manualGains;
  StoreLe32(b + 9376, static_cast<uint32_t>(r.mdfDefinitionVersion));
  StoreLe32(b + 9380, static_cast<uint32_t>(r.mdfFileVersion));
  StoreText(b + 9384, r.mdfSource, kDsdbTextSize);
  b[9640] = r.flag9640;
  std::memcpy(b + 9648, r.processState, kProcessStateSize);
  StoreText(b + 33744, r.displayableName, kDsdbTextSize);
  StoreLe32(b + 34000, static_cast<uint32_t>(r.internalLutDepth));
  StoreLe32(b + 34004, static_cast<uint32_t>(r.internalLutChannels));
}

void LoadMonitorFields(const uint8_t* b, DsdbRecord* r) {
  r->stateSavedTime = LoadLe32(b + 9344);
  r->word9348 = LoadLe32(b + 9348);
  r->word9352 = LoadLe32(b + 9352);
  r->digitallyCapable = b[9360];
  r->technology = static_cast<int32_t>(LoadLe32(b + 9364));
  r->biasesReversed = b[9368];
  r->manualBrightness = b[9370];
  r->manualContrast = b[9371];
  r->manualColorTemp = b[9372];
  r->manualGains = b[9373];
  r->mdfDefinitionVersion = static_cast<int32_t>(LoadLe32(b + 9376));
  r->mdfFileVersion = static_cast<int32_t>(LoadLe32(b + 9380));
  LoadText(b + 9384, r->mdfSource, kDsdbTextSize);
  r->flag9640 = b[9640];
  std::memcpy(r->processState, b + 9648, kProcessStateSize);
  LoadText(b + 33744, r->displayableName, kDsdbTextSize);
  r->internalLutDepth = static_cast<int32_t>(LoadLe32(b + 34000));
  r->internalLutChannels = static_cast<int32_t>(LoadLe32(b + 34004));
}

void StoreSavedValuesAndCurves(const DsdbRecord& r, uint8_t* b) {
  b[34008] = r.savedGainsHeld;
  b[34009] = r.savedBiasesHeld;
  for (int i = 0; i < 3; ++i) {
    // The gains take 34010, 34012 and 34014 and the biases 34016, 34018 and 34020, so the two sets
    // lie one after the other rather than interleaved.
    StoreLe16(b + 34010 + 2 * i, static_cast<uint16_t>(r.savedGains[i]));
    StoreLe16(b + 34016 + 2 * i, static_cast<uint16_t>(r.savedBiases[i]));
    StoreLeDoubles(b + kCurvesOffset + kCurveBytes * i, r.curves[i], kLutCurvePoints);
  }
  b[34022] = r.colorCurvePassed;
  StoreLe16(b + 34024, static_cast<uint16_t>(r.colorPreset));
  b[34026] = r.curvesValid;
  StoreLe32(b + 34464, r.word34464);
  StoreLe32(b + 34476, r.word34476);
  StoreLe32(b + 34480, r.word34480);
  StoreLe32(b + 34484, r.word34484);
}

void LoadSavedValuesAndCurves(const uint8_t* b, DsdbRecord* r) {
  r->savedGainsHeld = b[34008];
  r->savedBiasesHeld = b[34009];
  for (int i = 0; i < 3; ++i) {
    // The cast back to int16_t restores the sign: a stored 0xFFFF is read as -1.
    r->savedGains[i] = static_cast<int16_t>(LoadLe16(b + 34010 + 2 * i));
    r->savedBiases[i] = static_cast<int16_t>(LoadLe16(b + 34016 + 2 * i));
    LoadLeDoubles(b + kCurvesOffset + kCurveBytes * i, r->curves[i], kLutCurvePoints);
  }
  r->colorCurvePassed = b[34022];
  r->colorPreset = static_cast<int16_t>(LoadLe16(b + 34024));
  r->curvesValid = b[34026];
  r->word34464 = LoadLe32(b + 34464);
  r->word34476 = LoadLe32(b + 34476);
  r->word34480 = LoadLe32(b + 34480);
  r->word34484 = LoadLe32(b + 34484);
}

// An absent control passes whatever it holds. A present one must meet both limits: 120 fails in a
// range of 0..100, and 300 fails even in a range of 0..1000 because of the 255 ceiling.
bool ControlInRange(const VcpControl& c) {
  if (!c.present) return true;
  const int v = c.sControlValue;
  return v >= c.minimum && v <= c.maximum && v >= 0 && v <= 255;
}

}  // namespace

// Writes one 32-byte element but leaves bytes 5, 14, 15 and 24 to 31 alone, so the caller's buffer
// must already hold what belongs there; StoreDsdbRecord sees to that by copying the image first.
void StoreVcpControl(const VcpControl& c, uint8_t* b) {
  StoreLe32(b, static_cast<uint32_t>(c.code));
  b[4] = c.present;
  StoreLe16(b + 6, static_cast<uint16_t>(c.minimum));
  StoreLe16(b + 8, static_cast<uint16_t>(c.maximum));
  StoreLe16(b + 10, static_cast<uint16_t>(c.sControlValue));
  StoreLe16(b + 12, static_cast<uint16_t>(c.perMille));
  StoreLeDouble(b + 16, c.scale);
}

void LoadVcpControl(const uint8_t* b, VcpControl* c) {
  c->code = static_cast<int32_t>(LoadLe32(b));
  c->present = b[4];
  c->minimum = static_cast<int16_t>(LoadLe16(b + 6));
  c->maximum = static_cast<int16_t>(LoadLe16(b + 8));
  c->sControlValue = static_cast<int16_t>(LoadLe16(b + 10));
  c->perMille = static_cast<int16_t>(LoadLe16(b + 12));
  c->scale = LoadLeDouble(b + 16);
}

void StoreDsdbRecord(const DsdbRecord& record, uint8_t bytes[kDsdbRecordSize]) {
  // The image has to go in before the fields, as copying it afterwards would undo every changed
  // value. The record's own image is not refreshed by a store.
  std::memcpy(bytes, record.image, kDsdbRecordSize);
  StoreHeaderAndBlocks(record, bytes);
  StoreMonitorFields(record, bytes);
  StoreSavedValuesAndCurves(record, bytes);
}

void LoadDsdbRecord(const uint8_t bytes[kDsdbRecordSize], DsdbRecord* record) {
  // Keeping the raw bytes here is what lets a later store reproduce those that no field covers.
  std::memcpy(record->image, bytes, kDsdbRecordSize);
  LoadHeaderAndBlocks(bytes, record);
  LoadMonitorFields(bytes, record);
  LoadSavedValuesAndCurves(bytes, record);
}

bool ValidateDsdbRecord(const DsdbRecord* record) {
  const RgbLut& curves = record->parameters.curves;
  for (int i = 0; i < kRampSize; ++i) {
    if (curves.red[i] > 255 || curves.green[i] > 255 || curves.blue[i] > 255) return false;
  }
  for (int code : kCheckedCodes) {
    const int index = FindVcpIndex(code);
    // A code missing from the VCP table has a negative index and is passed over, not treated as an
    // error.
    if (index >= 0 && !ControlInRange(record->controls[index])) return false;
  }
  return true;
}

// Only presence and range come from live; the values, scales and per-mille fields remain as
// loaded. A loaded value can therefore lie outside its new range, and ValidateDsdbRecord called
// after this tests it against the live limits.
void KeepControlRanges(const DsdbRecord& live, DsdbRecord* loaded) {
  for (int i = 0; i < kVcpTableSize; ++i) {
    VcpControl& c = loaded->controls[i];
    c.present = live.controls[i].present;
    c.minimum = live.controls[i].minimum;
    c.maximum = live.controls[i].maximum;
  }
}

CMonitorData::CMonitorData() {
  // Clearing covers the image too, so a record stored before any load has zeros in the bytes
  // without a field. It must precede the nonzero defaults below. The length and version are left
  // at zero.
  std::memset(&record_, 0, sizeof record_);
  record_.word34480 = 1209600;
  record_.word34484 = 86400;
  record_.colorPreset = -1;
}

// The curves count as valid only once all three channels have been set: red twice and green once
// is not enough. The channel must be 0..2, since it indexes both arrays unchecked.
void CMonitorData::SetCurve(int channel, const double values[kLutCurvePoints]) {
  std::memcpy(record_.curves[channel], values, sizeof record_.curves[channel]);
  curveSet_[channel] = 1;
  if (curveSet_[0] && curveSet_[1] && curveSet_[2]) record_.curvesValid = 1;
}

bool CMonitorData::GetCurves(double red[kLutCurvePoints], double green[kLutCurvePoints],
                             double blue[kLutCurvePoints]) {
  // On false the three output arrays are left untouched, so the caller must test the result before
  // using them.
  if (!record_.curvesValid) return false;
  std::memcpy(red, record_.curves[0], sizeof record_.curves[0]);
  std::memcpy(green, record_.curves[1], sizeof record_.curves[1]);
  std::memcpy(blue, record_.curves[2], sizeof record_.curves[2]);
  return true;
}
