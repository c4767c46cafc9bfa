#pragma once
// Lets the administrators' group delete a key tree whose access lists
// forbid it, and puts the old access lists back on every key of the tree
// that is still there when the deletion did not go through.  Only the keys
// of that tree are touched; no key is ever left without an access list.
#include <windows.h>

#include <string>
#include <vector>

class DeleteAccess {
 public:
  // Gives the key and every key below it an access list that lets the
  // administrators read, delete and re-secure it, remembering the old one.
  // False when some key of the tree could not be changed.
  bool Grant(const std::string& path);
  // Puts the remembered access lists back, the deepest keys first, on the
  // keys that still exist; false when one of them could not be restored.
  bool Restore();

 private:
  struct SavedList {
    std::string path;
    std::vector<BYTE> descriptor;
  };
  bool GrantKey(const std::string& path);

  std::vector<SavedList> saved_;
};
