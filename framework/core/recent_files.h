#pragma once
// A short list of recently used paths, oldest first, without duplicates
// (letter case ignored), stored in a tree under the keys "0", "1", ...
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/property_tree.h"

class TRecentFiles {
 public:
  explicit TRecentFiles(int32_t capacity);
  virtual ~TRecentFiles() = default;

  // Removes entries equal to the path (ignoring case), then appends it; a
  // full list drops its oldest entry.  The newest path is always last.
  virtual void Add(const char* path);
  // Reads "0", "1", ... up to the first missing key; paths whose files no
  // longer exist are dropped.
  virtual void Load(const QsaPropertyTree* tree);
  // Stores "0", "1", ... and removes the keys that follow, left by a
  // longer list.
  virtual void Save(QsaPropertyTree* tree) const;
  virtual int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }
  // Null outside 0 to count - 1.
  virtual const char* Get(int32_t index) const;

 private:
  int32_t capacity_;
  std::vector<std::string> entries_;
};
