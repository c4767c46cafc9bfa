// Dialogs under Wine laid out by "GUISettings.txt", coming back where they
// were left (on a second screen too), with a background picture, and
// hosted in the main frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/kesa_view.h"
#include "framework/core/main_object.h"
#include "framework/core/object_list.h"
#include "framework/core/tests/main_frame_fixture.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/gui_settings.h"
#include "framework/dialogs/picture_services_win32.h"
#include "framework/dialogs/window_position_win32.h"
#include "framework/platform/drawing_port_win32.h"
#include "outside/appframe/application.h"
#include "outside/appframe/frame_window.h"

namespace {

// The number 500 is also the key of the dialog's saved position and, spelled out as text, the
// section name in the settings file written below; all of them must change together.
constexpr int16_t kLayoutDialog = 500;
constexpr int16_t kHostedDialog = 501;

// Starts from zeros, so a missing item, for which GetItemRect writes nothing, reads as an empty
// rectangle at the origin.
QsaRect ItemRect(TDialog& dialog, int32_t item) {
  QsaRect rect{};
  dialog.GetItemRect(item, &rect);
  return rect;
}

QsaRect WindowRect(HWND window) {
  QsaRect rect{};
  QsaGetWindowScreenRect(window, &rect);
  return rect;
}

// A dialog that remembers its position when it closes.
class RememberingDialog : public TDialog {
 public:
  // The position mode is set before any Create, so that the first opening already looks for a
  // saved place.
  explicit RememberingDialog(int16_t id = kLayoutDialog) : TDialog(id) { SetPositionMode(1); }
  void Close() override {
    // Saved ahead of the base Close, while there is still a window to measure.
    SavePosition();
    TDialog::Close();
  }
};

// Screens the tests present: the system's primary and a second one right of it.
bool gTwoScreens = false;
// QsaRect initialisers run top, left, bottom, right. On a 1024 x 768 system the screens are {0, 0,
// 768, 1024} and {0, 1024, 768, 2048}. The flag is read at each call, so a test can add or remove
// the second screen while the function stays installed.
std::vector<QsaRect> TestScreens() {
  QsaRect primary{0, 0, int16_t(GetSystemMetrics(SM_CYSCREEN)), int16_t(GetSystemMetrics(SM_CXSCREEN))};
  std::vector<QsaRect> screens{primary};
  if (gTwoScreens) screens.push_back(QsaRect{0, primary.right, primary.bottom, int16_t(2 * primary.right)});
  return screens;
}

// Gives each test a main object with loaded preferences but no remembered dialog positions, and
// replaces the system's screen list with TestScreens. The tests then write positions through
// dialogs or straight into the settings and look at where the next window opens.
class PositionMemory : public testing::Test {
 protected:
  void SetUp() override {
    main_ = new TMainObj;
    main_->LoadPreferences();
    ASSERT_NE(main_->GetPreferences(), nullptr);
    // Positions left in the preferences by an earlier test or run would otherwise decide where the
    // dialogs open.
    QsaRemoveProperty(main_->GetPreferences(), "Dialogs");
    QsaSetScreenRectsProc(TestScreens);
  }
  // gtest calls this even when the ASSERT in SetUp fails. The screen function and the flag are
  // global, so they are put back for the tests that follow.
  void TearDown() override {
    QsaSetScreenRectsProc(nullptr);
    gTwoScreens = false;
    delete main_;
  }
  // Opens the dialog, moves it, closes it and opens it again.
  QsaRect MovedClosedAndOpened(int16_t left, int16_t top) {
    // One object is opened twice: the first Close saves the moved place and the second Create has
    // to find it. The checks are EXPECT because gtest's ASSERT macros return without a value and
    // cannot stand in a function that returns a rectangle.
    RememberingDialog dialog;
    EXPECT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    SetWindowPos(dialog.GetHWND(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.Close();
    EXPECT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    QsaRect rect = WindowRect(dialog.GetHWND());
    dialog.Close();
    return rect;
  }
  TMainObj* main_ = nullptr;
};

TEST_F(PositionMemory, DialogComesBackWhereItWasLeft) {
  QsaRect rect = MovedClosedAndOpened(300, 200);
  EXPECT_EQ(rect.left, 300);
  EXPECT_EQ(rect.top, 200);
  char key[64];
  std::snprintf(key, sizeof key, "%d", kLayoutDialog);
  const char* saved =
      QsaGetStringProperty(QsaGetSubTree(QsaGetSubTree(main_->GetPreferences(), "Dialogs"), key), "Position", "");
  char expected[64];
  // The saved text holds left, top, right and bottom. The far corner depends on the template's
  // size, so it is taken from the reopened window instead of being written out.
  std::snprintf(expected, sizeof expected, "300 200 %d %d", rect.right, rect.bottom);
  EXPECT_STREQ(saved, expected);
}

TEST_F(PositionMemory, OnTheSecondScreenWhileItExists) {
  int16_t right = int16_t(GetSystemMetrics(SM_CXSCREEN));
  gTwoScreens = true;
  // With a primary screen 1024 wide the dialog is left at 1124, wholly outside the primary, and
  // may return there as long as the second screen is listed.
  QsaRect rect = MovedClosedAndOpened(int16_t(right + 100), 50);
  EXPECT_EQ(rect.left, right + 100);
  EXPECT_EQ(rect.top, 50);

  gTwoScreens = false;  // the second screen is gone: the dialog stays on the primary
  RememberingDialog dialog;
  ASSERT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  // The saved place still lies beyond the primary's right edge; the dialog must end before that
  // edge instead of opening out of sight.
  EXPECT_LT(WindowRect(dialog.GetHWND()).right, right);
  dialog.Close();
}

// Checks the limit itself: on a screen 1024 wide, "824 10 1024 110" is refused while "823 10 1023
// 110" is restored. It then goes through the answers to malformed, missing and null input, and
// restoring with the size kept.
TEST_F(PositionMemory, RightEdgeAtTheScreenWidthIsNotRestored) {
  int16_t width = int16_t(GetSystemMetrics(SM_CXSCREEN));
  QsaPropertyTree* settings = QsaGetDialogSettings(kLayoutDialog);
  // Both entries must be int16_t, as a braced list of mixed types does not compile; width - 1
  // alone would be an int.
  for (int16_t right : {width, int16_t(width - 1)}) {
    char text[64];
    std::snprintf(text, sizeof text, "%d 10 %d 110", right - 200, right);
    QsaSetStringProperty(settings, "Position", text);
    TDialog dialog(kLayoutDialog);
    dialog.SetPositionMode(1);
    ASSERT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    QsaRect rect = WindowRect(dialog.GetHWND());
    // Compares two truth values: the edge is the saved one exactly when it lies below the screen
    // width.
    EXPECT_EQ(rect.right == right, right < width) << right;
    dialog.Close();
  }
  HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Three numbers are one short of a rectangle, and the answer is the same as for an absent entry.
  QsaSetStringProperty(settings, "Broken", "1 2 3");
  EXPECT_EQ(QsaRestoreWindowRect(window, settings, "Broken", false), kQsaStringMissing);
  EXPECT_EQ(QsaRestoreWindowRect(window, settings, "Missing", false), kQsaStringMissing);
  EXPECT_EQ(QsaRestoreWindowRect(nullptr, settings, "Position", false), kQsaBadArgument);
  EXPECT_EQ(QsaSaveWindowRect(window, nullptr, "Position"), kQsaBadArgument);
  // Keep size moves only the top-left corner.
  QsaSetStringProperty(settings, "Corner", "40 30 41 31");
  // The window is 10 wide, so its right edge becomes 40 + 10 = 50; the saved 41 is ignored.
  EXPECT_EQ(QsaRestoreWindowRect(window, settings, "Corner", true), kQsaOk);
  QsaRect moved = WindowRect(window);
  EXPECT_EQ(moved.left, 40);
  EXPECT_EQ(moved.right, 50);
  DestroyWindow(window);
}

TEST_F(PositionMemory, AnchoredDialogSitsBesideItsAnchorUntilAPositionIsSaved) {
  TDialog anchor(kLayoutDialog);
  ASSERT_EQ(anchor.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  SetWindowPos(anchor.GetHWND(), nullptr, 400, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  QsaRect anchorRect = WindowRect(anchor.GetHWND());
  // Side 0 puts the dialog to the left with a gap of 5, side 1 directly at the right edge. Side 1
  // has to come last: it saves its position, and a saved position would override the anchor in a
  // later pass.
  for (int32_t side : {0, 1}) {
    TDialog placed(200);  // another template, no saved position
    placed.SetPositionMode(1);
    placed.SetAnchor(&anchor, side);
    ASSERT_EQ(placed.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    QsaRect rect = WindowRect(placed.GetHWND());
    EXPECT_EQ(rect.top, anchorRect.top);
    if (side == 0) {
      EXPECT_EQ(rect.right, anchorRect.left - 5);
    } else {
      EXPECT_EQ(rect.left, anchorRect.right);
      EXPECT_EQ(rect.bottom, anchorRect.bottom + 1);
      placed.SavePosition();
    }
    placed.Close();
  }
  TDialog again(200);
  again.SetPositionMode(1);
  again.SetAnchor(&anchor, 0);
  ASSERT_EQ(again.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  EXPECT_EQ(WindowRect(again.GetHWND()).left, anchorRect.right);  // the saved place of side 1 wins
  again.Close();
  anchor.Close();
}

// The cases build on each other because the window is not reset: the right edge goes from 110 to
// 125 and then to 85, the bottom from 70 to 75 and then to 45. Reordering them changes the
// expected values.
TEST(WindowUtilities, GrowIconAndItemRectangles) {
  HWND window = CreateWindowA("STATIC", "", WS_POPUP, 10, 20, 100, 50, nullptr, nullptr, nullptr, nullptr);
  // For a child window the menu argument carries the item id, here 5, by which QsaGetItemRectIn
  // finds it.
  HWND item = CreateWindowA("STATIC", "", WS_CHILD, 7, 8, 30, 20, window, HMENU(5), nullptr, nullptr);
  struct Case {
    int32_t dx, dy;
    QsaRect expected;
  } cases[] = {{15, 5, {20, 10, 75, 125}}, {-40, -30, {20, 10, 45, 85}}};  // negative values shrink
  for (const Case& c : cases) {
    EXPECT_EQ(QsaGrowWindow(window, c.dx, c.dy), kQsaOk);
    QsaRect rect = WindowRect(window);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    EXPECT_EQ(rect.left, 10);
  }
  // The child starts at 7 and is 30 wide, so growing it by 10 puts its right edge at 47.
  QsaGrowWindow(item, 10, 0);  // a child keeps its place in the parent
  QsaRect inParent{};
  QsaGetItemRectIn(window, 5, &inParent);
  EXPECT_EQ(inParent.left, 7);
  EXPECT_EQ(inParent.right, 47);
  // There is no item 6, so the rectangle must come back as it went in; its last initialiser is the
  // right edge.
  QsaRect untouched{1, 2, 3, 4};
  QsaGetItemRectIn(window, 6, &untouched);
  EXPECT_EQ(untouched.right, 4);
  EXPECT_EQ(QsaSetWindowIcon(window, 4242), kQsaOleFailed);
  EXPECT_EQ(QsaSetWindowIcon(window, 100), kQsaOk);  // the test dialog's icon
  EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
  DestroyWindow(window);
}

// Writes a settings file, loads it and checks the item places it gives to dialog 500. The file is
// deleted straight after loading, so both the first layout and the repeated one come from what was
// loaded.
TEST(DialogLayout, ItemsAndColoursFromTheSettingsFile) {
  FILE* file = std::fopen("GUISettings.txt", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(
      "PanelBlue = \"0 0 128\"\n"
      "\"500\" = {\n\tunitx = 4\n\tbgcolor = \"10 20 30\"\n"
      "\t\"3\" = {\n\t\tx = 10\n\t\tw = 20\n\t}\n"
      "\t\"7-5,9\" = {\n\t\tx = 2\n\t\tfgcolor = \"PanelBlue\"\n\t}\n"
      "\t\"0,4\" = {\n\t\tx = 50\n\t}\n}\n",
      file);
  std::fclose(file);
  ASSERT_EQ(QsaLoadGuiSettings(), kQsaOk);
  std::remove("GUISettings.txt");

  TDialog dialog(kLayoutDialog);
  ASSERT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  int32_t base = LOWORD(GetDialogBaseUnits());
  QsaRect three = ItemRect(dialog, 3);
  // With unitx = 4, x counts quarters of the horizontal base unit. For a base of 8, item 3 runs
  // from 10 * 8 / 4 = 20 to (10 + 20) * 8 / 4 = 60.
  EXPECT_EQ(three.left, 10 * base / 4);
  EXPECT_EQ(three.right, 30 * base / 4);
  EXPECT_EQ(ItemRect(dialog, 9).left, 2 * base / 4);
  // In "7-5,9" the range runs backwards and places nothing, while the 9 after it still counts. In
  // the list that starts with 0, item 4 is not placed either.
  QsaRect untouched[3] = {ItemRect(dialog, 4), ItemRect(dialog, 5), ItemRect(dialog, 7)};
  for (const QsaRect& rect : untouched) EXPECT_NE(rect.left, 2 * base / 4);
  EXPECT_NE(ItemRect(dialog, 4).left, 50 * base / 4);
  QsaRGB back{};
  dialog.GetBackColor(&back);
  EXPECT_EQ(back.green, 20);

  // Command 407 applies the layout again.
  QsaRect moved{0, 0, 10, 10};
  // Moves item 3 away first, so that finding it back at its place proves the command did the work.
  dialog.SetItemRect(3, &moved);
  EXPECT_EQ(QsaSendCommandTo(&dialog, kQsaCmdApplyLayout, 0), kQsaOk);
  EXPECT_EQ(ItemRect(dialog, 3).left, 10 * base / 4);
  dialog.Close();
}

// A picture service that makes a plain red bitmap of 8 x 4 and draws with GDI.
QsaStatus RedBitmap(int32_t, const char* name, HWND, HBITMAP* out, HMODULE) {
  *out = nullptr;
  // A null name becomes empty text first, since building a std::string from null is undefined.
  if (std::string(name ? name : "") != "Red") return kQsaAnsweredNo;
  // 32 pixels are 8 x 4. In a 32-bit pixel red sits in bits 16 to 23, the reverse of a COLORREF,
  // where RGB(255, 0, 0) is 0x000000FF.
  std::vector<uint32_t> pixels(32, 0x00FF0000);
  *out = CreateBitmap(8, 4, 1, 32, pixels.data());
  return kQsaOk;
}
QsaStatus DrawAt(HBITMAP bitmap, QsaRect destination) {
  HDC memory = CreateCompatibleDC(QsaGetDrawingDC());
  HGDIOBJ old = SelectObject(memory, bitmap);
  StretchBlt(QsaGetDrawingDC(), destination.left, destination.top, destination.right - destination.left,
             destination.bottom - destination.top, memory, 0, 0, 8, 4, SRCCOPY);
  // The bitmap must be deselected before its memory DC goes, as GDI will not delete a bitmap that
  // is still selected.
  SelectObject(memory, old);
  DeleteDC(memory);
  return kQsaOk;
}
QsaStatus DrawIn(HBITMAP bitmap, HWND, QsaRect destination, QsaRect, QsaRect, bool) {
  return DrawAt(bitmap, destination);
}
const QsaPictureServices kServices{RedBitmap, DrawAt, DrawIn};

// Follows the picture call through its answers: not implemented without a service, the service's
// own refusal passed on with no picture kept, then success. With the last argument true the item's
// height follows the 8 x 4 picture: a width of 101 gives 50, as the division drops the remainder.
TEST(DialogLayout, BackgroundPictureFillsItsItemAndKeepsTheAspect) {
  TDialog dialog(kLayoutDialog);
  ASSERT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  EXPECT_EQ(dialog.SetBackgroundPicture(99, 0, "Red", nullptr, false), kQsaNotImplemented);
  QsaSetPictureServices(&kServices);
  EXPECT_EQ(dialog.SetBackgroundPicture(99, 0, "Missing", nullptr, false), kQsaAnsweredNo);
  EXPECT_EQ(dialog.GetBackgroundPicture(), nullptr);
  ASSERT_EQ(dialog.SetBackgroundPicture(99, 0, "Red", nullptr, true), kQsaOk);
  QsaRect item = ItemRect(dialog, 99);
  EXPECT_EQ(item.bottom - item.top, (item.right - item.left) * 4 / 8);
  dialog.Show();
  // Paints at once instead of waiting for a message loop, so the pixel read below is already
  // drawn; the window has to be shown for that.
  RedrawWindow(dialog.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(dialog.GetHWND());
  EXPECT_EQ(GetPixel(dc, (item.left + item.right) / 2, (item.top + item.bottom) / 2), RGB(255, 0, 0));
  ReleaseDC(dialog.GetHWND(), dc);
  dialog.Close();
  QsaSetPictureServices(nullptr);
}

class HostedDialog : public TDialog {
 public:
  HostedDialog() : TDialog(kHostedDialog) {}
  QsaStatus OnSize() override {
    // Counts the calls and still runs the base handling, so the layout under test stays the real
    // one.
    ++sizes;
    return TDialog::OnSize();
  }
  int sizes = 0;
};

class MainFrameHosting : public MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    // The base SetUp must run first, as it provides frame_; TearDown clears the owner before the
    // base class takes the frame down.
    QsaSetOwnerWindow(frame_->GetHandle());
  }
  void TearDown() override {
    QsaSetOwnerWindow(nullptr);
    MainFrameFixture::TearDown();
  }
};

TEST_F(MainFrameHosting, AttachedDialogFollowsTheViewAndBecomesActive) {
  HostedDialog dialog;
  EXPECT_EQ(QsaAttachDialog(&dialog, CKesaView::kFollowView, 0), kQsaOk);
  HWND window = dialog.GetHWND();
  ASSERT_NE(window, nullptr);
  auto* view = dynamic_cast<CKesaView*>(frame_->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GetParent(window), view->GetHandle());
  EXPECT_EQ(view->GetHostedWindow(), window);
  EXPECT_EQ(QsaFindHostFrame(window), frame_->GetHandle());
  EXPECT_EQ(QsaFindHostFrame(frame_->GetHandle()), nullptr);

  // Attaching may already have sized the dialog, so only the increase after this point counts.
  int before = dialog.sizes;
  SetWindowPos(frame_->GetHandle(), nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_GT(dialog.sizes, before);  // the view's size change reached Resize
  QsaRect hosted = WindowRect(window);
  SIZE client = ClientSize(view->GetHandle());
  EXPECT_EQ(hosted.right - hosted.left, client.cx);
  EXPECT_EQ(hosted.bottom - hosted.top, client.cy);

  // Cleared first, so that the dialog can have become active again only through the view's
  // activation.
  QsaSetActiveDialog(nullptr);
  view->OnActivateView(true);
  EXPECT_EQ(QsaGetActiveDialog(), &dialog);
  dialog.Close();
}

// Here the frame adapts to the dialog, the reverse of following the view: it takes over the title,
// stops being resizable, and its client area gets exactly the dialog's size.
TEST_F(MainFrameHosting, DialogFlaggedForTheFrameGivesItItsTitle) {
  HostedDialog dialog;
  ASSERT_EQ(dialog.Create(kQsaDialogInFrame | kQsaDialogInFrameMode2, nullptr, 0, 0), kQsaOk);
  ASSERT_NE(dialog.GetHWND(), nullptr);
  EXPECT_EQ(QsaFindHostFrame(dialog.GetHWND()), frame_->GetHandle());
  char title[64] = {};
  GetWindowTextA(frame_->GetHandle(), title, sizeof title);
  EXPECT_STREQ(title, "Hosted page");
  EXPECT_FALSE(frame_->IsResizable());
  SIZE client = ClientSize(frame_->GetHandle());
  QsaRect hosted = WindowRect(dialog.GetHWND());
  EXPECT_EQ(client.cx, hosted.right - hosted.left);
  EXPECT_EQ(client.cy, hosted.bottom - hosted.top);
  dialog.Close();
}

}  // namespace
