/*
 * Turns a path into six reference primaries in JMh, trying the file as an RGB profile, then as a
 * CMYK profile, then as a Lab measurement file. The path is checked before any attempt, so a bad
 * path and unusable content give different statuses. An attempt hands over a set only when it
 * succeeds, which lets the next one start afresh. The final set belongs to the caller.
 */
#include "engine/gamut/reference_gamut.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "colorlib/measure/meas_loaders.h"
#include "engine/models/data_set_conversion.h"

// Rows run in rising hue from red at 33 to magenta at 332. The device tables below keep the same
// order, so an index means the same primary in each.
const TsmReferencePrimary kTsmDefaultReferencePrimaries[6] = {
    {53, 105, 33, 4}, {95, 67, 103, 3},   {70, 90, 141.8, 5},
    {78, 70, 198, 3}, {25, 80, 255, 5.1}, {60, 86, 332, 5},
};

namespace {

constexpr int kPrimaries = 6;
// The fourth column stays zero for RGB, which lets one function read both tables.
constexpr double kRgbPrimaries[kPrimaries][4] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0},
                                                  {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
constexpr double kCmykPrimaries[kPrimaries][4] = {{0, 100, 100, 0}, {0, 0, 100, 0}, {100, 0, 100, 0},
                                                   {100, 0, 0, 0},   {100, 100, 0, 0}, {0, 100, 0, 0}};

QsaStatus CheckReadableFile(const char* path) {
  // A path as long as the location's buffer leaves no room for the terminator and would be cut
  // when copied into it.
  if (!path || !*path || std::strlen(path) >= sizeof(QsaProfileLocation{}.path)) return kQsaBadArgument;
  std::error_code error;
  // Folders are refused here because fopen succeeds on them on some platforms. The error_code form
  // reports failure without throwing.
  if (!std::filesystem::is_regular_file(path, error)) return kQsaOpenFailed;
  FILE* file = std::fopen(path, "rb");
  if (!file) return kQsaOpenFailed;
  std::fclose(file);
  return kQsaOk;
}

// The six device primaries of space evaluated through the profile at path.
QsaStatus PrimariesThroughProfile(const char* path, icColorSpaceSignature space, const double (*device)[4],
                                  QsaMeasData** out) {
  QsaColorWorld* world = QsaICCNewColorWorld();
  if (!world) return kQsaOutOfMemory;
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  QsaStatus status = QsaICCInitColorWorldFromLocations(world, space, kQsaSigLab, 1, &location, nullptr);
  QsaMeasData* set = status == kQsaOk ? QsaMeasDataNew(space, kPrimaries, 0) : nullptr;
  if (status == kQsaOk && !set) status = kQsaOutOfMemory;
  for (int i = 0; i < kPrimaries && status == kQsaOk; ++i) {
    double values[kQsaColorValues] = {device[i][0], device[i][1], device[i][2], device[i][3]};
    status = QsaMeasDataSetPatch(set, i, values);
  }
  if (status == kQsaOk) status = QsaConvertDataSetThroughWorld(set, world);
  // The conversion needs the world, so it is disposed of only here, on success and failure alike.
  QsaICCDisposeColorWorld(world);
  if (status == kQsaOk) *out = set;
  else QsaMeasDataFree(set);
  return status;
}

QsaStatus PrimariesFromMeasurements(const char* path, QsaMeasData** out) {
  QsaStatus status = QsaMeasDataLoadText(path, kQsaSigLab, false, true, out);
  // Only the number of patches is checked; their order in the file decides which primary each one
  // becomes.
  if (status == kQsaOk && QsaMeasDataGetCount(*out) != kPrimaries) status = kQsaMissingData;
  if (status != kQsaOk) {
    QsaMeasDataFree(*out);
    *out = nullptr;
  }
  return status;
}

}  // namespace

QsaStatus TsmLoadReferenceGamut(const char* path, QsaMeasData** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  QsaStatus status = CheckReadableFile(path);
  if (status != kQsaOk) return status;
  // The chain stops at the first success, whose set is then in *out; the statuses of the single
  // attempts are dropped.
  if (PrimariesThroughProfile(path, kQsaSigRGB, kRgbPrimaries, out) != kQsaOk &&
      PrimariesThroughProfile(path, kQsaSigCMYK, kCmykPrimaries, out) != kQsaOk &&
      PrimariesFromMeasurements(path, out) != kQsaOk)
    return kQsaMissingData;
  // All three routes deliver Lab, so one conversion serves them.
  status = QsaMeasDataConvertWith(*out, kQsaSigJMh, QsaColorConvert);
  if (status != kQsaOk) {
    QsaMeasDataFree(*out);
    *out = nullptr;
  }
  return status;
}
