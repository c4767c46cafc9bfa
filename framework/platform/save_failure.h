#pragma once
// What the user is told when a file could not be saved: the file's name
// and folder, why, and what to do; that an earlier file of that name is
// unchanged where one is there.
#include <cstdint>
#include <string>

#include "framework/core/status.h"

enum class QsaSaveFailureCause : int32_t {
  kNoFolder,           // the folder does not exist
  kFileInUse,          // another program holds the file open, letting no one write
  kFolderNotWritable,  // no new file can be made in the folder
  kDiskFull,
  kUnknown,
  kPathTooLong,   // the path is longer than the system takes
  kFileReadOnly,  // the file carries the read-only mark
  kFileRefused,   // the system allows no change to the file, though no program holds it
  kDeviceName,    // the name is one Windows keeps for a device (QsaIsDeviceFileName)
  kNameTooLong,   // the name alone is longer than the system takes, in any folder
  kReservedCharacter,  // the name holds a character no file name may have (a folder's part among them)
  kEndsInDotOrBlank,   // the name ends in a dot or blank, which the system drops
  kFolderKeepsFiles,   // the folder takes new files but lets none be replaced or deleted
};

// Who chose the folder the file was to be saved in: the user, who can
// choose another, or the program (the system's colour folder of an
// install), where the advice is never to choose another folder.
enum class QsaSavePlace : int32_t { kChosen, kFixedFolder };

// Why the save to path failed with the status: a full disk or a path too
// long as the status says it, else from the path, the folder and the file
// as they are now: a folder that takes no new file before the file in it
// (a save makes its new file there).  A path too long is the name's fault alone where no
// folder would make it fit: a name longer than the system takes, or (under
// Wine) one the system refused in a path whose length it takes.  A folder
// that takes new files but lets none be replaced or deleted is told by the
// save's status (20223) or as the system tells it without a new file
// (QsaFolderKeepsFile).  Looking leaves no file behind, but where the
// system tells such a folder only by keeping the file made to try it.
QsaSaveFailureCause QsaFindSaveFailureCause(const char* path, QsaStatus status);
// The cause in words with what to do about it, as one sentence after a
// colon: "the disk is full. Make room ...".
std::string QsaSaveFailureCauseText(const char* path, QsaStatus status, QsaSavePlace place = QsaSavePlace::kChosen);
// The whole text of the box: the file, the cause and what to do, and that
// the earlier file of that name is unchanged when there is one.
std::string QsaSaveFailureText(const char* path, QsaStatus status, QsaSavePlace place = QsaSavePlace::kChosen);
// Why a name typed for a file in a folder the program chose is no plain
// file name (QsaIsPlainFileName): a device's name, a character no file name
// may have, or a dot or blank at its end; kUnknown for a plain name.
QsaSaveFailureCause QsaFindNameRefusalCause(const char* name);
// The whole text of the box for such a name in the folder, as
// QsaSaveFailureText says a save's failure.
std::string QsaNameRefusalText(const char* folder, const char* name);
// QsaSaveFailureText in an error box over owner (null: the owner window).
// Nothing for 0 and 20002 (cancelled); returns the status.
QsaStatus QsaShowSaveFailure(const char* path, QsaStatus status, void* owner,
                             QsaSavePlace place = QsaSavePlace::kChosen);
