/*
 * Splits and builds paths in fixed-size buffers. QsaGetFileName finds where the name starts, and
 * the folder, replacement and extension functions cut or search from that point. Copied, replaced
 * and appended text goes through PutText, which truncates and terminates, so the callers' buffers
 * need the full kQsaPathSize bytes.
 */
#include "framework/platform/paths.h"

#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/platform/text_utils.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies up to the room left in a path buffer, always terminated.
void PutText(char* path, size_t at, const char* text) {
  size_t n = std::strlen(text);
  if (at >= kQsaPathSize - 1) return;
  if (n > kQsaPathSize - 1 - at) n = kQsaPathSize - 1 - at;
  // memmove, since text may lie inside path itself.
  std::memmove(path + at, text, n);
  path[at + n] = '\0';
}

}  // namespace

const char* QsaGetFileName(const char* path) {
  if (const char* back = std::strrchr(path, '\\')) return back + 1;
  if (const char* slash = std::strrchr(path, '/')) return slash + 1;
  return path;
}

char* QsaGetFileName(char* path) {
  return const_cast<char*>(QsaGetFileName(static_cast<const char*>(path)));
}

void QsaCopyFileName(const char* path, char* buffer) {
  buffer[0] = '\0';
  PutText(buffer, 0, QsaGetFileName(path));
}

// For "C:\a\b.tif" and "c.icc" the name starts at 5, so the result is "C:\a\c.icc".
void QsaReplaceFileName(char* path, const char* name) {
  PutText(path, static_cast<size_t>(QsaGetFileName(path) - path), name);
}

QsaStatus QsaAppendPathComponent(char* destination, const char* folder, const char* name) {
  if (!destination || !folder || !name) return kQsaBadArgument;
  // When both are the same buffer the folder is already in place, and clearing it would lose it.
  if (destination != folder) {
    destination[0] = '\0';
    PutText(destination, 0, folder);
  }
  size_t n = std::strlen(destination);
  if (n == 0 || !IsSeparator(destination[n - 1])) PutText(destination, n, QsaGetPathSeparator());
  PutText(destination, std::strlen(destination), name);
  return kQsaOk;
}

char* QsaSetFileExtension(char* path, const char* extension, bool replace) {
  char* dot = std::strrchr(QsaGetFileName(path), '.');
  if (dot) {
    // This comparison is case-sensitive: for ".tif" with replace set, "a.TIF" becomes "a.tif";
    // with it clear, "a.TIF" stays and "a.b" becomes "a.b.tif".
    if (replace && std::strcmp(dot, extension) != 0) {
      PutText(path, static_cast<size_t>(dot - path), extension);
      return path;
    }
    if (!replace && QsaEqualStringsIgnoreCase(dot, extension)) return path;
    if (replace) return path;  // already the same extension
  }
  PutText(path, std::strlen(path), extension);
  return path;
}

QsaStatus QsaGetFolderOfPath(const char* path, char* buffer) {
  if (!path || !buffer) return kQsaBadArgument;
  size_t n = static_cast<size_t>(QsaGetFileName(path) - path);
  // "C:x.tif" has no separator, so n is 0 and the result is "C:".
  if (n == 0 && path[0] && path[1] == ':') n = 2;  // a drive without folder
  if (n > kQsaPathSize - 1) n = kQsaPathSize - 1;
  std::memmove(buffer, path, n);
  buffer[n] = '\0';
  return kQsaOk;
}

QsaStatus QsaGetShownFolderOfPath(const char* path, char* buffer) {
  const QsaStatus status = QsaGetFolderOfPath(path, buffer);
  const size_t length = status == kQsaOk ? std::strlen(buffer) : 0;
  // Cutting the separator of "C:\" would leave "C:", which means the drive's current folder.
  const bool driveRoot = length == 3 && buffer[1] == ':';
  if (length > 1 && !driveRoot && (buffer[length - 1] == '\\' || buffer[length - 1] == '/')) buffer[length - 1] = 0;
  return status;
}

void QsaClearPath(char* buffer) { std::memset(buffer, 0, kQsaPathSize); }

bool QsaIsShortcutFile(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot && QsaEqualStringsIgnoreCase(dot, ".lnk");
}
