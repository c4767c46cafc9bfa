/*
 * Finds a file's kind from its first bytes and its extension, and maps kinds to extensions and
 * back through one table. QsaDetectFileKind reads the probe, has KindOfBytes judge it, and falls
 * back to QsaFileKindFromExtension when that finds nothing. Both lookups take the first matching
 * row, so moving a row can change their results.
 */
#include "framework/platform/file_kinds.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/platform/c_files.h"
#include "framework/platform/paths.h"
#include "framework/platform/text_utils.h"

namespace {

struct FileTypeRow {
  QsaFileKind kind;
  const char* extension;
};

// The file-type table in its fixed order; several kinds share extensions
// and the first row of a kind names its extension.
constexpr FileTypeRow kFileTypes[] = {
    {0, "tif"},  {2, "jpg"},  {3, "pct"},  {4, "icm"},  {4, "icc"},  {5, "txt"},  {8, "phc"},
    {9, "ast"},  {10, "ams"}, {11, "crd"}, {13, "aco"}, {14, "hvt"}, {14, "hvt"}, {19, "8ba"},
    {15, "png"}, {16, "tga"}, {2, "jpg"},  {12, "sct"}, {17, "gif"}, {20, "pdf"}, {20, "pdf"},
    {1, "ps"},   {24, "eps"}, {24, "eps"}, {7, ""},     {7, ""},     {5, "txt"},  {5, "txt"},
    {5, "txt"},  {27, "txt"}, {21, "ai"},  {21, "ai"},  {21, "ai"},  {26, "ai"},  {22, "acf"},
    {23, "acf"}, {5, "txt"},  {28, "icm"}, {25, "exe"}, {29, "wvr"}, {18, "bmp"}, {30, "csv"},
    {31, "dmq"}, {32, "cxf"}, {2, "jpeg"}, {0, "tiff"}, {5, "text"}, {35, "xml"}, {36, "txt"},
};

constexpr size_t kProbeSize = 256;

// The lower-case text after the last '.' of the file name; false when the
// name has no '.'.
bool ExtensionOf(const char* path, std::string* extension) {
  const char* dot = std::strrchr(QsaGetFileName(path), '.');
  if (!dot) return false;
  *extension = dot + 1;
  for (char& c : *extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return true;
}

bool StartsWith(const uint8_t* bytes, size_t n, const char* prefix, size_t length) {
  return n >= length && std::memcmp(bytes, prefix, length) == 0;
}

// Position of the first occurrence of needle in the bytes, or n.
size_t FindBytes(const uint8_t* bytes, size_t n, const char* needle) {
  const size_t length = std::strlen(needle);
  const auto* end = bytes + n;
  const auto* at = std::search(bytes, end, needle, needle + length);
  return static_cast<size_t>(at - bytes);
}

// The order of the tests decides: TIFF marks beat every extension, while an extension of eps, ps,
// prn or pdf can settle the kind before the later marks are looked at. Bytes from n on are
// unfilled and must not be read.
QsaFileKind KindOfBytes(const uint8_t* b, size_t n, const std::string& extension) {
  if (StartsWith(b, n, "II*\0", 4) || StartsWith(b, n, "MM\0*", 4)) return kQsaKindTiff;

  if (extension == "eps") return kQsaKindEps;
  if (extension != "ps") {
    if (StartsWith(b, n, "\xC5\xD0\xD3\xC6", 4)) return kQsaKindEps;
    size_t lineEnd = 0;
    while (lineEnd < n && b[lineEnd] != '\r' && b[lineEnd] != '\n') ++lineEnd;
    // Both marks must stand in the first line: "%!PS-Adobe-3.0 EPSF-3.0" gives EPS, while without
    // EPSF the "%!" test below gives PostScript.
    if (FindBytes(b, lineEnd, "%!PS-Adobe") < lineEnd && FindBytes(b, lineEnd, "EPSF") < lineEnd)
      return kQsaKindEps;
  }

  if (extension == "ps" || extension == "prn" || StartsWith(b, n, "%!", 2)) return kQsaKindPostScript;
  if (extension == "pdf" || StartsWith(b, n, "%PDF", 4)) return kQsaKindPdf;
  if (n >= 4 && StartsWith(b, n, "\xFF\xD8\xFF", 3)) return kQsaKindJpeg;
  // PICT files begin with a 512-byte header, usually zeros, so the 256-byte probe can show nothing
  // else.
  if (std::all_of(b, b + n, [](uint8_t x) { return x == 0; })) return kQsaKindPict;
  if (n >= 40 && std::memcmp(b + 36, "acsp", 4) == 0) return kQsaKindProfile;
  if (n >= 82 && b[80] == 'C' && b[81] == 'T') return kQsaKindScitexCT;
  if (StartsWith(b, n, "\x89PNG", 4)) return kQsaKindPng;
  if (n >= 10 && (StartsWith(b, n, "BM", 2) || StartsWith(b, n, "MB", 2)) && b[6] == 0 && b[7] == 0 &&
      b[8] == 0 && b[9] == 0)
    return kQsaKindBmp;
  if (n >= 6 && StartsWith(b, n, "GIF", 3)) return kQsaKindGif;
  const size_t xml = FindBytes(b, n, "xml");
  // Must come before the plain XML test, which would otherwise claim these files too.
  if (xml < n && FindBytes(b, n, "CXF") < n && FindBytes(b, n, "CXF") > xml) return kQsaKindCxf;
  if (FindBytes(b, n, "<?xml") < n) return kQsaKindXml;
  return kQsaKindNone;
}

}  // namespace

QsaStatus QsaFindFileKind(QsaFileKind kind, const char** extension) {
  for (const FileTypeRow& row : kFileTypes) {
    if (row.kind == kind) {
      // Points at a literal of the table, so the caller must not free it; an unknown kind leaves
      // *extension unchanged.
      if (extension) *extension = row.extension;
      return kQsaOk;
    }
  }
  return kQsaNoFilterForKind;
}

QsaFileKind QsaFileKindFromExtension(const char* path) {
  std::string extension;
  if (!path || !ExtensionOf(path, &extension)) return kQsaKindNone;
  // "txt" gives kind 5 although 27 and 36 list it too, and a name ending in '.' matches the empty
  // extension of kind 7.
  for (const FileTypeRow& row : kFileTypes)
    if (extension == row.extension) return row.kind;
  return kQsaKindNone;
}

QsaStatus QsaDetectFileKind(const char* path, QsaFileKind* kind) {
  uint8_t bytes[kProbeSize];
  long n = 0;
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileRead, &file);
  if (status == kQsaOk) {
    QsaReadFile(file, sizeof bytes, &n, bytes);
    QsaCloseFile(file);
    if (n == 0) status = kQsaShortRead;
  }
  QsaFileKind found = kQsaKindNone;
  if (status == kQsaOk) {
    std::string extension;
    ExtensionOf(path, &extension);
    found = KindOfBytes(bytes, static_cast<size_t>(n), extension);
  }
  // Runs after a failed opening as well: an unreadable "a.png" still gives kind 15, together with
  // the error status.
  if (found == kQsaKindNone) found = path ? QsaFileKindFromExtension(path) : kQsaKindNone;
  if (kind) *kind = found;
  return status;
}
