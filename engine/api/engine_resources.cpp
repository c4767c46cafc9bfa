/*
 * Loads data blocks by name and serves the numbered texts of the user interface languages. A block
 * comes from a data file when one can be found and read, otherwise from a module's resources.
 * Language blocks are parsed into trees that hang under one shared root, with English added as a
 * second source where needed. A text lookup loads English by itself if nothing is loaded yet, so
 * no call has to come before it.
 */
#include "engine/api/engine_resources.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/data_files.h"
#include "framework/core/language_text.h"
#include "framework/core/property_text.h"
#include "framework/platform/c_files.h"
#include "framework/platform/paths.h"

namespace {

// Owns the language trees stored in it; null means that nothing is loaded.
QsaPropertyTree* gLanguages;  // language name -> (decimal number -> text)

// Loads "<name>Language" into a new raw-mode tree with the language's
// character fix-ups; null when it cannot be had.
QsaPropertyTree* LoadLanguageTree(const char* resource, const char* language, QsaStatus* status) {
  QsaHandle block = nullptr;
  *status = TsmLoadData(nullptr, kQsaDataKindText, resource, &block);
  if (*status != kQsaOk) return nullptr;
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) *status = kQsaOutOfMemory;
  if (tree) {
    // Raw mode has to be on before parsing, as it governs how the text is read.
    QsaSetPropertyTreeRawMode(tree, true);
    TsmParseTreeFromBlock(tree, block);
    for (int32_t i = 0; i < tree->count; ++i) {
      QsaPropertyItem& item = tree->items[i];
      if (item.type == kQsaPropertyString && item.value)
        QsaConvertLanguageText(reinterpret_cast<char*>(item.value), language);
    }
  }
  QsaFreeMemory(block);
  return tree;
}

// Takes over the tree: it ends up under the root or is disposed of here, so callers must not free
// it. Null is accepted, which lets a failed load be passed straight in.
void StoreLanguage(const char* name, QsaPropertyTree* tree) {
  if (!tree) return;
  if (!gLanguages) gLanguages = QsaNewPropertyTree();
  if (!gLanguages || QsaSetProperty(gLanguages, name, kQsaPropertyTree, reinterpret_cast<QsaPropertyValue>(tree)) != kQsaOk)
    QsaDisposePropertyTree(tree, true);
}

// Removes trailing blanks from a stored text.
const char* Trimmed(char* text) {
  // Shortens the text inside the tree itself, so a later lookup finds it already trimmed.
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
  return text;
}

}  // namespace

QsaStatus TsmLoadData(void* module, int32_t kind, const char* name, QsaHandle* out) {
  char path[kQsaPathSize];
  size_t size = 0;
  if (QsaFindDataFile(0, kind, 0, name, path) == kQsaOk && TsmReadWholeFile(path, out, &size) == kQsaOk)
    return kQsaOk;
  return TsmLoadResource(module, kind, name, out);
}

QsaStatus TsmReadWholeFile(const char* path, QsaHandle* out, size_t* outSize) {
  *out = nullptr;
  FILE* file = nullptr;
  if (QsaOpenFile(path, kQsaFileRead, &file) != kQsaOk) return kQsaNotFound;
  long size = 0;
  QsaStatus status = QsaGetFileSize(file, &size);
  // One byte more than the file for the terminating zero: a file of 5 bytes gets a block of 6,
  // while outSize reports 5.
  QsaHandle block = status == kQsaOk ? QsaAllocHandle(static_cast<size_t>(size) + 1) : nullptr;
  if (status == kQsaOk && !block) status = kQsaOutOfMemory;
  if (status == kQsaOk) {
    auto* bytes = static_cast<char*>(QsaLockHandle(block));
    long read = 0;
    status = QsaReadFile(file, size, &read, bytes);
    bytes[read] = '\0';
    QsaUnlockHandle(block);
    *out = block;
    *outSize = static_cast<size_t>(read);
  }
  QsaCloseFile(file);
  return status;
}

QsaStatus TsmParseTreeFromBlock(QsaPropertyTree* tree, QsaHandle block) {
  const auto* text = static_cast<const char*>(QsaLockHandle(block));
  if (!text) return kQsaBadArgument;
  // The length stops at the first zero byte or at the block's end, so a block without a terminator
  // is not read past its size.
  QsaStatus status = QsaReadPropertyTreeFromMemory(tree, text, strnlen(text, QsaGetHandleSize(block)));
  QsaUnlockHandle(block);
  return status;
}

void TsmUnloadLanguages() {
  // Pointers returned by TsmGetLanguageText lead into these trees and must not be used after this
  // call.
  QsaDisposePropertyTree(gLanguages, true);
  gLanguages = nullptr;
}

QsaStatus TsmLoadLanguage(const char* name) {
  TsmUnloadLanguages();
  std::string resource = std::string(name ? name : "Default") + "Language";
  QsaStatus status = kQsaOk;
  QsaPropertyTree* tree = LoadLanguageTree(resource.c_str(), name ? name : "Default", &status);
  if (!tree) tree = LoadLanguageTree("DefaultLanguage", "Default", &status);
  // Stored under the requested name even when the texts came from the default language.
  if (tree) StoreLanguage(name ? name : "Default", tree);
  // English is added unless a language with "English" in its name was loaded. Its status counts
  // only when there is no other tree; otherwise a missing English is ignored.
  if (!tree || !name || !std::strstr(name, "English")) {
    QsaStatus english = kQsaOk;
    StoreLanguage("English", LoadLanguageTree("EnglishLanguage", "English", &english));
    if (!tree) return english;
  }
  return kQsaOk;
}

const char* TsmGetLanguageText(int32_t number) {
  if (!gLanguages) TsmLoadLanguage("English");
  char key[16];
  std::snprintf(key, sizeof key, "%d", static_cast<int>(number));
  // The first language in tree order that has the number wins, so a text missing from one language
  // can still come from another. The dash is returned when none has it.
  for (int32_t i = 0; gLanguages && i < gLanguages->count; ++i) {
    if (QsaGetPropertyTypeAt(gLanguages, i) != kQsaPropertyTree) continue;
    auto* language = reinterpret_cast<QsaPropertyTree*>(QsaGetPropertyValueAt(gLanguages, i));
    if (QsaGetPropertyType(language, key) != kQsaPropertyString) continue;
    return Trimmed(reinterpret_cast<char*>(QsaGetPropertyValue(language, key)));
  }
  return "-";
}

QsaStatus TsmWriteNumberList(QsaPropertyTree* tree, int32_t count, const double* values) {
  for (int32_t i = 0; i < count; ++i) {
    char key[16], text[40];
    std::snprintf(key, sizeof key, "%d", static_cast<int>(i));
    // 17 significant digits identify a double, so 18 lose nothing: 0.1 is written as
    // 0.100000000000000006. The keys count from "0".
    std::snprintf(text, sizeof text, "%.18g", values[i]);
    QsaStatus status = QsaSetStringProperty(tree, key, text);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}
