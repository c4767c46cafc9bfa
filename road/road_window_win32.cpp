// road_window: drives the suite's programs through their windows the way a
// person does, from outside their processes, for the end-to-end road.
//   road_window wait TITLE SECONDS      a visible window whose caption holds TITLE
//   road_window gone TITLE SECONDS      no such window any more
//   road_window settled TITLE SECONDS   the window shows its menu bar and a control with a text,
//                                       no other window of its program is shown (a splash window
//                                       is gone) and the program waits for input
//   road_window texts TITLE             the texts of its child windows, one a line
//   road_window press TITLE BUTTON      clicks the child button with that text
//   road_window picture TITLE FILE.bmp  what the screen shows of the window
//   road_window close TITLE             closes it as its close button does
//   road_window profile                 the first screen's profile, as the system tells it
//   road_window forget NAME             takes that profile's association with the first screen back
// Exit code 0 when done, 1 when the window or button is not there, 2 for
// a wrong command line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/platform/screen_profile_win32.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_system_profiles.h"

namespace {

struct Search {
  const char* title;
  HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  char caption[512] = {};
  GetWindowTextA(window, caption, sizeof caption);
  if (!IsWindowVisible(window) || !std::strstr(caption, search->title)) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindByCaption(const char* title) {
  Search search{title, nullptr};
  EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits until the window's presence is as wanted; true when it is.
bool WaitFor(const char* title, double seconds, bool present) {
  const DWORD end = GetTickCount() + DWORD(seconds * 1000);
  while ((FindByCaption(title) != nullptr) != present) {
    if (GetTickCount() > end) return false;
    Sleep(100);
  }
  return true;
}

struct Others {
  HWND window;
  DWORD process;
  bool found;
};

BOOL CALLBACK MatchOther(HWND window, LPARAM parameter) {
  auto* others = reinterpret_cast<Others*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (window == others->window || process != others->process || !IsWindowVisible(window)) return TRUE;
  others->found = true;
  return FALSE;
}

BOOL CALLBACK MatchShownText(HWND child, LPARAM found) {
  if (!IsWindowVisible(child) || GetWindowTextLengthA(child) == 0) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// Whether the window has its menu bar, shows a control with a text (its
// view is there) and is its program's only shown window.
bool Alone(HWND window) {
  Others others{window, 0, false};
  GetWindowThreadProcessId(window, &others.process);
  EnumWindows(MatchOther, reinterpret_cast<LPARAM>(&others));
  bool texts = false;
  EnumChildWindows(window, MatchShownText, reinterpret_cast<LPARAM>(&texts));
  return GetMenu(window) != nullptr && texts && !others.found;
}

// Waits until the window is settled (see above); true when it is.
bool WaitSettled(const char* title, double seconds) {
  const DWORD end = GetTickCount() + DWORD(seconds * 1000);
  HWND window = nullptr;
  while (!(window = FindByCaption(title)) || !Alone(window)) {
    if (GetTickCount() > end) {
      std::fprintf(stderr, "road_window: \"%s\" %s within %.0f s\n", title,
                   window ? "kept another window of its program, or lacked its menu bar or a control with a text" : "not shown", seconds);
      return false;
    }
    Sleep(100);
  }
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  HANDLE program = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, process);
  const DWORD left = std::max<long>(0, long(end - GetTickCount()));
  const bool idle = program && WaitForInputIdle(program, left) == 0;
  if (program) CloseHandle(program);
  if (!idle) std::fprintf(stderr, "road_window: the program of \"%s\" did not wait for input within %.0f s\n", title,
                          seconds);
  return idle;
}

BOOL CALLBACK PrintText(HWND child, LPARAM) {
  char text[4096] = {};
  if (IsWindowVisible(child) && GetWindowTextA(child, text, sizeof text) > 0) std::printf("%s\n", text);
  return TRUE;
}

BOOL CALLBACK MatchText(HWND child, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  char text[512] = {};
  GetWindowTextA(child, text, sizeof text);
  if (!IsWindowVisible(child) || std::strcmp(text, search->title) != 0) return TRUE;
  search->found = child;
  return FALSE;
}

bool Press(HWND window, const char* button) {
  Search search{button, nullptr};
  EnumChildWindows(window, MatchText, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return false;
  SendMessageA(search.found, BM_CLICK, 0, 0);
  return true;
}

// The profile the system associates with the desktop's screen.
int PrintScreenProfile() {
  char path[MAX_PATH] = {};
  const bool found = QsaGetDesktopProfile(path, sizeof path) == kQsaOk;
  if (found) std::printf("%s\n", path);
  return found ? 0 : 1;
}

int Run(const std::string& command, const char* title, const char* argument) {
  if (command == "wait") return WaitFor(title, std::atof(argument), true) ? 0 : 1;
  if (command == "gone") return WaitFor(title, std::atof(argument), false) ? 0 : 1;
  if (command == "settled") return WaitSettled(title, std::atof(argument)) ? 0 : 1;
  HWND window = FindByCaption(title);
  if (!window) return 1;
  if (command == "texts") return EnumChildWindows(window, PrintText, 0), 0;
  if (command == "press") return Press(window, argument) ? 0 : 1;
  if (command == "picture") return vxpilot_driver::Picture(window, argument) ? 0 : 1;
  if (command == "close") return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "profile") return PrintScreenProfile();
  if (command == "forget" && argc == 3) return QsaDisassociateProfileFromScreen(argv[2], 0) ? 0 : 1;
  const bool titleOnly = command == "texts" || command == "close";
  if (argc < (titleOnly ? 3 : 4)) {
    std::fprintf(stderr,
                 "usage: road_window wait|gone|settled|texts|press|picture|close TITLE [ARGUMENT] | profile | forget NAME\n");
    return 2;
  }
  return Run(command, argv[2], argc > 3 ? argv[3] : "");
}
