/*
 * Writes and reads shortcut files through the shell's COM link object. Each call starts the
 * component library, creates the link object and asks it for IPersistFile, which saves or loads
 * the file. QsaCreateShortcut only prepares the link name and working folder for
 * QsaCreateShellLink. The scope types give back interfaces and library on each return path.
 */
#include "framework/platform/shortcuts.h"

#include <objidl.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "framework/core/platform_services.h"
#include "framework/platform/text_utils.h"

namespace {

// The component library for the length of one call.
struct OleScope {
  OleScope() { QsaOleInitialize(); }
  ~OleScope() { QsaOleUninitialize(); }
};

// Owns one interface pointer; p is null until a call fills it, and a null p is not released.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

// At most 259 characters fit beside the terminator; a longer path gives false with wide unset.
bool WidePath(const char* path, WCHAR (&wide)[MAX_PATH]) {
  if (std::strlen(path) >= MAX_PATH) return false;
  for (size_t i = 0;; ++i) {
    wide[i] = static_cast<unsigned char>(path[i]);
    if (!path[i]) return true;
  }
}

}  // namespace

HRESULT QsaCreateShellLink(const char* target, const char* relativePath, const char* workingFolder,
                           const char* linkPath, const char* description) {
  // Declared first so it is destroyed last: the interfaces below must be released before the
  // library shuts down.
  OleScope ole;
  Released<IShellLinkA> link;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&link.p));
  if (FAILED(result)) return result;
  link.p->SetPath(target);
  if (relativePath) link.p->SetRelativePath(relativePath, 0);
  if (description) link.p->SetDescription(description);
  if (workingFolder) link.p->SetWorkingDirectory(workingFolder);
  Released<IPersistFile> file;
  result = link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p));
  if (FAILED(result)) return result;
  WCHAR wide[MAX_PATH];
  if (!WidePath(linkPath, wide)) return E_INVALIDARG;
  result = file.p->Save(wide, TRUE);
  if (SUCCEEDED(result)) result = file.p->SaveCompleted(wide);
  return result;
}

HRESULT QsaCreateShortcut(const char* linkPath, const char* target, const char* relativePath) {
  std::string link = linkPath;
  std::string upper = link;
  QsaToUpperAscii(&upper[0]);
  size_t at = upper.find(".LNK");
  if (at == std::string::npos || at + 4 != upper.size()) link += ".LNK";
  std::string folder = target;
  size_t separator = folder.find_last_of("\\/");
  // "C:\a\b.exe" gives "C:\a"; a bare "b.exe" gives an empty folder, passed on as null so that no
  // working directory is set.
  folder = separator == std::string::npos ? std::string() : folder.substr(0, separator);
  return QsaCreateShellLink(target, relativePath, folder.empty() ? nullptr : folder.c_str(), link.c_str(),
                            nullptr);
}

QsaStatus QsaResolveShellLink(const char* linkPath, char* buffer, HWND window) {
  OleScope ole;
  Released<IShellLinkA> link;
  Released<IPersistFile> file;
  WCHAR wide[MAX_PATH];
  char target[MAX_PATH];
  WIN32_FIND_DATAA data;
  // Each step needs the result of the one before, so the first failure ends the chain. GetPath
  // must return exactly S_OK, since S_FALSE also counts as success but brings no path.
  if (!WidePath(linkPath, wide) ||
      FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link.p))) ||
      FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) ||
      FAILED(file.p->Load(wide, STGM_READ)) || FAILED(link.p->Resolve(window, SLR_ANY_MATCH)) ||
      link.p->GetPath(target, MAX_PATH, &data, SLGP_UNCPRIORITY) != S_OK)
    return kQsaShortcutUnresolved;
  std::strcpy(buffer, target);
  return kQsaOk;
}

QsaStatus QsaResolveShortcut(const char* linkPath, char* buffer) {
  return QsaResolveShellLink(linkPath, buffer, nullptr);
}
