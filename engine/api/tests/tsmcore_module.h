#pragma once
// Loading the Tsmcore library as a caller does: by name, then each export
// by its undecorated name.
#include <gtest/gtest.h>

// The loaded library, or null.
void* OpenTsmcore();
void* FindTsmcoreExport(void* library, const char* name);
void CloseTsmcore(void* library);

// Sets *out to the export as a function of type F; a missing export fails
// the test.
template <typename F>
void FindTsmcoreFunction(void* library, const char* name, F* out) {
  *out = reinterpret_cast<F>(FindTsmcoreExport(library, name));
  ASSERT_NE(*out, nullptr) << name;
}
