// wine_desktop: Wine's desktop for a session of scripts/wine-session.sh.
//
// Without a desktop window the first window call of a program makes Wine
// start "explorer.exe /desktop" inside that program (inheriting its standard
// error, a test's pipe) and wait for it ten seconds at most; and that
// explorer closes the desktop a second after the last other program of the
// session ends, so the next program starts it again.  The session start
// therefore keeps one of its own:
//
//   wine_desktop hold   starts the explorer (standard handles to NUL) and
//                       stays while it runs, a program of the desktop that
//                       keeps it open until the session's server ends;
//                       exit 4 when the explorer does not start, 2 when it
//                       has ended
//   wine_desktop        exit 0 when the desktop is there: an explorer waits
//                       for input and owns the desktop window; 1 while it
//                       starts, 2 when no explorer runs, 3 when the desktop
//                       window is not the explorer's.  It makes no window
//                       call before the explorer waits for input, so it
//                       never starts one itself.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "process_search_win32.h"

namespace {

enum DesktopState { kThere = 0, kStarting = 1, kNoExplorer = 2, kNotExplorers = 3, kNoStart = 4 };

// The process id of the session's explorer, or 0 when none runs.
DWORD ExplorerProcess() {
  return FirstProcess([](const PROCESSENTRY32W& entry) { return _wcsicmp(entry.szExeFile, L"explorer.exe") == 0; });
}

bool WaitsForInput(DWORD process_id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, process_id);
  if (!process) return false;
  const bool idle = WaitForInputIdle(process, 0) == 0;
  CloseHandle(process);
  return idle;
}

DesktopState State() {
  const DWORD explorer = ExplorerProcess();
  if (!explorer) return kNoExplorer;
  if (!WaitsForInput(explorer)) return kStarting;
  DWORD owner = 0;
  GetWindowThreadProcessId(GetDesktopWindow(), &owner);
  return owner == explorer ? kThere : kNotExplorers;
}

// Starts the desktop's explorer with its standard handles on NUL and waits
// while it runs.
int Hold() {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  wchar_t command[] = L"C:\\windows\\system32\\explorer.exe /desktop";
  PROCESS_INFORMATION explorer{};
  const BOOL started = CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &explorer);
  CloseHandle(nul);
  if (!started) return kNoStart;
  CloseHandle(explorer.hThread);
  WaitForSingleObject(explorer.hProcess, INFINITE);
  return kNoExplorer;
}

}  // namespace

int main(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "hold") == 0 ? Hold() : State(); }
