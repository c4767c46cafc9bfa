#include "framework/platform/save_failure.h"

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

namespace {

enum : int32_t {
  kTextNotSaved = 95010,
  kTextNoFolder = 95011,
  kTextFileInUse = 95012,
  kTextFolderNotWritable = 95013,
  kTextDiskFull = 95014,
  kTextNotWritten = 95015,
  kTextEarlierFileKept = 95016,
};

std::string Folder(const char* path) {
  char folder[kQsaPathSize] = {};
  QsaGetShownFolderOfPath(path, folder);
  return folder;
}

// A name beside path that no file has, to try whether the folder takes a
// new file.
std::string ProbeName(const char* path) {
  std::string probe = std::string(path) + ".probe";
  while (QsaFileExists(probe.c_str())) probe += "_";
  return probe;
}

}  // namespace

QsaSaveFailureCause QsaFindSaveFailureCause(const char* path, QsaStatus status) {
  if (QsaIsDiskFullStatus(status) || status == kQsaShortWrite) return QsaSaveFailureCause::kDiskFull;
  if (!path || !*path) return QsaSaveFailureCause::kUnknown;
  char folder[kQsaPathSize] = {};
  QsaGetFolderOfPath(path, folder);
  if (*folder && !QsaFileExists(folder)) return QsaSaveFailureCause::kNoFolder;
  if (QsaFileExists(path) && !QsaCanWriteFile(path)) return QsaSaveFailureCause::kFileInUse;
  if (!QsaCanWriteFile(ProbeName(path).c_str())) return QsaSaveFailureCause::kFolderNotWritable;
  return QsaSaveFailureCause::kUnknown;
}

std::string QsaSaveFailureCauseText(const char* path, QsaStatus status) {
  switch (QsaFindSaveFailureCause(path, status)) {
    case QsaSaveFailureCause::kNoFolder: return QsaGetString(kTextNoFolder);
    case QsaSaveFailureCause::kFileInUse: return QsaGetString(kTextFileInUse);
    case QsaSaveFailureCause::kFolderNotWritable: return QsaGetString(kTextFolderNotWritable);
    case QsaSaveFailureCause::kDiskFull: return QsaGetString(kTextDiskFull);
    default: return QsaGetString(kTextNotWritten);
  }
}

std::string QsaSaveFailureText(const char* path, QsaStatus status) {
  const char* file = path ? path : "";
  std::string text = QsaFillInString(QsaGetString(kTextNotSaved),
                                     {QsaGetFileName(file), Folder(file), QsaSaveFailureCauseText(file, status)});
  if (QsaFileExists(file)) text += std::string(" ") + QsaGetString(kTextEarlierFileKept);
  return text;
}

QsaStatus QsaShowSaveFailure(const char* path, QsaStatus status, void* owner) {
  if (status == kQsaOk || status == kQsaCancelled) return status;
  QsaMessageBox(QsaSaveFailureText(path, status).c_str(), kQsaBoxError, nullptr, owner, 0);
  return status;
}
