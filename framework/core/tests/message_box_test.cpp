#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/core/tests/box_reader.h"
#include "framework/core/tests/message_box_answerer.h"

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

// Return presses the box's default button: the first unless the caller
// asks for another, and a Yes and No box asked for its third button (the
// default of the questions whose Yes discards something) answers No.  So
// it does while another window is active (another program's, as a test's
// beside this one, which took the activation from the box): the box has no
// focus then, and Return pressed the box's hidden OK, which counted as Yes.
TEST(MessageBoxes, ReturnPressesTheDefaultButton) {
  const struct {
    int32_t type, defaultButton;
    QsaStatus answer;
  } cases[] = {
      {kQsaBoxYesNo, 0, kQsaOk},
      {kQsaBoxYesNo, 4, kQsaAnsweredNo},
      {kQsaBoxYesNo, 2, kQsaAnsweredNo},
      {kQsaBoxOkCancel, 2, kQsaCancelled},
      {kQsaBoxYesNoCancel, 2, kQsaCancelled},
      {kQsaBoxYesNoCancel, 4, kQsaAnsweredNo},
  };
  for (int key : {test_boxes::kReturnKey, test_boxes::kReturnKeyWithAnotherWindowActive}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.defaultButton) +
                   (key == test_boxes::kReturnKey ? "" : ", another window active"));
      test_boxes::BoxAnswerer answerer(key);
      EXPECT_EQ(QsaMessageBox("Sure?", c.type, "Test caption", nullptr, c.defaultButton), c.answer);
      EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Sure?"});
    }
  }
}

// The patient answerer that every test program of this tree runs: a box
// left alone is told as a failure with its text and then closed.
TEST(MessageBoxes, APatientAnswererFailsTheTestWithTheTextOfABoxLeftAlone) {
  constexpr DWORD kPatience = 300;
  DWORD waited = 0;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      {
        test_boxes::BoxAnswerer answerer({IDNO}, kPatience, [](const std::string& text) {
          ADD_FAILURE() << "nobody answered \"" << text << "\"";
        });
        const DWORD start = GetTickCount();
        EXPECT_EQ(QsaMessageBox("Left alone", kQsaBoxYesNo, "Test caption", nullptr, 0), kQsaAnsweredNo);
        waited = GetTickCount() - start;
      },
      "nobody answered \"Left alone\"");
  EXPECT_GE(waited, kPatience);
}

// A box that shows keeps the keyboard.  When another program's window in
// front of it goes, the system may activate another window of the
// program (under Wine the next one it finds, such as a small window beside
// the one the box belongs to): that window hands the activation to the
// box, whose default button has the focus then, so that Return, Tab and
// the buttons' keys reach it.  Here another thread makes that window
// active, as the system does.
TEST(MessageBoxes, ABoxThatShowsKeepsTheKeyboard) {
  HWND owner = CreateWindowA("STATIC", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr,
                             nullptr, nullptr);
  HWND beside = CreateWindowA("STATIC", "Beside", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 440, 0, 200, 120, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner && beside);
  const DWORD boxThread = GetCurrentThreadId();
  const auto focus = [boxThread] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(boxThread, &info) ? info.hwndFocus : nullptr;
  };
  std::atomic<bool> besideActivated{false}, keptByBox{false};
  std::thread system([&] {
    const DWORD end = GetTickCount() + BoxReader::kTimeoutMs;
    HWND box = nullptr;
    while (!(box = BoxReader::OwnBox("Test caption")) && int32_t(end - GetTickCount()) > 0) Sleep(10);
    if (!box) return;
    besideActivated = SetForegroundWindow(beside) != FALSE;
    DWORD_PTR ignored = 0;  // a round trip: the box's thread has taken the activation
    SendMessageTimeoutA(beside, WM_NULL, 0, 0, SMTO_NORMAL, BoxReader::kTimeoutMs, &ignored);
    while (int32_t(end - GetTickCount()) > 0 && !keptByBox) {
      keptByBox = GetForegroundWindow() == box && focus() == GetDlgItem(box, IDNO);
      Sleep(10);
    }
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), LPARAM(GetDlgItem(box, IDNO)));
  });
  EXPECT_EQ(QsaMessageBox("Quit anyway?", kQsaBoxYesNo, "Test caption", owner, 2), kQsaAnsweredNo);
  system.join();
  EXPECT_TRUE(besideActivated);
  EXPECT_TRUE(keptByBox) << "the box is not in front with its default button focused after another window of its "
                            "thread was made active";
  DestroyWindow(beside);
  DestroyWindow(owner);
}

// A box opens over the window it belongs to, wherever that window is on
// the screen (the system alone puts it in the middle of the screen), and
// stays inside the screen: over a window at the top left, over one at the
// bottom right, and over the top-level window of a child given as owner.
TEST(MessageBoxes, ABoxOpensOverItsWindowInsideTheScreen) {
  QsaSetMessageCaption("Test caption");
  RECT screen{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
  const struct {
    const char* where;
    int left, top;
    bool child;
  } windows[] = {{"top left", screen.left, screen.top, false},
                 {"bottom right", screen.right - 320, screen.bottom - 200, false},
                 {"child of a window at the top left", screen.left + 10, screen.top + 10, true}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.where);
    HWND window = CreateWindowA("STATIC", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, w.left, w.top, 420, 320, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HWND owner = w.child ? CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 300, 200, 40, 20, window, nullptr,
                                         nullptr, nullptr)
                         : window;
    static HWND shownOwner;
    shownOwner = owner;
    BoxReader reader;
    ShowAndRead(reader, [] { return QsaMessageBox("Saved.", kQsaBoxInformation, nullptr, shownOwner, 0); });
    RECT over{};
    GetWindowRect(window, &over);
    const RECT& box = reader.place;
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    ASSERT_GT(boxWidth, 0);
    // Centred over the window, except where the screen's edge holds it in.
    const auto centred = [](LONG low, LONG high, LONG from, LONG to, int size) {
      return std::max<LONG>(low, std::min<LONG>((from + to - size) / 2, high - size));
    };
    EXPECT_NEAR(box.left, centred(screen.left, screen.right, over.left, over.right, boxWidth), 1);
    EXPECT_NEAR(box.top, centred(screen.top, screen.bottom, over.top, over.bottom, boxHeight), 1);
    RECT common{};
    EXPECT_TRUE(IntersectRect(&common, &box, &over)) << "the box lies over its window";
    DestroyWindow(window);
  }
  QsaSetMessageCaption(nullptr);
}

// A long unbroken file name (a path near the system's limit gives one, or
// a name of 126 Cyrillic letters, which is too long under Wine, or of 120
// Chinese ones) is broken into lines: the box stays inside the screen,
// where the system alone widened it to the name and cut off its end (1345
// pixels of a screen of 1280 for the Cyrillic name, measured as the UTF-8
// bytes' Latin letters), and it shows the whole text, line breaks in the
// name aside.
TEST(MessageBoxes, ALongUnbrokenNameWrapsInsideTheScreen) {
  QsaSetMessageCaption("Test caption");
  RECT screen{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
  std::string latin, cyrillic, chinese;
  while (latin.size() < 240) latin += "Glossy_photo_paper_";
  for (int i = 0; i < 126; ++i) cyrillic += "\xD0\x96";  // "Zhe"
  for (int i = 0; i < 120; ++i) chinese += "\xE6\xB8\xAC";
  for (const std::string& name : {latin, cyrillic, chinese}) {
    const std::string text = "The file \"" + name + ".icc\" could not be saved in C:\\Profiles: the disk is full.";
    SCOPED_TRACE(text);
    BoxReader reader;
    static const std::string* shown;
    shown = &text;
    ShowAndRead(reader, [] { return QsaMessageBox(shown->c_str(), kQsaBoxError, nullptr, nullptr, 0); });
    const RECT& box = reader.place;
    EXPECT_GT(box.right, box.left);
    EXPECT_GE(box.left, screen.left);
    EXPECT_LE(box.right, screen.right) << "the box is " << box.right - box.left << " pixels wide";
    std::string read = reader.text;
    read.erase(std::remove(read.begin(), read.end(), '\n'), read.end());
    EXPECT_EQ(read, text);
  }
  QsaSetMessageCaption(nullptr);
}
