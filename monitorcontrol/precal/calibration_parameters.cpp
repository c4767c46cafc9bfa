/*
 * Holds one calibration preset and converts it to and from a fixed little-endian byte image.
 * Saving runs from the record through StoreCalibrationParameters to the file; loading checks size
 * and format before the record changes. Preset names must pass IsPlainPresetName before they
 * become paths, so a name cannot bring a folder of its own. The store and load functions share
 * their offsets and have to be changed together. The two delete methods end the object's life, so
 * it must come from new and not be used afterwards.
 */
#include "monitorcontrol/precal/calibration_parameters.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/platform/file_system.h"
#include "monitorcontrol/precal/record_bytes.h"
#include "monitorcontrol/precal/record_file.h"
#include "monitorcontrol/precal/vxtune_folders.h"

namespace {

constexpr int kCurvesOffset = 20;
// Covers the 1536 bytes of the three curves and the 16 bytes after them, from offset 1556, where
// the reserved block is stored.
constexpr int kComparedCurveBytes = 1552;

// Whether path names a file directly inside the data folder.
bool IsInDataFolder(const char* path) {
  char folder[kVxtunePathSize];
  if (!GetDataFolder(folder)) return false;
  const size_t n = std::strlen(folder);
  // The rest of the path has to be a plain name, which excludes subfolders. This relies on the
  // folder text ending in its separator; otherwise the rest would begin with one and be refused.
  return std::strncmp(path, folder, n) == 0 && IsPlainPresetName(path + n);
}

}  // namespace

// The channels lie one after another, not interleaved: with 256 entries of two bytes, green starts
// at 512 and blue at 1024.
void StoreRgbLut(const RgbLut& lut, uint8_t* bytes) {
  for (int i = 0; i < kRampSize; ++i) {
    StoreLe16(bytes + 2 * i, lut.red[i]);
    StoreLe16(bytes + 2 * (kRampSize + i), lut.green[i]);
    StoreLe16(bytes + 2 * (2 * kRampSize + i), lut.blue[i]);
  }
}

void LoadRgbLut(const uint8_t* bytes, RgbLut* lut) {
  for (int i = 0; i < kRampSize; ++i) {
    lut->red[i] = LoadLe16(bytes + 2 * i);
    lut->green[i] = LoadLe16(bytes + 2 * (kRampSize + i));
    lut->blue[i] = LoadLe16(bytes + 2 * (2 * kRampSize + i));
  }
}

// Writes fields at fixed offsets and leaves the gaps between them, such as bytes 6 and 7,
// untouched. Callers pass a zeroed buffer so that equal records give equal bytes.
void StoreCalibrationParameters(const CalibrationParametersRecord& r, uint8_t* b) {
  StoreLe32(b, r.length);
  StoreLe16(b + 4, static_cast<uint16_t>(r.format));
  StoreLeDouble(b + 8, r.gamma);
  b[16] = r.spareFlagA;
  StoreRgbLut(r.curves, b + kCurvesOffset);
  std::memcpy(b + 1556, r.reserved, sizeof r.reserved);
  StoreLeDouble(b + 1576, r.whitePointKelvin);
  b[1584] = r.useCieXY;
  StoreLeDouble(b + 1592, r.whiteX);
  StoreLeDouble(b + 1600, r.whiteY);
  b[1608] = r.whiteLuminanceSet;
  b[1609] = r.blackLuminanceSet;
  b[1610] = r.nativeGamma;
  b[1611] = r.spareFlagB;
  StoreLeDouble(b + 1616, r.whiteLuminance);
  StoreLeDouble(b + 1624, r.blackLuminance);
  StoreText(b + 1632, r.presetName, kPresetNameSize);
  b[1760] = r.spareFlagC;
  StoreLeDouble(b + 1768, r.ambientLuminance);
  std::memcpy(b + 1776, r.reserved2, sizeof r.reserved2);
  StoreLe16(b + 1784, static_cast<uint16_t>(r.lastRunBrightness));
  StoreLeDouble(b + 1792, r.spareValue);
  StoreLeDouble(b + 1800, r.greyRampLuminanceRange);
  b[1808] = r.builtIn;
  StoreLe32(b + 1812, static_cast<uint32_t>(r.spareWord));
}

// Reads as far as byte 1815 without checking a length, so the caller has to validate the bytes
// first.
void LoadCalibrationParameters(const uint8_t* b, CalibrationParametersRecord* r) {
  r->length = LoadLe32(b);
  r->format = static_cast<int16_t>(LoadLe16(b + 4));
  r->gamma = LoadLeDouble(b + 8);
  r->spareFlagA = b[16];
  LoadRgbLut(b + kCurvesOffset, &r->curves);
  std::memcpy(r->reserved, b + 1556, sizeof r->reserved);
  r->whitePointKelvin = LoadLeDouble(b + 1576);
  r->useCieXY = b[1584];
  r->whiteX = LoadLeDouble(b + 1592);
  r->whiteY = LoadLeDouble(b + 1600);
  r->whiteLuminanceSet = b[1608];
  r->blackLuminanceSet = b[1609];
  r->nativeGamma = b[1610];
  r->spareFlagB = b[1611];
  r->whiteLuminance = LoadLeDouble(b + 1616);
  r->blackLuminance = LoadLeDouble(b + 1624);
  LoadText(b + 1632, r->presetName, kPresetNameSize);
  r->spareFlagC = b[1760];
  r->ambientLuminance = LoadLeDouble(b + 1768);
  std::memcpy(r->reserved2, b + 1776, sizeof r->reserved2);
  r->lastRunBrightness = static_cast<int16_t>(LoadLe16(b + 1784));
  r->spareValue = LoadLeDouble(b + 1792);
  r->greyRampLuminanceRange = LoadLeDouble(b + 1800);
  r->builtIn = b[1808];
  r->spareWord = static_cast<int32_t>(LoadLe32(b + 1812));
}

// Zeroing leaves the name empty and the luminance and CIE flags unset. The format must be filled
// in, or a saved record would fail Validate when loaded.
void InitCalibrationParameters(CalibrationParametersRecord* r) {
  std::memset(r, 0, sizeof *r);
  r->length = kCalibrationParametersSize;
  r->format = kCalibrationParametersFormat;
  for (int i = 0; i < kRampSize; ++i) {
    r->curves.SetRed(i, static_cast<uint16_t>(i));
    r->curves.SetGreen(i, static_cast<uint16_t>(i));
    r->curves.SetBlue(i, static_cast<uint16_t>(i));
  }
}

bool IsPlainPresetName(const char* name) {
  if (!name) return false;
  const size_t n = strnlen(name, kPresetNameSize);
  // strnlen stops at kPresetNameSize, so a name without a terminator in that range is refused
  // here, before strcmp could run past it.
  if (n == 0 || n >= kPresetNameSize) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    // The unsigned cast keeps bytes from 0x80 up from turning negative and being refused as
    // control characters.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return true;
}

bool BuildPresetPath(const char* name, char* buffer) {
  return IsPlainPresetName(name) && BuildDataFilePath(name, buffer);
}

CCalibrationParameters::CCalibrationParameters() { InitCalibrationParameters(&record_); }

// A record whose name makes no path has no file to remove, but the object is still deleted.
bool CCalibrationParameters::DeleteWithFile() {
  char path[kVxtunePathSize];
  if (!BuildPresetPath(record_.presetName, path)) {
    delete this;
    return true;
  }
  return DeleteFileAndSelf(path);
}

bool CCalibrationParameters::DeleteFileAndSelf(const char* path) {
  // The result is ignored, so a file that is already gone does not count as a failure.
  std::remove(path);
  delete this;
  return true;
}

// Fails for a newly made record, whose name is still empty.
bool CCalibrationParameters::Save() {
  char path[kVxtunePathSize];
  return BuildPresetPath(record_.presetName, path) && SaveTo(path);
}

bool CCalibrationParameters::SaveTo(const char* path) {
  // Zeroed so that the gaps between fields reach the file as zeros, not as leftover stack bytes.
  uint8_t bytes[kCalibrationParametersSize] = {};
  StoreCalibrationParameters(record_, bytes);
  return WriteRecordFile(path, bytes, sizeof bytes);
}

bool CCalibrationParameters::Load(const char* name) {
  char path[kVxtunePathSize];
  return BuildPresetPath(name, path) && LoadFrom(path);
}

bool CCalibrationParameters::LoadFrom(const char* path) {
  // The extra byte exposes a longer file: its count exceeds the record size and Validate refuses
  // it.
  uint8_t bytes[kCalibrationParametersSize + 1];
  const long count = ReadRecordFile(path, bytes, sizeof bytes);
  if (count < 0) return false;
  if (Validate(bytes, count)) {
    LoadCalibrationParameters(bytes, &record_);
    return true;
  }
  // A file that was read but is not valid is deleted, though only directly inside the data folder;
  // one from elsewhere stays. An unreadable file has already returned above.
  if (IsInDataFolder(path)) QsaDeleteFile(path);
  return false;
}

bool CCalibrationParameters::Validate(const uint8_t* bytes, long count) {
  // The size is tested first, so the format bytes are known to exist when they are read.
  return count == kCalibrationParametersSize && static_cast<int16_t>(LoadLe16(bytes + 4)) == kCalibrationParametersFormat;
}

// Compares the settings field by field and the curves as stored bytes. Some fields do not count:
// records that differ only in lastRunBrightness or ambientLuminance are equal.
bool CCalibrationParameters::Equals(const CalibrationParametersRecord& o) {
  const CalibrationParametersRecord& r = record_;
  if (r.length != o.length || r.format != o.format || r.gamma != o.gamma || r.spareFlagA != o.spareFlagA ||
      r.whitePointKelvin != o.whitePointKelvin || r.useCieXY != o.useCieXY || r.whiteX != o.whiteX ||
      r.whiteY != o.whiteY || r.whiteLuminanceSet != o.whiteLuminanceSet ||
      r.blackLuminanceSet != o.blackLuminanceSet || r.spareFlagB != o.spareFlagB ||
      r.whiteLuminance != o.whiteLuminance || r.blackLuminance != o.blackLuminance ||
      std::strcmp(r.presetName, o.presetName) != 0) {
    return false;
  }
  uint8_t mine[kCalibrationParametersSize] = {};
  uint8_t theirs[kCalibrationParametersSize] = {};
  StoreCalibrationParameters(r, mine);
  StoreCalibrationParameters(o, theirs);
  return std::memcmp(mine + kCurvesOffset, theirs + kCurvesOffset, kComparedCurveBytes) == 0;
}

// Any one flag is enough; a gamma or a white point in kelvin does not count as explicit.
bool CCalibrationParameters::HasExplicitTargets() {
  return record_.useCieXY || record_.blackLuminanceSet || record_.whiteLuminanceSet;
}

void CCalibrationParameters::SetName(const char* name) {
  // Clearing first keeps the last byte zero, so a long name is cut but still terminated, and null
  // gives an empty name. The argument must not point at the record's own name, which is gone by
  // the time it would be copied.
  std::memset(record_.presetName, 0, kPresetNameSize);
  if (name) std::strncpy(record_.presetName, name, kPresetNameSize - 1);
}
