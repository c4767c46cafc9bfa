/*
 * Fills a chooser list with files from two sources: those added one by one and those a collector
 * finds in a folder. Fill lays the list out as an optional entry for another file, the added group
 * and the collected group, with blank items between. It also notes the item number at which each
 * group starts. Lookups turn an item number back into a record through these two starts, so the
 * records and the list must change together.
 */
#include "imaging/views/file_chooser_win32.h"

#include <cstdio>
#include <cstring>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/memory.h"
#include "framework/core/string_tables.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/directory.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_system.h"
#include "framework/platform/text_utils.h"
#include "imaging/views/illuminant_chooser_win32.h"

namespace {

// Texts that are too long are cut to the field size and stay terminated.
TNewFileChooser::FileRecord Record(const char *path, const char *name) {
  TNewFileChooser::FileRecord record{};
  std::snprintf(record.path, sizeof record.path, "%s", path);
  std::snprintf(record.name, sizeof record.name, "%s", name);
  return record;
}

// The index of the record with the path (letter case ignored), else -1.
int32_t FindPath(const std::vector<TNewFileChooser::FileRecord> &records, const char *path) {
  for (size_t n = 0; n < records.size(); ++n)
    if (QsaEqualStringsIgnoreCase(records[n].path, path)) return int32_t(n);
  return -1;
}

}  // namespace

void TNewFileChooser::TProfileCollector::SetFolder(const char *folder) {
  std::snprintf(folder_, sizeof folder_, "%s", folder ? folder : "");
  // A zero count makes the next Collect rebuild the list for a folder that has entries. An empty
  // folder text stands for the system's colour directory there.
  cachedCount_ = 0;
}

void TNewFileChooser::TProfileCollector::MakeRecord(const char *path, FileRecord *record, bool *keep) {
  *record = Record(path, QsaGetFileName(path));
  *keep = true;
}

// Judged by the header alone: a profile damaged or cut off after its
// header is listed for what its header says it is (and refused for its
// damage when chosen), not offered among profiles of another kind.  One
// whose header does not read is listed.
bool TNewFileChooser::TProfileCollector::Keep(const char *path) const {
  QsaFileKind kind = kQsaKindNone;
  // The kind is tested before the filter, so files of other kinds stay out even when no filter is
  // set.
  if (QsaDetectFileKind(path, &kind) != kQsaOk || kind != kQsaKindProfile) return false;
  if (!filter_) return true;
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  QsaICCHeader header{};
  const QsaStatus status = QsaICCReadHeaderFromFile(&location, &header);
  return (status != kQsaOk && status != kQsaSizeBeyondFile) || filter_(&header);
}

QsaStatus TNewFileChooser::TProfileCollector::Collect(bool force, std::vector<FileRecord> *list) {
  char folder[kQsaPathSize] = {};
  if (folder_[0])
    std::snprintf(folder, sizeof folder, "%s", folder_);
  else
    QsaGetColorDirectory(folder, false);
  int32_t count = 0;
  char *names = nullptr;
  // A folder that cannot be listed is treated as empty.
  if (QsaListDirectory(folder, &count, &names) != kQsaOk) count = 0;
  // Only the number of directory entries is compared, before filtering. A rename, or one file
  // removed and another added, leaves it equal, so such changes are picked up only with force.
  if (count == cachedCount_ && !force) {
    QsaFreeMemory(names);
    return kQsaOk;
  }
  cachedCount_ = int16_t(count);
  list->clear();
  for (int32_t n = 0; n < count; ++n) {
    // The names come as one block with a fixed kQsaPathSize bytes per entry, freed as a whole
    // after the loop.
    const char *path = names + size_t(n) * kQsaPathSize;
    FileRecord record{};
    bool keep = false;
    if (!Keep(path)) continue;
    MakeRecord(path, &record, &keep);
    if (keep) list->push_back(record);
  }
  QsaFreeMemory(names);
  return kQsaOk;
}

QsaStatus TNewFileChooser::SetCollector(TFileCollector *collector) {
  TChooser::ResetList();
  collector_ = collector;
  extraEntry_ = 1;
  // Forced, because the collector's cached count may already match its folder while collected_
  // still holds another collector's records.
  return Fill(true);
}

QsaStatus TNewFileChooser::AppendGroup(const std::vector<FileRecord> &records) {
  for (const FileRecord &record : records) {
    QsaStatus status = AddItem(record.name);
    if (status != kQsaOk) return status;
  }
  // The blank item closes a group and takes up an item number of its own; an empty group adds
  // nothing.
  return records.empty() ? kQsaOk : AddItem("");
}

QsaStatus TNewFileChooser::Fill(bool force) {
  char remembered[kQsaPathSize] = {};
  // The selected path is read before the list is cleared, while item numbers still match the
  // records. An entry without a file leaves it empty, and the first item is selected at the end.
  if (GetCount() > 0 && GetSelectedPath(remembered) != kQsaOk) remembered[0] = 0;
  Clear();
  if (extraEntry_) {
    AddItem(QsaGetString(kQsaStringOtherFile));
    AddItem("");
  }
  // Item numbers start at 1. With the extra entry and its blank, the added group starts at 3; two
  // added files take 3 and 4, the blank takes 5 and the collected group starts at 6.
  addedStart_ = int16_t(GetCount() + 1);
  QsaStatus status = AppendGroup(added_);
  if (collector_ && status == kQsaOk) status = collector_->Collect(force, &collected_);
  collectedStart_ = int16_t(GetCount() + 1);
  if (collector_ && status == kQsaOk) status = AppendGroup(collected_);
  if (!QsaGetFileName(remembered)[0])
    Select(1);
  else
    SelectFile(remembered);
  return status;
}

QsaStatus TNewFileChooser::AddFile(const char *path, int32_t *out, const char *displayName) {
  if (!path) return kQsaBadArgument;
  // A file already listed in either group is not added twice; its existing number is returned.
  int32_t index = FindPath(collected_, path);
  if (index >= 0) {
    if (out) *out = collectedStart_ + index;
    return kQsaOk;
  }
  index = FindPath(added_, path);
  if (index >= 0) {
    if (out) *out = addedStart_ + index;
    return kQsaOk;
  }
  added_.push_back(Record(path, displayName ? displayName : QsaGetFileName(path)));
  QsaStatus status = Fill(false);
  // Computed after Fill, which sets addedStart_ anew. With a start of 3 and two added files, the
  // new one is 3 + 2 - 1 = 4.
  if (out) *out = addedStart_ + int32_t(added_.size()) - 1;
  return status;
}

QsaStatus TNewFileChooser::PathOfItem(int32_t number, char *path) const {
  const FileRecord *record = nullptr;
  if (number < collectedStart_) {
    const int32_t index = number - addedStart_;
    // Blank items and the extra entry match no record and give kQsaCancelled: with the numbers 3
    // to 4 added and 6 the collected start, item 5 has index 2, which is past the end.
    if (number >= addedStart_ && index < int32_t(added_.size())) record = &added_[size_t(index)];
  } else if (number - collectedStart_ < int32_t(collected_.size())) {
    record = &collected_[size_t(number - collectedStart_)];
  }
  if (!record) return kQsaCancelled;
  // The whole field is copied, not just the text, so the caller's buffer must hold kQsaPathSize
  // bytes. A null path only asks whether the item is a file.
  if (path) std::memcpy(path, record->path, kQsaPathSize);
  return kQsaOk;
}

QsaStatus TNewFileChooser::GetSelectedPath(char *path) const {
  return PathOfItem(GetSelection(), path);
}

QsaStatus TNewFileChooser::SelectFile(const char *path) {
  if (!path) return kQsaBadArgument;
  if (!QsaFileExists(path)) return kQsaNotFound;
  // The item is looked up by file name alone, so the folder plays no part in the match.
  return SelectByText(QsaGetFileName(path));
}
