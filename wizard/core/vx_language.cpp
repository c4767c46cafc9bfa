/*
 * Reads the preferred interface language and checks it against the installed ones, falling back to
 * English.
 */
#include "wizard/core/vx_language.h"

#include <cstring>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"

bool VxIsInstalledLanguage(const char* name) {
  if (!name || !*name || std::strlen(name) >= kVxLanguageSize) return false;
  std::vector<char> names(16384);
  if (QsaListLanguages(names.data(), names.size()) != kQsaOk) return false;
  // The names follow one another, each with its terminator, and an empty name ends the list.
  for (const char* entry = names.data(); *entry; entry += std::strlen(entry) + 1)
    if (std::strcmp(entry, name) == 0) return true;
  return false;
}

void VxGetInstalledLanguage(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  TMainObj* main = TMainObj::GetMainObject();
  const char* wanted = main ? QsaGetStringProperty(main->GetPreferences(), "Language", "English") : "English";
  const char* language = VxIsInstalledLanguage(wanted) ? wanted : "English";
  std::strncpy(buffer, language, size - 1);
  // strncpy writes no terminator when the name fills the space, so it is set here.
  buffer[size - 1] = '\0';
}
