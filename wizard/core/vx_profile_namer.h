#pragma once
// Proposed names of new profiles: a base, today's date and the number of
// the day's profile of that base, joined by "_", with an extension.  The
// day's counter lives in the user preferences and is stored only when a
// profile of the proposed name was saved, so an abandoned proposal keeps
// its number.
#include <cstddef>
#include <cstdint>
#include <string>

// Where the first character that no file name may hold stands in a typed
// profile name (QsaIsReservedFileNameChar); npos when none is there.
size_t VxForbiddenNameCharacterAt(const std::string& text);
// Removes that character; the caret moves back when it stood after it.
// False when none is there.
bool VxRemoveForbiddenNameCharacter(std::string* text, size_t* caret);

struct TVxProfileNamer {
  char name[256];
  char preferenceKey[100];
  char preferenceValue[100];  // "<date>_<number>"

  void Clear();
  // Today in the user's short date format, every character that a file
  // name cannot hold (" * / : < > ? \ |) replaced by "-".
  static void TodayText(char* buffer, size_t size);
  // 1, or the number stored under base(.extension) for that date plus 1;
  // sets the key and value that Commit stores.
  int32_t NextNumber(const char* base, const char* extension, const char* date);
  // base_date_number(.extension) for today.
  const char* MakeName(const char* base, const char* extension);
  // Stores the day's counter of the last proposal.
  void Commit() const;
};
