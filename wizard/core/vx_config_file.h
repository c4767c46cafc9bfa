#pragma once
// The read-only text file "Config" in the program folder: key=value lines.
#include <string>
#include <utility>
#include <vector>

class TVxConfigFile {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  // In file order, the (text before, text after) split at the first '=' of
  // every line that holds the key text anywhere and has an '='.  Lines are
  // taken up to 1000 characters; the rest of a longer line is dropped.  A
  // missing file gives no entries.
  static Entries ReadEntries(const char* keyText);
  // The same for the file at the path.
  static Entries ReadEntriesFrom(const char* path, const char* keyText);
};
