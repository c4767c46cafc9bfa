#pragma once
// What the user is told when a file could not be saved: the file's name
// and folder, why, and what to do; that an earlier file of that name is
// unchanged where one is there.
#include <cstdint>
#include <string>

#include "framework/core/status.h"

enum class QsaSaveFailureCause : int32_t {
  kNoFolder,           // the folder does not exist
  kFileInUse,          // the file is there and cannot be opened for writing
  kFolderNotWritable,  // no new file can be made in the folder
  kDiskFull,
  kUnknown,
};

// Why the save to path failed with the status: a full disk as the status
// says it, else from the folder and the file as they are now.
QsaSaveFailureCause QsaFindSaveFailureCause(const char* path, QsaStatus status);
// The cause in words with what to do about it, as one sentence after a
// colon: "the disk is full. Make room ...".
std::string QsaSaveFailureCauseText(const char* path, QsaStatus status);
// The whole text of the box: the file, the cause and what to do, and that
// the earlier file of that name is unchanged when there is one.
std::string QsaSaveFailureText(const char* path, QsaStatus status);
// QsaSaveFailureText in an error box over owner (null: the owner window).
// Nothing for 0 and 20002 (cancelled); returns the status.
QsaStatus QsaShowSaveFailure(const char* path, QsaStatus status, void* owner);
