#pragma once
// The read-only text file "Config" in the program folder: key=value lines.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/status.h"

class TVxConfigFile {
 public:
  TVxConfigFile() = default;
  // Reads the file at the path in place of the program folder's "Config".
  explicit TVxConfigFile(std::string path) : path_(std::move(path)) {}

  using Entries = std::vector<std::pair<std::string, std::string>>;

  // In file order, the (text before the first '=', text between the first
  // and the second '=' or the end) of every line that holds the key text anywhere and has an '='.  Lines are
  // taken up to 1000 characters; the rest of a longer line is dropped.  A
  // missing file gives no entries.
  static Entries ReadEntries(const char* keyText);
  // The same for the file at the path.
  static Entries ReadEntriesFrom(const char* path, const char* keyText);
  // The same for an open text stream, read to its end.
  static Entries ReadEntriesFromStream(FILE* file, const char* keyText);

  // The file is read anew at every query; a missing file answers empty.
  Entries Read(const char* keyText) const;
  // The value of the first matching line, or an empty text.
  std::string GetValue(const char* keyText) const;
  bool ValueContains(const char* keyText, const char* text) const;
  // The value split at ',': true when a part, as it stands or without its
  // leading blanks, equals the item.
  bool ListContains(const char* keyText, const char* item) const;

 private:
  std::string path_;  // empty: "Config" in the program folder
};

// The Vxcheck program's path: the "VxcheckPath" value (default
// "Vxcheck.exe") below the program folder.  Only a relative path whose
// every part is a plain name is taken; anything that could leave the
// program folder ("..", a drive, a leading separator, an empty part)
// answers 20003 and an empty path.
QsaStatus VxGetVxcheckPath(const TVxConfigFile& config, std::string* path);
// The same check on a value alone.
bool VxIsPlainRelativePath(const std::string& value);
