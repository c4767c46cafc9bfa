/*
 * Keeps the recent paths in a vector with the newest at the back and moves them to and from a
 * property tree under numbered keys. Add and Load both respect the capacity, so the list never
 * grows beyond it.
 */
#include "framework/core/recent_files.h"

#include <algorithm>
#include <cstdio>

#include "framework/platform/file_system.h"
#include "framework/platform/text_utils.h"

namespace {
constexpr size_t kEntrySize = 1024;  // entries are paths of at most 1023 bytes
}  // namespace

TRecentFiles::TRecentFiles(int32_t capacity) : capacity_(std::max<int32_t>(capacity, 0)) {}

void TRecentFiles::Add(const char* path) {
  if (!path || capacity_ == 0) return;
  // A private copy comes first, since the path may point into an entry that is erased below. It is
  // cut before comparing, so a long path matches its stored form.
  std::string entry(path, std::min(std::char_traits<char>::length(path), kEntrySize - 1));
  auto same = [&](const std::string& e) { return QsaEqualStringsIgnoreCase(e.c_str(), entry.c_str()); };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), same), entries_.end());
  // With capacity 3, adding D to A, B, C leaves B, C, D; re-adding A gives B, C, A and drops
  // nothing.
  if (static_cast<int32_t>(entries_.size()) == capacity_) entries_.erase(entries_.begin());
  entries_.push_back(entry);
}

void TRecentFiles::Load(const QsaPropertyTree* tree) {
  entries_.clear();
  for (int32_t i = 0; i < capacity_; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", i);
    if (!QsaHasProperty(tree, key)) break;
    char path[kEntrySize];
    QsaCopyStringProperty(tree, key, path, sizeof path, nullptr);
    // A vanished file leaves no gap: later entries move up, and the next Save renumbers them.
    if (QsaFileExists(path)) entries_.push_back(path);
  }
}

// The keys of a longer list saved before go: loaded again, they would
// bring back entries this list no longer holds, or hold twice.
void TRecentFiles::Save(QsaPropertyTree* tree) const {
  char key[24];
  for (size_t i = 0; i < entries_.size(); ++i) {
    std::snprintf(key, sizeof key, "%zu", i);
    QsaSetStringProperty(tree, key, entries_[i].c_str());
  }
  for (size_t i = entries_.size();; ++i) {
    std::snprintf(key, sizeof key, "%zu", i);
    if (!QsaHasProperty(tree, key)) break;
    QsaRemoveProperty(tree, key);
  }
}

const char* TRecentFiles::Get(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return entries_[static_cast<size_t>(index)].c_str();
}
