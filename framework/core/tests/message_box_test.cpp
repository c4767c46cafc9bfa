#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"

namespace {

// Waits on its own thread for the message box of this process, reads its
// text and presses the given button.
struct BoxReader {
  std::string text;
  int button = IDOK;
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
      HWND box = FindWindowA("#32770", "Test caption");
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

QsaStatus ShowAndRead(BoxReader& reader, QsaStatus (*show)()) {
  reader.Start();
  QsaStatus status = show();
  reader.Finish();
  return status;
}

}  // namespace

TEST(MessageBoxes, ErrorsShowTheirTextsAndAnswersMapToStatuses) {
  QsaSetMessageCaption("Test caption");
  QsaLoadStrings("English");
  BoxReader system;
  EXPECT_EQ(ShowAndRead(system, [] { return QsaShowError(-5, nullptr); }), kQsaOk);
  EXPECT_EQ(system.text, "System error: -5");
  BoxReader unknown;
  ShowAndRead(unknown, [] { return QsaShowError(31999, nullptr); });
  EXPECT_EQ(unknown.text, "Unknown error: 31999");
  EXPECT_EQ(QsaShowError(kQsaCancelled, nullptr), kQsaOk);  // no box at all

  BoxReader no;
  no.button = IDNO;
  EXPECT_EQ(ShowAndRead(no, [] { return QsaMessageBox("Go on?", kQsaBoxYesNo, nullptr, nullptr, 0); }),
            kQsaAnsweredNo);
  EXPECT_EQ(no.text, "Go on?");
  BoxReader cancel;
  cancel.button = IDCANCEL;
  EXPECT_EQ(ShowAndRead(cancel, [] { return QsaMessageBox("Sure?", kQsaBoxOkCancel, nullptr, nullptr, 2); }),
            kQsaCancelled);
  QsaSetMessageCaption(nullptr);
}
