#pragma once
// The framework's file kinds: the file-type table with every kind's
// extension, and detection of a file's kind from its first bytes and name.
#include <cstdint>

#include "framework/core/status.h"

using QsaFileKind = int32_t;

enum : QsaFileKind {
  kQsaKindNone = -1,
  kQsaKindTiff = 0,
  kQsaKindPostScript = 1,
  kQsaKindJpeg = 2,
  kQsaKindPict = 3,
  kQsaKindProfile = 4,
  kQsaKindText = 5,
  kQsaKindNoExtension = 7,
  kQsaKindScitexCT = 12,
  kQsaKindPng = 15,
  kQsaKindGif = 17,
  kQsaKindBmp = 18,
  kQsaKindPdf = 20,
  kQsaKindEps = 24,
  kQsaKindProgram = 25,
  kQsaKindCxf = 32,
  kQsaKindXml = 35,
};

// The extension (lower case, without the dot) of the table's first row of
// that kind; 21506 when no row has it.
QsaStatus QsaFindFileKind(QsaFileKind kind, const char** extension);
// The kind of the file name's extension in table order; -1 when the name
// has no '.' or no row matches.  A name ending in '.' gives kind 7.
QsaFileKind QsaFileKindFromExtension(const char* path);
// Decides the kind from up to 256 first bytes, then from the name.  When
// the file cannot be opened (20204) or is empty (3003) the kind comes from
// the extension and that status is answered.  kind may be null.
QsaStatus QsaDetectFileKind(const char* path, QsaFileKind* kind);
