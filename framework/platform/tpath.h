#pragma once
// A small path object: one path buffer with the folder operations that
// the wizards use.
#include "framework/core/status.h"
#include "framework/platform/kesa_string.h"
#include "framework/platform/paths.h"

// The system headers name a macro after the method below.
#ifdef CreateDirectory
#undef CreateDirectory
#endif

class TPath {
 public:
  TPath();
  explicit TPath(const char* path);  // copied up to kQsaPathSize - 1 characters
  virtual ~TPath();

  // The program's folder without trailing separator.
  QsaStatus SetToProgramFolder();
  // The user's temporary folder with trailing separator; 20001 on failure.
  QsaStatus SetToTempFolder();
  // Appends a path component; an empty one changes nothing.
  QsaStatus Append(const KesaString::Utilities::String& component);
  QsaStatus CreateDirectory() const;  // one level
  KesaString::Utilities::String GetString() const;
  bool Exists() const;

 private:
  char path_[kQsaPathSize];
};
