/*
 * Derives the program's caption from its path, and reads or writes whole files of text on top of
 * the platform file calls. The caption may point into a static buffer that the next caption call
 * rewrites.
 */
#include "framework/core/system_services.h"

#include <cstring>
#include <strings.h>

#include "framework/core/memory.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_system.h"

namespace {

// The suite's programs and libraries, spelt as their captions show them.
const char* const kProgramNames[] = {"Vxpilot", "Vxnudge", "Vxapply", "Vxcheck",
                                     "Tsmcore", "Vxtune",  "Vxsense", "Vxsweep"};

char gCaption[1024];

}  // namespace

const char* QsaCaptionOfModulePath(char* path) {
  char* name = path;
  for (char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  size_t n = std::strlen(name);
  // Cuts the caller's path in place: "VXTUNE.EXE" becomes "VXTUNE", which the list then spells
  // "Vxtune".
  if (n >= 4 && strcasecmp(name + n - 4, ".exe") == 0) name[n - 4] = '\0';
  for (const char* known : kProgramNames)
    if (strcasecmp(name, known) == 0) return known;
  return name;
}

const char* QsaGetApplicationCaption() {
  // Emptied first, so a failed path query that writes nothing gives an empty caption instead of
  // the previous one.
  gCaption[0] = '\0';
  QsaGetProgramPath(gCaption);
  gCaption[sizeof gCaption - 1] = '\0';
  return QsaCaptionOfModulePath(gCaption);
}

char* QsaReadWholeFile(FILE* file, long* outSize) {
  long size = 0;
  if (QsaGetFileSize(file, &size) != kQsaOk) return nullptr;
  // The extra byte holds the ending zero. The caller owns the returned block.
  auto* block = static_cast<char*>(QsaAllocMemory(static_cast<size_t>(size) + 1));
  if (!block) return nullptr;
  if (QsaSeekFile(file, 0, true) != kQsaOk || QsaReadFile(file, size, nullptr, block) != kQsaOk) {
    QsaFreeMemory(block);
    return nullptr;
  }
  block[size] = '\0';
  if (outSize) *outSize = size;
  return block;
}

QsaStatus QsaWriteString(FILE* file, const char* text) {
  if (!text) return kQsaBadArgument;
  return QsaWriteFile(file, static_cast<long>(std::strlen(text)), nullptr, text);
}

QsaStatus QsaWriteTextFile(const char* path, const char* text) {
  if (!path) return kQsaBadArgument;
  // A null text gives an empty file here, whereas QsaWriteString refuses null.
  return QsaSaveFileWhole(path, [text](FILE* file) { return QsaWriteString(file, text ? text : ""); });
}
