/*
 * Looks up numbered texts in per-language property trees and lists the language folders.
 * QsaLoadStrings builds one tree per language under a shared root, and a lookup loads English
 * first if no root exists yet. A found text passes through the replacements and may get its id in
 * front. Found and missing texts share one result buffer, so a returned pointer lasts only until
 * the next lookup. All this state is global and has no locking.
 */
#include "framework/core/string_tables.h"

#include <cstdio>
#include <cstring>

#include "framework/core/language_text.h"
#include "framework/core/main_object.h"
#include "framework/core/platform_services.h"
#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "framework/core/shortcut_targets.h"
#include "framework/core/system_services.h"
#include "framework/platform/directory.h"
#include "framework/platform/kesa_string.h"
#include "framework/platform/paths.h"

using KesaString::Utilities::String;

namespace {

QsaPropertyTree* gTables;  // language name -> (decimal id -> text)
// Read from the preferences only in QsaLoadStrings, so a changed preference shows after the next
// load.
bool gShowIds;
String gResult;
QsaStringReplacements gReplacements;

// One language's tables, or null when its folder cannot be listed.
QsaPropertyTree* LoadLanguage(const char* language) {
  QsaDirIterator* listing = nullptr;
  if (QsaOpenDirectory(QsaLanguageFolder(language).c_str(), &listing) != kQsaOk) return nullptr;
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (tree) {
    QsaSetPropertyTreeRawMode(tree, true);
    char path[1024];
    while (QsaNextDirectoryEntry(listing, path) == kQsaOk) QsaReadPropertyTreeFromFile(tree, path);
    // Runs after the last file is read, so each text is converted once; inside the reading loop,
    // texts of earlier files would be converted again.
    for (int32_t i = 0; i < tree->count; ++i) {
      QsaPropertyItem& item = tree->items[i];
      if (item.name && item.type == kQsaPropertyString && item.value)
        QsaConvertLanguageText(reinterpret_cast<char*>(item.value), language);
    }
  }
  // Reached without a tree too, so the listing is closed either way.
  QsaCloseDirectory(listing);
  return tree;
}

const char* LookUp(int32_t id) {
  if (!gTables) QsaLoadStrings("English");
  if (!gTables) return nullptr;
  char key[16];
  std::snprintf(key, sizeof key, "%d", id);
  // The first table in item order that has the key wins, so the fallback relies on the chosen
  // language being added before English.
  for (int32_t i = 0; i < gTables->count; ++i) {
    const char* text = QsaGetStringProperty(QsaGetSubTree(gTables, QsaGetPropertyNameAt(gTables, i)), key, nullptr);
    if (text) return text;
  }
  return nullptr;
}

// Inserts the name into the sorted list of names in buffer, whose names
// take used bytes, unless it would leave no room for the ending empty name.
void InsertSorted(char* buffer, size_t size, size_t& used, const char* name) {
  size_t length = std::strlen(name) + 1;
  // One byte must stay free for the ending empty name: with size 10 and 4 bytes used, "abcd" (5
  // with its zero) fits, while "abcde" (6) is skipped.
  if (used + length >= size) return;
  size_t at = 0;
  while (at < used && std::strcmp(buffer + at, name) <= 0) at += std::strlen(buffer + at) + 1;
  // The tail has to move up before the name is copied into the gap, or the copy would overwrite
  // it. An equal name goes behind those already there.
  std::memmove(buffer + at + length, buffer + at, used - at);
  std::memcpy(buffer + at, name, length);
  used += length;
}

// What stands for a string that no table holds.
const char* MissingText(int32_t id) {
  gResult = gShowIds ? String(static_cast<int>(id)) : String("-");
  return gResult.CStr();
}

// The "Strings" folder of the program folder.
std::string StringsFolder() {
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  return std::string(folder) + QsaGetPathSeparator() + "Strings";
}

}  // namespace

std::string QsaLanguageFolder(const char* language) {
  return StringsFolder() + QsaGetPathSeparator() + language;
}

QsaStatus QsaLoadStrings(const char* language) {
  TMainObj* main = TMainObj::GetMainObject();
  gShowIds = main && QsaGetBoolProperty(main->GetPreferences(), "ShowStringID", 0) != 0;
  QsaPropertyTree* chosen = LoadLanguage(language);
  QsaPropertyTree* english = nullptr;
  if (!chosen || std::strcmp(language, "English") != 0) english = LoadLanguage("English");

  QsaDisposePropertyTree(gTables, true);
  // Stays as an empty tree when neither language could be loaded; being non-null, it keeps LookUp
  // from trying the folders again on every call.
  gTables = QsaNewPropertyTree();
  if (gTables) {
    if (chosen) QsaSetProperty(gTables, language, kQsaPropertyTree, reinterpret_cast<QsaPropertyValue>(chosen));
    if (english) QsaSetProperty(gTables, "English", kQsaPropertyTree, reinterpret_cast<QsaPropertyValue>(english));
  }
  return kQsaOk;
}

const char* QsaFindString(int32_t id) {
  const char* text = LookUp(id);
  if (!text) return nullptr;
  gResult = text;
  // Each replacement works on the result of the one before, so their order matters. The id is
  // added afterwards and is therefore never altered: text "Open" with id 12 becomes "12 Open".
  for (const auto& [find, replacement] : gReplacements) gResult.ReplaceAll(find.c_str(), replacement.c_str());
  if (gShowIds) gResult = String(static_cast<int>(id)) + " " + gResult;
  return gResult.CStr();
}

const char* QsaGetString(int32_t id) {
  if (const char* text = QsaFindString(id)) return text;
  return MissingText(id);
}

// A null buffer or zero size copies nothing but still gives the status. While ids are shown, a
// missing string counts as success, because the id stands in for it.
QsaStatus QsaLoadString(int32_t id, char* buffer, size_t size) {
  const char* text = QsaFindString(id);
  const bool found = text != nullptr;
  if (!found) text = MissingText(id);
  if (buffer && size > 0) {
    std::strncpy(buffer, text, size - 1);
    // strncpy writes no ending zero when the text fills the space.
    buffer[size - 1] = '\0';
  }
  return (!found && !gShowIds) ? kQsaStringMissing : kQsaOk;
}

// Does not load anything: before the first load or lookup the answer is false for any language.
bool QsaIsLanguageLoaded(const char* language) { return gTables && QsaHasProperty(gTables, language); }

bool QsaIsAsianLanguageLoaded() {
  return QsaIsLanguageLoaded("Japanese") || QsaIsLanguageLoaded("Chinese") || QsaIsLanguageLoaded("zh_CN");
}

// Replaces the whole earlier list. Keys are cut by position without checking their start, so the
// caller passes only fitting entries: "Replace Foo" gives "Foo".
void QsaSetStringReplacements(const QsaStringReplacements& configEntries) {
  gReplacements.clear();
  for (const auto& [key, value] : configEntries) {
    // An entry without a word after the first 8 characters replaces nothing.
    if (key.size() > 8) gReplacements.emplace_back(key.substr(8), value);
  }
}

QsaStatus QsaListFolderNames(const char* folder, char* buffer, size_t size) {
  if (!buffer || size == 0) return kQsaBadArgument;
  buffer[0] = '\0';
  QsaDirIterator* listing = nullptr;
  QsaStatus status = QsaOpenDirectory(folder, &listing);
  if (status != kQsaOk) return status;
  size_t used = 0;
  char entry[kQsaPathSize];
  while (QsaNextDirectoryEntry(listing, entry) == kQsaOk) {
    if (QsaIsShortcutFile(entry) && !QsaShortcutResolves(entry)) continue;
    InsertSorted(buffer, size, used, QsaGetFileName(entry));
  }
  // InsertSorted keeps used below size, so this write stays inside the buffer even when names were
  // skipped.
  buffer[used] = '\0';
  QsaCloseDirectory(listing);
  return kQsaOk;
}

QsaStatus QsaListLanguages(char* buffer, size_t size) {
  return QsaListFolderNames(StringsFolder().c_str(), buffer, size);
}

std::string QsaFillInString(const char* text, const std::vector<std::string>& values) {
  const std::string pattern = text ? text : "";
  std::string filled;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A character below '1' wraps to a huge index and a final '%' gets values.size(), so both fail
    // the range test and are copied as they are. With the values "5" and "3", "%2 of %1" gives "3
    // of 5". Only one digit counts: "%12" is the first value followed by "2". Inserted values are
    // not scanned again.
    const size_t n = i + 1 < pattern.size() ? size_t(pattern[i + 1] - '1') : values.size();
    if (pattern[i] == '%' && n < values.size() && n < 9) {
      filled += values[n];
      ++i;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}
