#pragma once
// Test helpers for the deliverable DLLs: every name of a definition file's
// EXPORTS section is exported, and a typed look-up of one export.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

// Expects each name after "EXPORTS" in defPath to be exported by dll and
// counts them into *names.  Call inside ASSERT_NO_FATAL_FAILURE.
inline void ExpectEveryDefNameExported(HMODULE dll, const std::string& defPath, int* names) {
  std::ifstream def(defPath);
  ASSERT_TRUE(def.good());
  std::string word;
  bool exports = false;
  while (def >> word) {
    if (word == "EXPORTS") {
      exports = true;
    } else if (exports) {
      EXPECT_NE(GetProcAddress(dll, word.c_str()), nullptr) << word;
      ++*names;
    }
  }
}

template <typename F>
F Export(HMODULE dll, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}
