/*
 * Finds a screen's profile file, opens it once to record its state, and turns that record into the
 * questions and texts of the pages. The constructor runs CheckScreen, Check and CheckFile in turn,
 * and the free functions work from the fields these fill. The callers' string told links separate
 * calls: it holds the path of one unreadable file, so that the user is not bothered twice about
 * it.
 */
#include "wizard/core/vx_monitor_profile_status.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "framework/core/messages.h"
#include "framework/core/platform_services.h"
#include "framework/core/string_tables.h"
#include "framework/platform/paths.h"
#include "framework/platform/screen_profile_path.h"
#include "wizard/core/vx_file_messages.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {

constexpr uint32_t kOurCreator = 0x4B455341;  // "KESA"
constexpr double kSecondsPerDay = 86400.0;
constexpr int32_t kTextGoOnWithoutProfile = 91021;
constexpr int32_t kTextGoOnWithDamagedProfile = 95245;
constexpr int32_t kTextDamagedDisplayProfile = 95226;
constexpr int32_t kTextPreviewsWithout = 95227;

QsaStatus OpenProfileFile(const char* path, QsaProfileRec** profile) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  return QsaICCOpenProfile(profile, &location);
}

}  // namespace

TVxMonitorProfileStatus::TVxMonitorProfileStatus(int32_t maxAgeDays) : maxAgeDays(maxAgeDays) { CheckScreen(-1); }

void TVxMonitorProfileStatus::CheckScreen(int32_t screen) {
  if (screen == -1) screen = TVxMultiScreenHandler().GetCurrentScreen();
  Check(screen);
}

void TVxMonitorProfileStatus::Check(int32_t screen) {
  const KesaString::Utilities::String found = GetScreenProfilePath(screen);
  // A path that does not fit with its closing null is left out rather than cut, since a cut path
  // would name another file.
  if (found.Length() >= sizeof path) return;
  std::snprintf(path, sizeof path, "%s", found.CStr());
  CheckFile(path);
}

void TVxMonitorProfileStatus::CheckFile(const char* file) {
  // Check passes the member path itself, and snprintf must not copy a buffer onto itself, hence
  // the pointer comparison.
  if (file != path) std::snprintf(path, sizeof path, "%s", file);
  QsaProfileRec* profile = nullptr;
  fault = *file ? OpenProfileFile(file, &profile) : kQsaNotFound;
  readable = fault == kQsaOk ? 1 : 0;
  if (!readable) return;
  const QsaICCHeader& header = profile->header;
  madeByUs = header.creator == kOurCreator;
  char text[256] = {};
  if (QsaICCGetDescription(profile, text) == kQsaOk) description = KesaString::Utilities::String(text);
  QsaDateTime created{header.date[0], header.date[1], header.date[2], header.date[3], header.date[4], header.date[5]};
  QsaDateTime now{};
  QsaGetCurrentDateTime(&now);
  // The limit is in seconds: 30 days give 2592000. A profile dated 31 days ahead is as outdated as
  // one 31 days old, and one exactly at the limit is not.
  outdated = std::fabs(QsaDiffDateTime(&now, &created)) > maxAgeDays * kSecondsPerDay;
  QsaICCFreeProfile(profile);
}

bool TVxMonitorProfileStatus::Damaged() const { return !readable && VxProfileFileDamaged(fault); }

bool VxGoOnWithDisplayProfile(const TVxMonitorProfileStatus& status, void* owner, std::string* told) {
  if (status.readable && status.IsUpToDate()) return true;
  const bool damaged = status.Damaged();
  // Covers damaged files only; for a missing or outdated profile the question comes at each call.
  if (damaged && told && *told == status.path) return true;
  const int32_t question = damaged ? kTextGoOnWithDamagedProfile : kTextGoOnWithoutProfile;
  if (QsaMessageBox(QsaGetString(question), kQsaBoxYesNo, nullptr, owner, 0) != kQsaOk) return false;
  // Recorded after a Yes only, so a No leads to the same question next time.
  if (damaged && told) *told = status.path;
  return true;
}

std::string VxDamagedDisplayProfileName(const TVxMonitorProfileStatus& status) {
  return status.Damaged() ? QsaGetFileName(status.path) : "";
}

std::string VxDisplayProfileText(const TVxMonitorProfileStatus& status, int32_t otherwise) {
  return QsaGetString(status.Damaged() ? kTextDamagedDisplayProfile : otherwise);
}

// The caller owns the returned profile and frees it with QsaICCFreeProfile.
QsaProfileRec* VxOpenDisplayProfileForPreviews(const char* path, void* owner, std::string* told) {
  if (!path || !*path) return nullptr;
  QsaProfileRec* profile = nullptr;
  const QsaStatus status = OpenProfileFile(path, &profile);
  if (status == kQsaOk) return profile;
  // Looked up after the attempt to open, so a file mended since it was told opens normally.
  if (told && *told == path) return nullptr;
  QsaMessageBox(VxProfileRefusal(status, path, kTextPreviewsWithout).c_str(), kQsaBoxError, nullptr, owner, 1);
  if (told) *told = path;
  return nullptr;
}
