#pragma once
// Lets the administrators' group delete a key tree whose access lists
// forbid it: each key of the tree keeps its own access list with one entry
// added in front (the administrators may read, delete and re-secure it),
// and gets its old list back when the deletion did not go through.  Before
// a key's list is changed its old list is recorded in the machine's
// registry, so that a run that was interrupted is mended by the next one
// (RestoreRecordedAccess); no key is ever left without its old entries.
#include <windows.h>

#include <string>
#include <vector>

class DeleteAccess {
 public:
  // Adds the entry to the key and every key below it, remembering and
  // recording the old lists.  False when some key of the tree could not be
  // changed.
  bool Grant(const std::string& path);
  // Puts the remembered access lists back, the deepest keys first, on the
  // keys that still exist; false when one of them could not be restored.
  bool Restore();
  // Forgets the record of keys that are gone (after a deletion went through).
  void Forget();

 private:
  struct SavedList {
    std::string path;
    std::vector<BYTE> descriptor;
  };
  bool GrantKey(const std::string& path);

  std::vector<SavedList> saved_;
};

// Where the old lists of keys being re-secured are recorded (under
// HKEY_LOCAL_MACHINE): one binary value per key, named by the key's path.
extern const char kAccessRecordKey[];
// Puts back every recorded list whose key still exists and clears the
// record; false when one could not be restored (its record stays).
bool RestoreRecordedAccess();
