#pragma once
// A combo box of files listed by name that hands back full paths: an
// optional extra entry at the top, files added while the program runs,
// and the files a collector finds (the ICC profiles of the colour
// folder).  Windows tree only.
#include <cstdint>
#include <vector>

#include "framework/dialogs/controls_win32.h"
#include "framework/platform/paths.h"

struct QsaICCHeader;

class TNewFileChooser : public TChooser {
 public:
  // One listed file: its path and the text shown.
  struct FileRecord {
    char path[kQsaPathSize];
    char name[255];
  };

  class TFileCollector {
   public:
    virtual ~TFileCollector() = default;
    // Refills the list unless nothing changed and force is clear.
    virtual QsaStatus Collect(bool force, std::vector<FileRecord> *list) = 0;
  };

  // The ICC profiles of the colour folder, optionally filtered by their
  // header; a profile whose header cannot be read is kept.
  class TProfileCollector : public TFileCollector {
   public:
    using Filter = bool (*)(const QsaICCHeader *header);
    QsaStatus Collect(bool force, std::vector<FileRecord> *list) override;
    // The record of the path with its file name; keep becomes true.
    virtual void MakeRecord(const char *path, FileRecord *record, bool *keep);
    virtual void SetFilter(Filter filter) { filter_ = filter; }
    // Another folder in place of the colour folder (null: the colour folder).
    void SetFolder(const char *folder);

   private:
    bool Keep(const char *path) const;

    Filter filter_ = nullptr;
    int16_t cachedCount_ = 0;
    char folder_[kQsaPathSize] = {};
  };

  // The collector is not owned; the extra entry is turned on and the list
  // filled.
  virtual QsaStatus SetCollector(TFileCollector *collector);
  // Rebuilds the list and keeps the selected file selected.
  virtual QsaStatus Fill(bool force);
  // A file already listed (path compared without letter case) gives its
  // entry number; otherwise it is added under the display name (its file
  // name for null) and the list rebuilt.  out may be null.
  virtual QsaStatus AddFile(const char *path, int32_t *out, const char *displayName);
  // The path of a list entry; 20002 for the extra entry, a separator or a
  // number outside both groups.
  QsaStatus PathOfItem(int32_t number, char *path) const;
  QsaStatus GetSelectedPath(char *path) const;
  // Selects the entry of the file's name: 20003 for null, 20206 when the
  // file does not exist, 20002 when no entry shows that name.
  QsaStatus SelectFile(const char *path);

  int16_t GetAddedStart() const { return addedStart_; }
  int16_t GetCollectedStart() const { return collectedStart_; }

 private:
  QsaStatus AppendGroup(const std::vector<FileRecord> &records);

  std::vector<FileRecord> collected_;
  std::vector<FileRecord> added_;
  int16_t collectedStart_ = 0;
  int16_t addedStart_ = 0;
  int32_t extraEntry_ = 0;
  TFileCollector *collector_ = nullptr;
};
