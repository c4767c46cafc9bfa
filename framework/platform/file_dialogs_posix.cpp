/*
 * Answers each dialog request with kQsaNotImplemented and touches no argument.
 */
#include "framework/platform/file_dialogs.h"

QsaStatus QsaFileDialog(char*, const char*, int32_t, const int32_t*, int32_t*, QsaOwnerWindow, bool, char*) {
  return kQsaNotImplemented;
}
