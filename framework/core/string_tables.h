#pragma once
// The language string tables: numbered strings in text files under
// "Strings/<language>" in the program folder, with English as fallback.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/status.h"

// Loads the language's tables and, unless it is English and loaded, the
// English ones as fallback; replaces the previous tables.  Always 0.
QsaStatus QsaLoadStrings(const char* language);
// The string's text (valid until the next lookup); "-" when missing, or
// the decimal id while "ShowStringID" is on.  Loads English when no
// tables are loaded.
const char* QsaGetString(int32_t id);
// The string's text, or null when no table has it.
const char* QsaFindString(int32_t id);
// Copies QsaGetString(id), cut to the buffer's size; 20004 when the string
// is missing ("-" was copied).
QsaStatus QsaLoadString(int32_t id, char* buffer, size_t size);
bool QsaIsLanguageLoaded(const char* language);
bool QsaIsAsianLanguageLoaded();

// The names of the entries of the "Strings" folder (the languages), as
// QsaListFolderNames gives them.
QsaStatus QsaListLanguages(char* buffer, size_t size);
// The names of a folder's entries (shortcuts only when they resolve) in
// ascending byte order, as consecutive zero-terminated names ended by an
// empty name.  A name that would leave no room for the ending empty name
// is skipped.  The status of opening the folder (the buffer then holds
// the empty list), else 0.
QsaStatus QsaListFolderNames(const char* folder, char* buffer, size_t size);

// Text replacements applied to every found string, in order: the entries
// (key, value) of the program's "Config" file whose key holds "Replace ";
// each occurrence of the key without its first 8 characters becomes the
// value.  The program sets them once at start.
using QsaStringReplacements = std::vector<std::pair<std::string, std::string>>;
void QsaSetStringReplacements(const QsaStringReplacements& configEntries);

// The text with "%1" ... "%9" replaced by the values in turn (a language
// text is filled in so, never used as a format); a placeholder without a
// value stays as it is.
std::string QsaFillInString(const char* text, const std::vector<std::string>& values);
// The folder of one language's string files: program folder, "Strings",
// the language.
std::string QsaLanguageFolder(const char* language);
