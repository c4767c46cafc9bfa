#pragma once
// The messages that refuse a file by its name: a text of the string
// tables with "%1" the file's name, and the sentences that say why a
// profile file does not read as a profile.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/status.h"

// What is wrong with a profile file ("%1" its name).
enum : int32_t {
  kVxTextProfileCutOff = 95220,    // it ends before the size its header gives
  kVxTextProfileTooShort = 95221,  // it ends inside the header
  kVxTextNotAProfile = 95222,      // no profile's mark in the header
  kVxTextProfileDamaged = 95223,   // its tag table points outside the file, or holds too many tags
  kVxTextFileNotOpened = 95224,
};

// The string's text with "%1" replaced by the path's file name, then "%2",
// "%3" ... by the values in turn.
std::string VxFileMessage(int32_t text, const char* path, const std::vector<std::string>& values = {});
// The text of a status of reading a profile file (QsaICCOpenProfile,
// QsaICCReadHeaderFromFile); 0 for a status that says nothing of the file
// (such as too little memory).
int32_t VxProfileFaultText(QsaStatus status);
// The status says the profile file is there but does not read as a
// profile (cut off, too short, of another kind or damaged); a file that
// cannot be opened is not counted.
bool VxProfileFileDamaged(QsaStatus status);
// A profile's class as a message names it, with its article ("a display
// profile", "an input profile", "a device link", ...; an unknown class by
// its four characters).
std::string VxProfileClassName(uint32_t deviceClass);
// The profile refused: what is wrong with the file, by its name, followed
// by the text of the string then (what to do).  A status that says nothing
// of the file is shown with its own text.
std::string VxProfileRefusal(QsaStatus status, const char* path, int32_t then);
