#pragma once
// File-system operations on paths: existence, delete, move, empty and
// temporary files, a write test, and saves that never lose the file they
// replace.  System failures follow the last-error rule (QsaLastErrorStatus).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "framework/core/status.h"

bool QsaFileExists(const char* path);  // file or folder
// Clears the read-only attribute, deletes, and tries once more on failure.
QsaStatus QsaDeleteFile(const char* path);
// Moves, replacing the target unless the target is read-only (then the
// system's status of a refused write; the target keeps its mark).  Across
// disks the source is copied whole beside the target first
// (QsaSaveFileWholeAt), so that a copy that fails part-way leaves the
// target as it was and nothing of the copy behind.  A source that cannot
// be deleted after the copy is reported.
QsaStatus QsaMoveFile(const char* from, const char* to);
QsaStatus QsaCreateEmptyFile(const char* path);  // 20204 when it fails
// A new empty file with the prefix "qsa" in the temporary folder; its path
// goes to a buffer of kQsaPathSize bytes.  3005 when that fails.
QsaStatus QsaMakeTempFilePath(char* buffer);
// True when the file can be opened for appending; a file that did not
// exist before is removed again.
bool QsaCanWriteFile(const char* path);
// True for the system's status of a full disk (or of a full quota).
bool QsaIsDiskFullStatus(QsaStatus status);
// 0 when the system takes a path this long (on Windows at most 259
// characters, names of at most 255, counted as the system holds them, in
// UTF-16 units), else the system's status of a path that is too long.
QsaStatus QsaCheckPathLength(const char* path);
// The most bytes a file's name takes on the disks the program meets:
// Windows's own count characters (QsaCheckPathLength), but under Wine the
// files lie on the host's disk, whose names hold this many bytes.
inline constexpr size_t kQsaLongestNameBytes = 255;
// True for the system's status of a path or name that is too long.
bool QsaIsPathTooLongStatus(QsaStatus status);

// Why the file at path cannot be written now, as the system answers an
// attempt to open it for writing (which changes nothing).
enum class QsaWriteRefusal : int32_t {
  kNone,      // it opens for writing, or there is no file
  kReadOnly,  // it carries the read-only mark
  kInUse,     // another program holds it open and lets no one else write it
  kRefused,   // the system allows no change to it, though no program holds it
};
QsaWriteRefusal QsaFindWriteRefusal(const char* path);
// True when the folder of the file at path takes new files but the system
// would not let that file, which opens for writing, be replaced or removed
// (a folder that only grows, as Linux's append-only mark makes it, or whose
// rights let files be made but not deleted), as far as the system tells
// without changing anything; false where there is no file.  Wine tells it
// only by keeping a file it was asked to remove.
bool QsaFolderKeepsFile(const char* path);
// 0 when the system makes a new file at path (which is removed again),
// else its status of the refusal: a file already there, no folder, no
// right to write, a full disk, a name longer than the disk holds (under
// Wine, the host's file system counts a name's UTF-8 bytes); 20223 when
// the folder keeps the new file, which then stays.
QsaStatus QsaTryNewFile(const char* path);

// A path in the folder of path, exactly as long, that no file or folder
// has: the file name with its last characters replaced ("name.ic~").  A new
// file that is to replace path, or the file set aside for it, so fits
// wherever path fits.  Empty when the name is empty or every such name is
// taken.
std::string QsaSideFilePath(const char* path);

// The side file that the last save of path cut off or refused left
// (QsaSaveFileWholeAt): the last of the names saves take first that a file
// has; empty where none is there.
std::string QsaLastSideFilePath(const char* path);

// Saves a whole file so that no failure loses the old one: write makes the
// new file at the path it is given, beside path on the same disk
// (QsaSideFilePath), which replaces path (QsaMoveFile) only when write
// answered 0.  On any failure the new file is removed and path stays as it
// was; the status of the failure is returned.  A folder that keeps its
// files (QsaFolderKeepsFile) fails with 20223 before anything is written,
// or, where the system tells that only by keeping the new file, after: the
// new file then stays.  The side files that earlier
// saves of path left when the program ended in the middle of them go first.  A path that is too long
// fails with the system's status before anything is written, a device's
// name (QsaIsDeviceFileName) with 20209.
QsaStatus QsaSaveFileWholeAt(const char* path, const std::function<QsaStatus(const char* fresh)>& write);
// QsaSaveFileWholeAt through a C file: the new file replaces path only
// when write answered 0 and the file was flushed and closed without error.
QsaStatus QsaSaveFileWhole(const char* path, const std::function<QsaStatus(FILE*)>& write);
// QsaSaveFileWhole of count bytes.
QsaStatus QsaSaveBytesWhole(const char* path, const void* bytes, size_t count);
