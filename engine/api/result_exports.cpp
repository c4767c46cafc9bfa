// The exports that run the calculation and hand back its profile.
#include <cstdio>
#include <cstring>

#include "colorlib/icc/profile_file.h"
#include "engine/api/calculation.h"
#include "framework/core/status.h"
#include "framework/platform/text_utils.h"
#include "engine/api/tsm_session.h"
#include "framework/platform/paths.h"

namespace {

// The caller's callback and user value while a calculation runs.
struct ProgressRecord {
  // May be null; ProgressEntry then returns 0 without calling out.
  TsmProgressCallback callback;
  void* user;
};

// Maps the 16-bit progress onto 0..1, so 13107 gives 0.2 and 65535 gives 1.0, and hands the
// callback's answer back unchanged.
int16_t ProgressEntry(void* context, uint16_t value) {
  auto* record = static_cast<ProgressRecord*>(context);
  if (!record->callback) return 0;
  return record->callback(record->user, static_cast<float>(value / 65535.0));
}

// "Hueloom 5.0.6 <revision> <build date>": the revision is the second
// word of the revision text, or the whole text when it has none.
void WriteCreator(TsmHandle* handle) {
  const char* revisionText = "$Revision: 1.75.16.2 $";
  char revision[64];
  if (std::sscanf(revisionText, "%*s %63s", revision) != 1) std::snprintf(revision, sizeof revision, "%s", revisionText);
  std::snprintf(handle->creator, sizeof handle->creator, "Hueloom %s %s %s", TSMGetVersion(), revision,
                "May 31 2006");
}

}  // namespace

QsaStatus TSMCalcProfile(TsmHandle* handle, const char* description, TsmProgressCallback callback, void* user) {
  if (!handle) return kQsaBadArgument;
  QsaStatus status = TsmCopyBounded(handle->description, kTsmDescriptionSize, description ? description : "Untitled");
  if (status != kQsaOk) return status;
  ProgressRecord record = {callback, user};
  handle->progress = ProgressEntry;
  handle->progressContext = &record;
  // Written before the calculation, because the parameter tag stores handle->creator as "Version".
  if (handle->session) WriteCreator(handle);
  status = TsmCalculate(handle);
  // The record lives in this stack frame, so both fields are cleared before returning; otherwise
  // the handle would keep a dangling pointer.
  handle->progress = nullptr;
  handle->progressContext = nullptr;
  return status;
}

// The path's length is checked before the calculation, so an overlong one fails without that work;
// its file name becomes the profile's description.
QsaStatus TSMMakeProfile(TsmHandle* handle, const char* path, TsmProgressCallback callback, void* user) {
  if (!handle || !path || std::strlen(path) >= static_cast<size_t>(kTsmPathSize)) return kQsaBadArgument;
  QsaStatus status = TSMCalcProfile(handle, QsaGetFileName(path), callback, user);
  return status == kQsaOk ? TSMExportProfile(handle, path) : status;
}

// A null path takes the file name from the handle's description instead.
QsaStatus TSMExportProfile(TsmHandle* handle, const char* path) {
  if (!handle || (path && std::strlen(path) >= static_cast<size_t>(kTsmPathSize))) return kQsaBadArgument;
  QsaProfileLocation location{};
  if (path)
    std::strcpy(location.path, path);
  else
    QsaSafeFileName(handle->description, location.path, sizeof location.path);
  QsaProfileRec* profile = handle->session ? handle->session->profile : nullptr;
  if (!profile) return kQsaNullRecord;
  return QsaICCWriteProfile(profile, &location);
}

// out may be null when only the status is wanted. The record stays with the session, whose next
// assembly frees it.
QsaStatus TSMGetProfileRef(TsmHandle* handle, QsaProfileRec** out) {
  if (!handle) return kQsaBadArgument;
  QsaProfileRec* profile = handle->session ? handle->session->profile : nullptr;
  if (out) *out = profile;
  return profile ? QsaStatus(kQsaOk) : QsaStatus(kQsaNoProfileCalculated);
}
