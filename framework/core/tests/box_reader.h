#pragma once
// Reads the text of this process's next message box captioned "Test
// caption" (or another caption) on a thread of its own and presses a
// button (Windows tree).
#include <windows.h>

#include <string>

#include "framework/core/status.h"

// Waits on its own thread for the message box of this process, reads its
// text and presses the given button.
struct BoxReader {
  std::string text;
  int button = IDOK;
  const char* caption = "Test caption";
  HANDLE thread = nullptr;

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
  static DWORD WINAPI Run(LPVOID self) {
    auto* reader = static_cast<BoxReader*>(self);
    for (int i = 0; i < 500; ++i) {
      HWND box = FindWindowA("#32770", reader->caption);
      if (box) {
        EnumChildWindows(box, FindStatic, reinterpret_cast<LPARAM>(&reader->text));
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(reader->button, BN_CLICKED), 0);
        return 0;
      }
      Sleep(10);
    }
    return 1;
  }
  void Start() { thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
  void Finish() {
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
  }
};

inline QsaStatus ShowAndRead(BoxReader& reader, QsaStatus (*show)()) {
  reader.Start();
  QsaStatus status = show();
  reader.Finish();
  return status;
}
