/*
 * Copies the table from a profile's 'vcgt' tag into a screen's video card ramp.
 * LoadVcgtIntoGammaRamp finds and loads the tag, parses it into a temporary table and sets that on
 * the screen; it only borrows the profile. LoadCalibrations calls it per screen and opens and
 * frees each profile around the call.
 */
#include "tools/load/calibration_loader.h"

#include <cstring>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_vcgt.h"
#include "framework/platform/video_lut.h"

namespace {

constexpr uint32_t kVcgt = QsaFourCC("vcgt");

// The loaded tag's type word, which loading puts into host order.
uint32_t LoadedTagType(const void* data) {
  uint32_t type = 0;
  std::memcpy(&type, data, sizeof type);
  return type;
}

QsaStatus OpenProfileAt(const char* path, QsaProfileRec** profile) {
  if (!path || !*path) return kQsaBadArgument;
  QsaProfileLocation location{};
  // The struct is zeroed and its last byte never written, so the copied path stays terminated; a
  // longer one is cut.
  std::strncpy(location.path, path, sizeof location.path - 1);
  return QsaICCOpenProfile(profile, &location);
}

}  // namespace

QsaStatus LoadVcgtIntoGammaRamp(QsaProfileRec* profile, int32_t screen) {
  int found = 0;
  const int index = QsaICCFindTag(profile, kVcgt, &found);
  if (!found) return kQsaTagMissing;
  if (QsaStatus status = QsaICCLoadTagAt(profile, index)) return status;
  const void* data = profile->data[index];
  const uint32_t size = profile->tags[index].size;
  // The size is tested before LoadedTagType runs, because that copies four bytes out of the data.
  if (!data || size < 4 || LoadedTagType(data) != kVcgt) return kQsaNotImplemented;
  QsaVideoLut* table = QsaNewVideoLut();
  if (!table) return kQsaOutOfMemory;
  QsaStatus status = QsaParseVcgtTable(data, size, table);
  if (status == kQsaOk) status = QsaSetVideoLut(table, screen);
  QsaDisposeMemory(table);
  return status;
}

int32_t LoadCalibrations(int32_t count, VxScreenProfileLookup lookup) {
  int32_t loaded = 0;
  for (int32_t screen = 0; lookup && screen < count; ++screen) {
    const KesaString::Utilities::String path = lookup(screen);
    QsaProfileRec* profile = nullptr;
    if (OpenProfileAt(path.CStr(), &profile) != kQsaOk) continue;
    if (LoadVcgtIntoGammaRamp(profile, screen) == kQsaOk) ++loaded;
    QsaICCFreeProfile(profile);
  }
  return loaded;
}
