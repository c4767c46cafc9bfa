#pragma once
// Loading the Tsmcore library as a caller does: by name, then each export
// by its undecorated name.

// The loaded library, or null.
void* OpenTsmcore();
void* FindTsmcoreExport(void* library, const char* name);
void CloseTsmcore(void* library);

// An export as a function of type F, or null.
template <typename F>
F FindTsmcoreFunction(void* library, const char* name) {
  return reinterpret_cast<F>(FindTsmcoreExport(library, name));
}
