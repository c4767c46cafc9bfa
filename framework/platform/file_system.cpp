#include "framework/platform/file_system.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/platform/c_files.h"
#include "framework/platform/paths.h"
#include "framework/platform/text_utils.h"

namespace {

// The characters a side file's name ends in: none is a letter, a dot or a
// blank (the system drops those at a name's end).
constexpr char kSideMarks[] = "~#$_-=+!0123456789";
constexpr size_t kSideMarkCount = sizeof kSideMarks - 1;
// The marks no name of the user's ends in (a digit may: "scan2").
constexpr size_t kSymbolMarkCount = 8;
constexpr size_t kSideNamesTried = 4096;

// The name at path with the counter's marks over its last characters
// (one mark for the first kSideMarkCount, then two, ...), each over a whole
// character, never part of one's UTF-8 bytes (which would make a name the
// system holds longer); empty when the name is shorter than the marks.
std::string Marked(const std::string& path, size_t nameStart, size_t counter) {
  std::string marked = path;
  size_t at = marked.size();
  for (size_t rest = counter;; rest = rest / kSideMarkCount - 1) {
    if (at == nameStart) return {};
    size_t start = at - 1;
    while (start > nameStart && (static_cast<unsigned char>(marked[start]) & 0xC0) == 0x80) --start;
    marked.replace(start, at - start, 1, kSideMarks[rest % kSideMarkCount]);
    at = start;
    if (rest < kSideMarkCount) return marked;
  }
}

// The side files that saves of path cut off by the program's end or
// refused by the folder left (each save takes the first free name): the
// names of one symbol mark, from the first on as long as files have them.
std::vector<std::string> LeftSideFiles(const char* path) {
  const std::string whole = path;
  const size_t nameStart = size_t(QsaGetFileName(path) - path);
  std::vector<std::string> left;
  for (size_t counter = 0; counter < kSymbolMarkCount; ++counter) {
    const std::string side = Marked(whole, nameStart, counter);
    if (side.empty()) break;
    if (QsaEqualStringsIgnoreCase(side.c_str(), path)) continue;
    if (!QsaFileExists(side.c_str())) break;
    left.push_back(side);
  }
  return left;
}

// Each left side file is removed unless it does not open for writing
// (another save holds it, or the user marked it).
void RemoveStaleSideFiles(const char* path) {
  for (const std::string& side : LeftSideFiles(path))
    if (QsaFindWriteRefusal(side.c_str()) == QsaWriteRefusal::kNone) std::remove(side.c_str());
}

}  // namespace

QsaStatus QsaCreateEmptyFile(const char* path) {
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileWrite, &file);
  if (status != kQsaOk) return status;
  QsaCloseFile(file);
  return kQsaOk;
}

bool QsaCanWriteFile(const char* path) {
  if (!path) return false;
  const bool existed = QsaFileExists(path);
  FILE* file = nullptr;
  if (QsaOpenFile(path, kQsaFileAppendRead, &file) != kQsaOk) return false;
  QsaCloseFile(file);
  if (!existed) QsaDeleteFile(path);
  return true;
}

std::string QsaSideFilePath(const char* path) {
  const std::string whole = path ? path : "";
  const size_t nameStart = size_t(QsaGetFileName(whole.c_str()) - whole.c_str());
  for (size_t counter = 0; counter < kSideNamesTried; ++counter) {
    const std::string side = Marked(whole, nameStart, counter);
    if (side.empty()) return side;
    if (!QsaEqualStringsIgnoreCase(side.c_str(), whole.c_str()) && !QsaFileExists(side.c_str())) return side;
  }
  return {};
}

std::string QsaLastSideFilePath(const char* path) {
  const std::vector<std::string> left = path && *path ? LeftSideFiles(path) : std::vector<std::string>{};
  return left.empty() ? std::string() : left.back();
}

QsaStatus QsaSaveFileWholeAt(const char* path, const std::function<QsaStatus(const char* fresh)>& write) {
  if (!path || !*path) return kQsaBadArgument;
  // A device's name writes to the device, the side file's as well.
  if (QsaIsDeviceFileName(QsaGetFileName(path))) return kQsaWriteFailed;
  QsaStatus status = QsaCheckPathLength(path);
  if (status != kQsaOk) return status;
  RemoveStaleSideFiles(path);
  // Such a folder would refuse the replacing and keep the new file as well.
  if (QsaFolderKeepsFile(path)) return kQsaReplaceRefused;
  const std::string fresh = QsaSideFilePath(path);
  if (fresh.empty()) return kQsaOpenFailed;
  status = write(fresh.c_str());
  const bool written = status == kQsaOk;
  if (written) status = QsaMoveFile(fresh.c_str(), path);
  if (status == kQsaOk || !QsaFileExists(fresh.c_str())) return status;
  QsaDeleteFile(fresh.c_str());
  // A whole new file that the folder let be made but neither moved nor
  // removed: the system's status of the refused move does not say why.
  return written && QsaFileExists(fresh.c_str()) ? QsaStatus(kQsaReplaceRefused) : status;
}

QsaStatus QsaSaveFileWhole(const char* path, const std::function<QsaStatus(FILE*)>& write) {
  return QsaSaveFileWholeAt(path, [&write](const char* fresh) {
    FILE* file = nullptr;
    QsaStatus status = QsaOpenFile(fresh, kQsaFileWrite, &file);
    if (status != kQsaOk) return status;
    status = write(file);
    if (status == kQsaOk && std::fflush(file) != 0) status = kQsaShortWrite;
    const QsaStatus closed = QsaCloseFile(file);
    return status == kQsaOk ? closed : status;
  });
}

QsaStatus QsaSaveBytesWhole(const char* path, const void* bytes, size_t count) {
  return QsaSaveFileWhole(path, [&](FILE* file) { return QsaWriteFile(file, long(count), nullptr, bytes); });
}
