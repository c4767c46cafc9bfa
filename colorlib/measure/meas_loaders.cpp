/*
 * Turns a profile, a CXF file or a plain text into a measurement data set. QsaMeasDataLoad finds
 * the kind of the file and passes the path on; the profile and text routes both end in the
 * measurement text reader, one with the body of a copied tag, the other with the whole file. The
 * loaders here clear the caller's pointer before they start, and they free the text buffers
 * themselves once these are parsed.
 */
#include "colorlib/measure/meas_loaders.h"

#include <cstdio>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "framework/core/memory.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/mem_file.h"

QsaStatus QsaMeasDataReadFile(FILE* file, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                              QsaMeasData** out) {
  if (out) *out = nullptr;
  long size = 0;
  char* text = file ? QsaReadWholeFile(file, &size) : nullptr;
  // A null file and a failed read give the same status.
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
  // The file is closed whether or not its text could be read as measurements.
  QsaCloseFile(file);
  return status;
}

namespace {

constexpr uint32_t kTextHeader = 8;  // type signature and reserved word

// The measurement text of a copied 'text' tag (header included), read for
// wanted, in any device space when anySpace.
QsaStatus FromTagText(const char* text, uint32_t length, icColorSpaceSignature wanted, bool readNames,
                      bool allowScrambled, bool anySpace, QsaMeasData** out) {
  // The lengths are unsigned: without this test a tag of 5 bytes would give 5 - 8, a size of over
  // four billion.
  if (length < kTextHeader) return kQsaUnreadableText;
  const char* body = text + kTextHeader;
  const size_t size = length - kTextHeader;
  return anySpace ? QsaMeasDataFromTextAnySpace(body, size, wanted, readNames, allowScrambled, out)
                  : QsaMeasDataFromText(body, size, wanted, readNames, allowScrambled, out);
}

}  // namespace

QsaStatus QsaMeasDataFromProfileTag(QsaProfileRec* profile, uint32_t signature, QsaMeasData** out) {
  if (out) *out = nullptr;
  char* text = nullptr;
  uint32_t length = 0;
  QsaStatus status = QsaICCCopyTextTag(signature, &text, profile, &length);
  if (status != kQsaOk) return status;
  // Reads with no wanted space, without names and without allowing scrambled data.
  status = FromTagText(text, length, 0, false, false, false, out);
  QsaFreeMemory(text);
  return status;
}

QsaStatus QsaMeasDataLoadFromProfile(const char* path, icColorSpaceSignature wanted, bool readNames,
                                     bool allowScrambled, QsaMeasData** out) {
  if (out) *out = nullptr;
  if (!path || !out) return kQsaBadArgument;
  QsaProfileLocation location = {};
  std::snprintf(location.path, sizeof(location.path), "%s", path);
  QsaProfileRec* profile = nullptr;
  QsaStatus status = QsaICCOpenProfile(&profile, &location);
  if (status != kQsaOk) return status;
  char* text = nullptr;
  uint32_t length = 0;
  status = QsaICCCopyTextTag(QsaFourCC("targ"), &text, profile, &length);
  // 'CIED' is tried only when 'targ' cannot be copied. A 'targ' that is copied but does not parse
  // leads straight to 'DevD' below.
  if (status != kQsaOk) status = QsaICCCopyTextTag(QsaFourCC("CIED"), &text, profile, &length);
  if (status == kQsaOk) status = FromTagText(text, length, wanted, readNames, allowScrambled, false, out);
  QsaFreeMemory(text);
  // Cleared so that the second free below cannot release the same buffer again if the 'DevD' copy
  // fails without setting text.
  text = nullptr;
  if (status != kQsaOk) {
    // From here the status is that of the 'DevD' attempt; the earlier failure is forgotten.
    status = QsaICCCopyTextTag(QsaFourCC("DevD"), &text, profile, &length);
    if (status == kQsaOk) status = FromTagText(text, length, wanted, readNames, allowScrambled, true, out);
    QsaFreeMemory(text);
  }
  QsaICCFreeProfile(profile);
  return status;
}

QsaStatus QsaMeasDataLoad(const char* path, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                          QsaMeasData** out) {
  if (out) *out = nullptr;
  // Reset so that a fault left by an earlier load is not taken for one of this file.
  QsaMeasLastTextFault() = QsaMeasTextFault();
  QsaFileKind kind = 0;
  QsaStatus status = QsaDetectFileKind(path, &kind);
  // An empty file is read as text, which says that it is empty.
  if (status == kQsaShortRead) return QsaMeasDataLoadText(path, wanted, readNames, allowScrambled, out);
  if (status != kQsaOk) return status;
  // Kinds other than profile and CXF fall through to the text reader, which decides whether it can
  // use them.
  if (kind == kQsaKindProfile) return QsaMeasDataLoadFromProfile(path, wanted, readNames, allowScrambled, out);
  if (kind == kQsaKindCxf) return QsaMeasDataImportCXF(path, wanted, out);
  return QsaMeasDataLoadText(path, wanted, readNames, allowScrambled, out);
}
