/*
 * Derives a mapping name from the program's path, opens the shared section under it and passes a
 * command line through it as bounded text. The stored window is only a number until it passes the
 * checks on existence, class, parent and owning program. Nothing here locks or signals: the caller
 * stores the text first and tells the other instance afterwards.
 */
#include "framework/core/instance_section.h"

#include <cstring>

#include "outside/appframe/frame_window.h"

namespace {

// The program path of a process; empty when it cannot be read.
std::string ProcessImagePath(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return {};
  char path[MAX_PATH] = {};
  // Goes in as the buffer's size and comes back as the path's length without the terminator.
  DWORD size = sizeof path;
  std::string result;
  if (QueryFullProcessImageNameA(process, 0, path, &size)) result.assign(path, size);
  CloseHandle(process);
  return result;
}

}  // namespace

std::string QsaInstanceSectionName(const char* programPath) {
  // FNV-1a over the lower-cased path: mapping names cannot hold the path's
  // separators, and paths may exceed the name length.
  uint64_t hash = 1469598103934665603ull;
  for (const char* p = programPath; p && *p; ++p) {
    // Slashes and letter case are folded before hashing, so C:/App/A.exe and c:\app\a.exe give the
    // same name.
    char c = *p == '/' ? '\\' : *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  char name[64];
  wsprintfA(name, "KesaShared_%08lx%08lx", static_cast<unsigned long>(hash >> 32),
            static_cast<unsigned long>(hash & 0xFFFFFFFFu));
  return name;
}

QsaInstanceSection* QsaOpenInstanceSection(const char* programPath) {
  std::string name = QsaInstanceSectionName(programPath);
  // When the name exists already, the call opens that mapping, so the first and later instances
  // take the same path here.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(QsaInstanceSection), name.c_str());
  if (!mapping) return nullptr;
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(QsaInstanceSection));
  // The handle stays open with the view: a name is found only while some
  // handle to its mapping is open.
  if (!view) CloseHandle(mapping);
  return static_cast<QsaInstanceSection*>(view);
}

void QsaStoreHandedCommandLine(QsaInstanceSection* section, const char* commandLine) {
  if (!commandLine) commandLine = "";
  // At most 4095 characters, so the terminator lands at index 4095 at the latest.
  size_t length = strnlen(commandLine, kQsaHandedCommandLineSize - 1);
  std::memcpy(section->commandLine, commandLine, length);
  section->commandLine[length] = '\0';
}

std::string QsaTakeHandedCommandLine(const QsaInstanceSection* section) {
  return std::string(section->commandLine,
                     strnlen(section->commandLine, kQsaHandedCommandLineSize - 1));
}

HWND QsaTrustedInstanceWindow(const QsaInstanceSection* section, const char* programPath) {
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(section->frameWindow));
  if (!window || !IsWindow(window)) return nullptr;
  char className[64] = {};
  if (!GetClassNameA(window, className, sizeof className) ||
      std::strcmp(className, appframe::FrameWindow::kClassName) != 0 || GetParent(window))
    return nullptr;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  std::string owner = ProcessImagePath(processId);
  // An owner whose path cannot be read counts as a different program.
  if (owner.empty() || lstrcmpiA(owner.c_str(), programPath) != 0) return nullptr;
  return window;
}
