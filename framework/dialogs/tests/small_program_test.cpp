// The small programs' frame, menu commands through the dialog procedure
// and the item fonts, under Wine.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/object_list.h"
#include "framework/core/tests/property_tree_fixtures.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/picture_control_win32.h"
#include "framework/dialogs/small_frame_win32.h"

namespace {

constexpr int16_t kSmallProgramItemsDialog = 100;  // of test_dialogs.rc
constexpr int32_t kButton = 3;

class MenuEventRecorder : public TQsaObject {
 public:
  int16_t menu = 0, item = 0;
  QsaStatus OnMenuCommand(TQsaEvent* event) override {
    menu = event->GetMenu();
    item = event->GetItem();
    return kQsaHandled;
  }
};

class RecordingMainObj : public TMainObj {
 public:
  std::vector<int32_t> commands;
  void SetFlags(int32_t flags) { SetStartupFlags(flags); }
  QsaStatus HandleCommand(TQsaEvent*, int32_t command) override {
    if (command != kQsaCommandUpdateMenus) commands.push_back(command);
    return kQsaOk;
  }
};

// A hidden frame of the small programs; it deletes itself with its window.
CSmallProgramFrame* NewFrameObject(QsaPropertyTree* settings) {
  auto* frame = new CSmallProgramFrame(settings);
  EXPECT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  return frame;
}
HWND NewFrame(QsaPropertyTree* settings) { return NewFrameObject(settings)->GetHandle(); }

void SetControlKey(bool down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

RECT WindowScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// The items dialog of the test resources, hidden; its template holds
// common controls.
QsaStatus CreateItemsDialog(TDialog& dialog) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  return dialog.Create(kQsaDialogHidden, nullptr, 0, 0);
}

LOGFONTA ItemFont(TDialog& dialog, int32_t item) {
  LOGFONTA font{};
  GetObjectA(HFONT(SendDlgItemMessageA(dialog.GetHWND(), item, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

}  // namespace

// The test program has no string resource 6.
TEST(SmallProgramFrame, OpensAt350By160CentredAndAStoredWindowWins) {
  TreePtr settings = NewTree();
  HWND frame = NewFrame(settings.get());
  RECT rect = WindowScreenRect(frame), desktop = WindowScreenRect(GetDesktopWindow());
  EXPECT_EQ(rect.right - rect.left, 350);
  EXPECT_EQ(rect.bottom - rect.top, 160);
  EXPECT_EQ(rect.left, (desktop.right - 350) / 2);
  EXPECT_EQ(rect.top, (desktop.bottom - 160) / 2);
  // Fitted to a larger view it stays centred.
  SetWindowPos(frame, nullptr, 0, 0, 700, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  rect = WindowScreenRect(frame);
  EXPECT_EQ(rect.left, (desktop.right - 700) / 2);
  EXPECT_EQ(rect.top, (desktop.bottom - 250) / 2);
  SetWindowPos(frame, nullptr, 12, 34, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  rect = WindowScreenRect(frame);
  EXPECT_EQ(rect.left, (desktop.right - 300) / 2);
  MoveWindow(frame, 12, 34, 300, 200, FALSE);
  DestroyWindow(frame);
  EXPECT_STREQ(QsaGetStringProperty(settings.get(), "Window", ""), "12 34 312 234");

  frame = NewFrame(settings.get());
  rect = WindowScreenRect(frame);
  EXPECT_EQ(rect.left, 12);
  EXPECT_EQ(rect.top, 34);
  EXPECT_EQ(rect.right, 312);
  EXPECT_EQ(rect.bottom, 234);
  SetWindowPos(frame, nullptr, 0, 0, 700, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowScreenRect(frame).left, 12);
  DestroyWindow(frame);
}

TEST(SmallProgramFrame, CloseRequestBecomesTheQuitCommandAndSizeStaysFixed) {
  RecordingMainObj mainObject;
  mainObject.SetFlags(0x19);  // Vxnudge's: no bars
  HWND frame = NewFrame(nullptr);
  SendMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(frame));
  EXPECT_EQ(mainObject.commands, std::vector<int32_t>{kQsaCommandQuit});
  RECT proposed{0, 0, 900, 900};
  SendMessageA(frame, WM_SIZING, WMSZ_BOTTOMRIGHT, LPARAM(&proposed));
  const RECT now = WindowScreenRect(frame);
  EXPECT_EQ(proposed.right - proposed.left, now.right - now.left);
  EXPECT_EQ(proposed.bottom - proposed.top, now.bottom - now.top);
  DestroyWindow(frame);
}

// The bars the start-up flags ask for; the test program has no tool bar
// pictures (bitmap 128), so a frame asking for a tool bar is not made.
TEST(SmallProgramFrame, StartupFlagsAskForTheBars) {
  const struct {
    int32_t flags;
    bool made, statusBar;
  } cases[] = {{0x19, true, false}, {0x18 | kQsaStartStatusBar, true, true}, {0x18 | kQsaStartToolBar, false, false}};
  for (const auto& c : cases) {
    RecordingMainObj mainObject;
    mainObject.SetFlags(c.flags);
    auto* frame = new CSmallProgramFrame(nullptr);
    EXPECT_EQ(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr), c.made) << c.flags;
    if (!c.made) continue;
    EXPECT_EQ(GetDlgItem(frame->GetHandle(), kQsaStatusBarId) != nullptr, c.statusBar) << c.flags;
    EXPECT_EQ(GetDlgItem(frame->GetHandle(), kQsaToolBarId), nullptr) << c.flags;
    DestroyWindow(frame->GetHandle());
  }
}

// Menu command 1203 arrives as menu 12, item 3 from a dialog and from the frame.
TEST(SmallProgramFrame, MenuCommandsBecomeMenuEvents) {
  MenuEventRecorder recorder;
  TDialog dialog(kSmallProgramItemsDialog);
  ASSERT_EQ(CreateItemsDialog(dialog), kQsaOk);
  SendMessageA(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(1203, 0), 0);
  EXPECT_EQ(recorder.menu, 12);
  EXPECT_EQ(recorder.item, 3);
  dialog.Close();

  HWND frame = NewFrame(nullptr);
  // The platform's own ids are no menu commands.
  const struct {
    UINT id;
    int16_t menu, item;
  } cases[] = {{4507, 45, 7}, {57601, 576, 1}, {57665, 0, 0}, {57668, 576, 68}, {57669, 0, 0}, {61536, 0, 0}};
  for (const auto& c : cases) {
    recorder.menu = recorder.item = 0;
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    EXPECT_EQ(recorder.menu, c.menu) << c.id;
    EXPECT_EQ(recorder.item, c.item) << c.id;
  }
  DestroyWindow(frame);
}

// Pressing Control+letter or Control+digit runs the menu item that shows
// it as its shortcut, on the press as the system's accelerators do: the
// key's release and its repeats run nothing more.  Other keys are left to
// the window.
TEST(SmallProgramFrame, ControlShortcutsRunTheirMenuItems) {
  MenuEventRecorder recorder;
  CSmallProgramFrame* frame = NewFrameObject(nullptr);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1205, "&Close\tCtrl+5");
  AppendMenuA(file, MF_STRING, 1207, "&Quit\tCtrl+Q");
  AppendMenuA(bar, MF_POPUP, UINT_PTR(file), "&File");
  SetMenu(frame->GetHandle(), bar);
  constexpr LPARAM kRepeat = LPARAM(1) << 30;
  const struct {
    UINT message;
    WPARAM key;
    LPARAM flags;
    bool control;
    bool handled;
    int16_t menu, item;
  } cases[] = {{WM_KEYDOWN, '5', 0, true, true, 12, 5},      {WM_KEYDOWN, 'Q', 0, true, true, 12, 7},
               {WM_KEYDOWN, 'Z', 0, true, false, 0, 0},      {WM_KEYDOWN, 'Q', 0, false, false, 0, 0},
               {WM_KEYDOWN, 'Q', kRepeat, true, false, 0, 0}, {WM_KEYUP, 'Q', kRepeat, true, false, 0, 0},
               // As the system gives keys while no window has the focus.
               {WM_SYSKEYDOWN, 'Q', 0, true, true, 12, 7},   {WM_SYSKEYDOWN, 'Q', 0, false, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.message == WM_KEYUP ? "release of " : c.flags ? "repeat of " : "press of ") +
                 char(c.key) + (c.control ? " with Control" : "") + (c.message == WM_SYSKEYDOWN ? " as a system key" : ""));
    recorder.menu = recorder.item = 0;
    SetControlKey(c.control);
    MSG message{frame->GetHandle(), c.message, c.key, c.flags};
    EXPECT_EQ(frame->PreTranslateMessage(&message), c.handled);
    EXPECT_EQ(recorder.menu, c.menu);
    EXPECT_EQ(recorder.item, c.item);
  }
  SetControlKey(false);
  DestroyWindow(frame->GetHandle());
}

TEST(ControlFonts, BoldAndPointSizeComeFromTheDialogFont) {
  TDialog dialog(kSmallProgramItemsDialog);
  ASSERT_EQ(CreateItemsDialog(dialog), kQsaOk);
  LOGFONTA own{};
  GetObjectA(HFONT(SendMessageA(dialog.GetHWND(), WM_GETFONT, 0, 0)), sizeof own, &own);
  ASSERT_NE(own.lfWeight, FW_BOLD);

  dialog.SetControlBold(kButton, 1);
  LOGFONTA bold = ItemFont(dialog, kButton);
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
  EXPECT_EQ(bold.lfHeight, own.lfHeight);
  EXPECT_STREQ(bold.lfFaceName, own.lfFaceName);

  dialog.SetControlFontSize(kButton, 18);
  LOGFONTA large = ItemFont(dialog, kButton);
  EXPECT_EQ(large.lfHeight, dialog.PointsToFontHeight(18));
  EXPECT_NE(large.lfHeight, own.lfHeight);

  dialog.SetControlBold(kButton, 0);
  EXPECT_EQ(ItemFont(dialog, kButton).lfHeight, own.lfHeight);
  EXPECT_EQ(ItemFont(dialog, kButton).lfWeight, own.lfWeight);
  // Items outside 0-99 are left alone.
  dialog.SetControlBold(100, 1);
  dialog.SetControlFontSize(-1, 30);
  dialog.Close();
}

// A JPEG file made by an independent image tool becomes the control's
// bitmap at its own size; what is no picture leaves the shown one.
TEST(PictureControl, LoadsAPictureFileAndKeepsItOnFailure) {
  TDialog dialog(kSmallProgramItemsDialog);
  ASSERT_EQ(CreateItemsDialog(dialog), kQsaOk);
  TDisplayDataPictureCntrl picture;
  ASSERT_EQ(picture.Attach(&dialog, kButton), kQsaOk);
  EXPECT_TRUE(picture.IsWindowless());
  ASSERT_EQ(picture.LoadPicture((std::string(TEST_PICTURE_DIR) + "/gradient.jpg").c_str()), kQsaOk);
  HBITMAP shown = picture.GetBitmap();
  BITMAP info{};
  ASSERT_TRUE(GetObjectA(shown, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 40);
  EXPECT_EQ(info.bmHeight, 30);
  EXPECT_EQ(picture.LoadPicture((std::string(TEST_PICTURE_DIR) + "/no-such-picture.jpg").c_str()), kQsaOpenFailed);
  EXPECT_EQ(picture.LoadPicture((std::string(SUITE_TEST_DIR) + "/tests/small_program_test.cpp").c_str()), kQsaDecodeFailed);
  EXPECT_EQ(picture.LoadPicture(nullptr), kQsaNullPath);
  EXPECT_EQ(picture.GetBitmap(), shown);
  dialog.Close();
}
