#include "colorlib/measure/meas_loaders.h"

#include "framework/core/memory.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"

QsaStatus QsaMeasDataReadFile(FILE* file, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                              QsaMeasData** out) {
  if (out) *out = nullptr;
  long size = 0;
  char* text = file ? QsaReadWholeFile(file, &size) : nullptr;
  if (!text) return kQsaOutOfMemory;
  QsaStatus status = QsaMeasDataFromText(text, static_cast<size_t>(size), wanted, readNames, allowScrambled, out);
  QsaFreeMemory(text);
  return status;
}

QsaStatus QsaMeasDataLoadText(const char* path, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                              QsaMeasData** out) {
  if (out) *out = nullptr;
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileRead, &file);
  if (status != kQsaOk) return status;
  status = QsaMeasDataReadFile(file, wanted, readNames, allowScrambled, out);
  QsaCloseFile(file);
  return status;
}
