#include "framework/platform/save_failure.h"

#include <cstring>

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/text_utils.h"

namespace {

using Cause = QsaSaveFailureCause;

enum : int32_t {
  kTextNotSaved = 95010,
  kTextNoFolder = 95011,
  kTextFileInUse = 95012,
  kTextFolderNotWritable = 95013,
  kTextDiskFull = 95014,
  kTextNotWritten = 95015,
  kTextEarlierFileKept = 95016,
  kTextPathTooLong = 93500,
  kTextFileReadOnly = 93501,
  kTextFileRefused = 93502,
  kTextFixedFolderMissing = 93503,
  kTextFixedFolderNotWritable = 93504,
  kTextFixedDiskFull = 93505,
  kTextFixedNotWritten = 93506,
  kTextFixedPathTooLong = 93507,
  kTextDeviceName = 93510,
  kTextNameTooLong = 93511,
  kTextFolderKeepsFiles = 93512,
  kTextFixedFolderKeepsFiles = 93513,
  kTextSideFileKept = 93514,
  kTextReservedCharacter = 93520,
  kTextEndsInDotOrBlank = 93521,
};

std::string Folder(const char* path) {
  char folder[kQsaPathSize] = {};
  QsaGetShownFolderOfPath(path, folder);
  return folder;
}

Cause CauseOfRefusal(QsaWriteRefusal refusal) {
  switch (refusal) {
    case QsaWriteRefusal::kReadOnly: return Cause::kFileReadOnly;
    case QsaWriteRefusal::kInUse: return Cause::kFileInUse;
    case QsaWriteRefusal::kRefused: return Cause::kFileRefused;
    default: return Cause::kUnknown;
  }
}

// The text of the cause; where the program chose the folder, none that
// advises choosing another one.
int32_t CauseTextId(Cause cause, QsaSavePlace place) {
  const bool fixed = place == QsaSavePlace::kFixedFolder;
  switch (cause) {
    case Cause::kNoFolder: return fixed ? kTextFixedFolderMissing : kTextNoFolder;
    case Cause::kFileInUse: return kTextFileInUse;
    case Cause::kFolderNotWritable: return fixed ? kTextFixedFolderNotWritable : kTextFolderNotWritable;
    case Cause::kDiskFull: return fixed ? kTextFixedDiskFull : kTextDiskFull;
    case Cause::kPathTooLong: return fixed ? kTextFixedPathTooLong : kTextPathTooLong;
    case Cause::kFolderKeepsFiles: return fixed ? kTextFixedFolderKeepsFiles : kTextFolderKeepsFiles;
    case Cause::kFileReadOnly: return kTextFileReadOnly;
    case Cause::kFileRefused: return kTextFileRefused;
    case Cause::kDeviceName: return kTextDeviceName;
    case Cause::kNameTooLong: return kTextNameTooLong;
    case Cause::kReservedCharacter: return kTextReservedCharacter;
    case Cause::kEndsInDotOrBlank: return kTextEndsInDotOrBlank;
    default: return fixed ? kTextFixedNotWritten : kTextNotWritten;
  }
}

// A path the system refused as too long: the name's fault alone where the
// name alone is longer than the system takes, or where the path's length
// is one the system takes and the name has more bytes than the host's disk
// holds; else the name's with its folder's.
Cause TooLong(const char* path) {
  const char* name = QsaGetFileName(path);
  const bool alone = QsaCheckPathLength(name) != kQsaOk ||
                     (QsaCheckPathLength(path) == kQsaOk && std::strlen(name) > kQsaLongestNameBytes);
  return alone ? Cause::kNameTooLong : Cause::kPathTooLong;
}

}  // namespace

QsaSaveFailureCause QsaFindSaveFailureCause(const char* path, QsaStatus status) {
  if (QsaIsDiskFullStatus(status) || status == kQsaShortWrite) return Cause::kDiskFull;
  if (!path || !*path) return Cause::kUnknown;
  if (QsaIsDeviceFileName(QsaGetFileName(path))) return Cause::kDeviceName;
  if (QsaIsPathTooLongStatus(status) || QsaCheckPathLength(path) != kQsaOk) return TooLong(path);
  char folder[kQsaPathSize] = {};
  QsaGetFolderOfPath(path, folder);
  if (*folder && !QsaFileExists(folder)) return Cause::kNoFolder;
  if (status == kQsaReplaceRefused || QsaFolderKeepsFile(path)) return Cause::kFolderKeepsFiles;
  // A save makes its new file beside path, which then replaces the file
  // there: a folder that takes no new file refuses the save whatever the
  // file (a read-only disk refuses the file as well), and would refuse any
  // other name.  A name beside path that no file has, as long as path's,
  // tries whether the folder takes a new file of that name, and why not.
  const std::string probe = QsaSideFilePath(path);
  const QsaStatus made = probe.empty() ? QsaStatus(kQsaOk) : QsaTryNewFile(probe.c_str());
  if (QsaIsPathTooLongStatus(made)) return TooLong(path);
  if (QsaIsDiskFullStatus(made)) return Cause::kDiskFull;
  if (made == kQsaReplaceRefused) return Cause::kFolderKeepsFiles;
  if (made != kQsaOk) return Cause::kFolderNotWritable;
  return CauseOfRefusal(QsaFindWriteRefusal(path));
}

std::string QsaSaveFailureCauseText(const char* path, QsaStatus status, QsaSavePlace place) {
  return QsaGetString(CauseTextId(QsaFindSaveFailureCause(path, status), place));
}

std::string QsaSaveFailureText(const char* path, QsaStatus status, QsaSavePlace place) {
  const char* file = path ? path : "";
  const Cause cause = QsaFindSaveFailureCause(file, status);
  std::string text = QsaFillInString(QsaGetString(kTextNotSaved),
                                     {QsaGetFileName(file), Folder(file), QsaGetString(CauseTextId(cause, place))});
  // Such a folder keeps the new file of a save it refused after the writing.
  const std::string side = cause == Cause::kFolderKeepsFiles ? QsaLastSideFilePath(file) : std::string();
  if (!side.empty()) text += " " + QsaFillInString(QsaGetString(kTextSideFileKept), {QsaGetFileName(side.c_str())});
  // A device's name is there in every folder as the device, no file.
  if (QsaFileExists(file) && !QsaIsDeviceFileName(QsaGetFileName(file)))
    text += std::string(" ") + QsaGetString(kTextEarlierFileKept);
  return text;
}

QsaSaveFailureCause QsaFindNameRefusalCause(const char* name) {
  if (!name) return Cause::kUnknown;
  if (QsaIsDeviceFileName(name)) return Cause::kDeviceName;
  for (const char* p = name; *p; ++p)
    if (QsaIsReservedFileNameChar(static_cast<unsigned char>(*p))) return Cause::kReservedCharacter;
  const size_t length = std::strlen(name);
  if (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) return Cause::kEndsInDotOrBlank;
  return Cause::kUnknown;
}

std::string QsaNameRefusalText(const char* folder, const char* name) {
  std::string inFolder = folder ? folder : "";  // a path in the folder: the folder and a separator
  if (inFolder.empty() || (inFolder.back() != '\\' && inFolder.back() != '/')) inFolder += '\\';
  const std::string cause = QsaGetString(CauseTextId(QsaFindNameRefusalCause(name), QsaSavePlace::kChosen));
  return QsaFillInString(QsaGetString(kTextNotSaved), {name ? name : "", Folder(inFolder.c_str()), cause});
}

QsaStatus QsaShowSaveFailure(const char* path, QsaStatus status, void* owner, QsaSavePlace place) {
  if (status == kQsaOk || status == kQsaCancelled) return status;
  QsaMessageBox(QsaSaveFailureText(path, status, place).c_str(), kQsaBoxError, nullptr, owner, 0);
  return status;
}
