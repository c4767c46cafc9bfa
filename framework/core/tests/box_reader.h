#pragma once
// Reads the text of this process's next message box captioned "Test
// caption" (or another caption) on a thread of its own and presses a
// button (Windows tree).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/core/status.h"

// Waits on its own thread for the message box of this process, reads its
// text and presses the given button.
struct BoxReader {
  static constexpr DWORD kTimeoutMs = 60000;
  std::string text;
  int button = IDOK;
  const char* caption = "Test caption";
  HANDLE thread = nullptr;
  bool found = false;
  // The box's screen rectangle as it is shown (placed before it shows,
  // whether or not it becomes the active window).
  RECT place{};

  static BOOL CALLBACK FindStatic(HWND child, LPARAM data) {
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    char text[512] = {};
    GetWindowTextA(child, text, sizeof text);
    if (lstrcmpiA(className, "Static") == 0 && text[0]) {
      *reinterpret_cast<std::string*>(data) = text;
      return FALSE;
    }
    return TRUE;
  }
  // This process's shown box with the caption (other test programs show
  // boxes with the same caption at the same time).
  struct Search {
    const char* caption;
    HWND box;
  };
  static BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {}, caption[256] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    if (process != GetCurrentProcessId() || std::strcmp(className, "#32770") || std::strcmp(caption, search->caption) ||
        !IsWindowVisible(window))
      return TRUE;
    search->box = window;
    return FALSE;
  }
  static HWND OwnBox(const char* caption) {
    Search search{caption, nullptr};
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    return search.box;
  }
  static DWORD WINAPI Run(LPVOID self) {
    auto* reader = static_cast<BoxReader*>(self);
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kTimeoutMs; Sleep(10)) {
      if (HWND box = OwnBox(reader->caption)) {
        EnumChildWindows(box, FindStatic, reinterpret_cast<LPARAM>(&reader->text));
        GetWindowRect(box, &reader->place);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(reader->button, BN_CLICKED), 0);
        reader->found = true;
        return 0;
      }
    }
    return 1;
  }
  void Start() { thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
  void Finish() {
    WaitForSingleObject(thread, kTimeoutMs);
    CloseHandle(thread);
    EXPECT_TRUE(found) << "a message box captioned \"" << caption << "\" within " << kTimeoutMs << " ms";
  }
};

inline QsaStatus ShowAndRead(BoxReader& reader, QsaStatus (*show)()) {
  reader.Start();
  QsaStatus status = show();
  reader.Finish();
  return status;
}
