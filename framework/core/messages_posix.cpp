#include <cstdio>

#include "framework/core/messages.h"

// The native tree has no window system: the message goes to the error
// output and the box answers with its first button.
QsaStatus QsaShowPlatformMessageBox(const char* text, const char* caption, int32_t, int32_t, void*) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text);
  return kQsaOk;
}
