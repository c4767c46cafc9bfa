/*
 * Finds the plug-in libraries of one folder and hands each the framework's first object, component
 * manager and data folder. QsaLoadPlugIns walks the listing, resolves shortcuts, filters by
 * extension and folder, drops repeats and passes the rest to QsaAttachPlugIn, which loads through
 * QsaLoadLibrary and calls the exported entry. A QsaLibrary record owns one loaded module until
 * QsaFreeLibrary gives both back.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/data_files.h"
#include "framework/core/memory.h"
#include "framework/core/object_list.h"
#include "framework/core/platform_services.h"
#include "framework/core/plugins.h"
#include "framework/platform/directory.h"
#include "framework/platform/paths.h"
#include "framework/platform/shortcuts.h"

struct QsaLibrary {
  HMODULE module;
};

namespace {

// The full form of a path, without trailing separators.
std::string FullFolder(const char* folder) {
  char full[MAX_PATH] = {};
  DWORD n = GetFullPathNameA(folder, sizeof full, full, nullptr);
  // A buffer too small makes the call return the size it needs, so n at or above the buffer size
  // is a failure too; both failures give an empty text.
  if (n == 0 || n >= sizeof full) return {};
  std::string result = full;
  while (!result.empty() && (result.back() == '\\' || result.back() == '/')) result.pop_back();
  return result;
}

// True for a ".dll" file that lies directly in the folder.
bool IsPlugInOfFolder(const char* path, const std::string& folder) {
  size_t length = std::strlen(path);
  if (length < 4 || lstrcmpiA(path + length - 4, ".dll") != 0) return false;
  std::string full = FullFolder(path);
  // A root folder "C:\" was trimmed to "C:", which is also what the cut before the last separator
  // leaves of "C:\x.dll".
  size_t slash = full.find_last_of("\\/");
  if (slash == std::string::npos) return false;
  return lstrcmpiA(full.substr(0, slash).c_str(), folder.c_str()) == 0;
}

}  // namespace

QsaStatus QsaLoadLibrary(const char* path, QsaLibrary** outLibrary) {
  *outLibrary = nullptr;
  // With this flag the search for the library's own dependencies starts in its folder, which
  // Windows defines for full paths.
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return QsaLastErrorStatus(false);
  auto* library = static_cast<QsaLibrary*>(QsaAllocMemory(sizeof(QsaLibrary)));
  if (!library) {
    FreeLibrary(module);
    return kQsaOutOfMemory;
  }
  library->module = module;
  *outLibrary = library;
  return kQsaOk;
}

void QsaFreeLibrary(QsaLibrary* library) {
  if (!library) return;
  FreeLibrary(library->module);
  QsaFreeMemory(library);
}

QsaStatus QsaAttachPlugIn(const char* path, QsaLibrary** outLibrary) {
  if (outLibrary) *outLibrary = nullptr;
  QsaLibrary* library = nullptr;
  QsaStatus status = QsaLoadLibrary(path, &library);
  if (status != kQsaOk) return status;
  auto entry = reinterpret_cast<QsaAttachLibraryProc>(
      reinterpret_cast<void*>(GetProcAddress(library->module, "QsaAttachLibrary")));
  if (!entry) {
    QsaFreeLibrary(library);
    return kQsaOk;
  }
  char dataFolder[256];
  QsaGetDataFolder(dataFolder);
  status = entry(QsaGetFirstObject(), QsaGetComponentManager(), dataFolder);
  // A library with the entry stays loaded for the life of the process.
  if (outLibrary) *outLibrary = library;
  return status;
}

QsaStatus QsaLoadPlugIns(const char* folder) {
  std::string fullFolder = FullFolder(folder);
  QsaDirIterator* listing = nullptr;
  QsaStatus status = QsaOpenDirectory(folder, &listing);
  if (status != kQsaOk) return status;
  // A library reached both directly and through a shortcut is attached once.
  std::vector<std::string> attached;
  char entry[kQsaPathSize];
  while (QsaNextDirectoryEntry(listing, entry) == kQsaOk) {
    char path[kQsaPathSize];
    if (QsaIsShortcutFile(entry)) {
      if (QsaResolveShortcut(entry, path) != kQsaOk) continue;
    } else {
      lstrcpynA(path, entry, sizeof path);
    }
    // Tested after shortcuts are resolved, so a target outside the folder is dropped like any
    // other foreign file.
    if (!IsPlugInOfFolder(path, fullFolder)) continue;
    std::string full = FullFolder(path);
    bool seen = false;
    for (const std::string& done : attached) seen = seen || lstrcmpiA(done.c_str(), full.c_str()) == 0;
    if (seen) continue;
    // Noted before the attempt, so a library that fails is not tried again through a shortcut.
    attached.push_back(full);
    // The status is dropped, so one failing plug-in leaves the rest of the listing to be attached.
    QsaAttachPlugIn(path, nullptr);
  }
  QsaCloseDirectory(listing);
  return kQsaOk;
}
