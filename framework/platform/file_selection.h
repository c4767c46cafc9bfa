#pragma once
// A file chosen through the open and save dialogs and remembered, per
// purpose, in a settings tree: the current choice, the one before the last
// accepted choice, and the pending one the dialog works on.  Also the work
// and colour folders as ready-made path prefixes.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "framework/platform/file_dialogs.h"
#include "framework/platform/paths.h"

struct QsaPropertyTree;

// The current directory with a separator, in a buffer the next call overwrites.
const char* QsaGetWorkFolder();
// The system's colour-profile folder (created when missing) with a separator.
const char* QsaGetColorFolderPath();
// The "Language" preference of the main object, "English" without one;
// nothing is written for a null buffer.
void QsaGetLanguageName(char* buffer, size_t size);

class TSelectFileBase {
 public:
  TSelectFileBase();
  virtual ~TSelectFileBase() = default;

  // file and folder may be null (folder: the work folder); the tree is not
  // owned and, with a key, gives the remembered folder at once, and the
  // remembered file when no file is given.
  void Init(const char* file, const char* title, QsaOwnerWindow owner, const char* folder, const char* key,
            QsaPropertyTree* tree);
  void SetFolder(const char* folder);
  void SetSettings(const char* key, QsaPropertyTree* tree);
  void LoadFromSettings();
  void SaveToSettings();
  void SetFile(const char* path);
  void GetFile(char* buffer) const;
  void GetFolder(char* buffer) const;

  // Status 0: the pending choice becomes the current one and is remembered;
  // otherwise (20002 for a cancelled dialog) the pending one is reset.
  virtual QsaStatus Commit(QsaStatus status);
  // The all-files open dialog, then Commit.
  virtual QsaStatus SelectFile();
  // Back to the choice before the last accepted one.
  virtual void Revert();

 protected:
  char currentFile_[kQsaPathSize];
  char savedFile_[kQsaPathSize];
  char pendingFile_[kQsaPathSize];
  char title_[256];
  QsaOwnerWindow owner_ = nullptr;
  char currentFolder_[kQsaPathSize];
  char savedFolder_[kQsaPathSize];
  char pendingFolder_[kQsaPathSize];
  char settingsKey_[256];
  QsaPropertyTree* settings_ = nullptr;
};

// A source or destination file of one kind (offered next to all files).
class TSelectDstSrcFileDialog : public TSelectFileBase {
 public:
  void Init(const char* file, const char* title, int32_t kind, QsaOwnerWindow owner, const char* folder,
            const char* key, QsaPropertyTree* tree);
  QsaStatus SelectSource(QsaOwnerWindow owner);
  QsaStatus SelectDestination(QsaOwnerWindow owner);
  // The chosen destination opened for writing into *out.
  QsaStatus SelectDestinationAndOpen(FILE** out);

 private:
  int32_t fileKind_ = -1;
};
