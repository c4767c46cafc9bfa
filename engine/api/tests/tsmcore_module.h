#pragma once
// Loading the Tsmcore library as a caller does: by name, then each export
// by its undecorated name.

// The loaded library, or null.
void* OpenTsmcore();
void* FindTsmcoreExport(void* library, const char* name);
void CloseTsmcore(void* library);
