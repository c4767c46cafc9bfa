// The wizard core's side of the framework: factory, main frame, menus,
// menu commands and the screen handler.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/tests/box_reader.h"
#include "framework/core/object_list.h"
#include "framework/core/registry_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "outside/appframe/application.h"
#include "outside/appframe/tests/file_drop.h"
#include "outside/appframe/tests/status_text.h"
#include "wizard/core/main_frame.h"
#include "wizard/core/vx_main_object.h"
#include "wizard/core/vx_menus.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {

// A main object that notes the commands it gets instead of acting on them
// (apart from the menu update and its close query).
class RecordingMainObj : public TMainObj {
 public:
  std::vector<int32_t> commands;
  void SetFlags(int32_t flags) { SetStartupFlags(flags); }
  // Every command is answered with kQsaOk and not passed to the base class, so a quit or About
  // command leaves just a number in the list. The two left out are queries of the menu update and
  // closing; noting them would upset the exact lists the tests compare.
  QsaStatus HandleCommand(TQsaEvent*, int32_t command) override {
    if (command != kQsaCommandUpdateMenus && command != kQsaCommandCloseQuery) commands.push_back(command);
    return kQsaOk;
  }
};

class MenuEventRecorder : public TQsaObject {
 public:
  // Both stay 0 until an event arrives, so a test that finds its numbers here knows the event was
  // delivered. The tests only construct the recorder and never hand it to anyone: being a live
  // TQsaObject is enough to be reached.
  int16_t menu = 0, item = 0;
  QsaStatus OnMenuCommand(TQsaEvent* event) override {
    menu = event->GetMenu();
    item = event->GetItem();
    return kQsaHandled;
  }
};

std::string ItemText(HMENU menu, UINT id) {
  // The buffer starts zeroed, so an id the menu does not hold gives an empty string. MF_BYCOMMAND
  // looks the item up by its command id, not by its position.
  char text[128] = {};
  GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

}  // namespace

// The object made by the factory must also be the first in the object list, as commands without a
// target depend on finding it. Release gives it up at the end so that the next test starts without
// it.
TEST(WizardMainObject, FactoryMakesOrvixPilotAsListHead) {
  TMainObj* mainObject = QsaCreateMainObject();
  ASSERT_NE(mainObject, nullptr);
  char name[200];
  EXPECT_STREQ(mainObject->GetName(name, sizeof name), "Orvix Pilot");
  // With 0x18 the frame gets neither a status bar nor a tool bar, as the first case of
  // StartupFlagsAskForTheStatusBarAndTheToolBar shows.
  EXPECT_EQ(mainObject->GetStartupFlags(), 0x18);
  EXPECT_EQ(QsaGetFirstObject(), mainObject);
  mainObject->Release();
}

TEST(WizardMenus, FileAndHelpItemsWithTheirShortcutsAndCommands) {
  QsaLoadStrings("English");
  // The main object must exist before the help item is chosen below, since that command is noted
  // by it.
  RecordingMainObj mainObject;
  TVxFileMenu file;
  TVxHelpMenu help;
  ASSERT_EQ(file.Build(), kQsaOk);
  ASSERT_EQ(help.Build(), kQsaOk);
  // An item's id is its menu number times 100 plus its place in the menu: 12901 is item 1 of menu
  // 129, and 30103 is item 3 of menu 301.
  EXPECT_EQ(ItemText(file.GetHandle()->menu, 12901), "&Quit\tCtrl+Q");
  EXPECT_EQ(ItemText(help.GetHandle()->menu, 30103), "&About Orvix Pilot\tCtrl+A");
  EXPECT_EQ(std::string("&") + QsaGetString(90004) + "\tCtrl+A", ItemText(help.GetHandle()->menu, 30103))
      << "the item names the box as the box names itself";

  TQsaEvent event;
  // This fills in the event without sending it, so the recording object notes nothing here. That
  // is why the list further down holds 307 alone and not 210 as well.
  file.GetItemEvent(1, &event);
  EXPECT_EQ(event.GetCommand(), 210);
  EXPECT_EQ(event.GetTarget(), nullptr);
  // Help items go to the main object; Vxcheck and updates wait for the main wizard.
  EXPECT_EQ(help.DoItem(nullptr, 3), kQsaOk);
  EXPECT_EQ(mainObject.commands, std::vector<int32_t>{307});
  EXPECT_FALSE(help.IsItemEnabled(1));
}

// The id is split back into its parts: 12903 / 100 gives menu 129 and the remainder gives item 3.
TEST(WizardMenus, MenuCommandIdBecomesAMenuEvent) {
  RecordingMainObj mainObject;
  MenuEventRecorder recorder;
  EXPECT_EQ(VxDispatchMenuCommand(12903), kQsaOk);
  EXPECT_EQ(recorder.menu, 129);
  EXPECT_EQ(recorder.item, 3);
}

// Closing the window and typing Ctrl+Q must end in the same command, 210, which is also what the
// Quit item carries. The frame never destroys itself on the way.
TEST(WizardMainFrame, CloseRequestAndControlShortcutBecomeQuitCommands) {
  QsaLoadStrings("English");
  RecordingMainObj mainObject;
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  HWND window = frame->GetHandle();
  QsaSetMenuWindow(window);

  // SendMessageA returns after the frame has dealt with the request, so the command list can be
  // read at once.
  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(mainObject.commands, std::vector<int32_t>{210});
  EXPECT_TRUE(IsWindow(window)) << "the main object decides whether the program quits";

  // The shortcuts are found through the menus on the frame's bar, so both menus have to be
  // attached before any key is tried. The menu objects outlive the bar, which is taken apart at
  // the end of the test.
  TVxFileMenu file;
  TVxHelpMenu help;
  QsaMenuHandle* bar = QsaCreateMenuBar();
  file.AttachToHandle(bar);
  help.AttachToHandle(bar);
  QsaSetMenuBar(window, bar);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // The high bit of a key's byte means that it is down. The state set here is that of the calling
  // thread, so Ctrl counts as held for the keys below without any real key press.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  // The shortcut acts on the key's press, as the system's accelerators do;
  // its repeats and its release add nothing.  While no window of the
  // program's has the focus the press comes as a system key.
  constexpr LPARAM kRepeat = LPARAM(1) << 30;
  // The commands column is the whole record so far, not what one key adds, because the recorder is
  // never emptied. It begins with the 210 of the close request, so the first Ctrl+Q gives {210,
  // 210}. Bit 30 of the flags says that the key was down before the message, which is so for a
  // repeat and for a release.
  const struct {
    UINT message;
    WPARAM key;
    LPARAM flags;
    bool handled;
    std::vector<int32_t> commands;
  } keys_pressed[] = {{WM_KEYDOWN, 'Q', 0, true, {210, 210}},
                      {WM_KEYDOWN, 'Q', kRepeat, false, {210, 210}},
                      {WM_KEYUP, 'Q', kRepeat, false, {210, 210}},
                      {WM_KEYDOWN, 'A', 0, true, {210, 210, 307}},  // Help > About, item 30103
                      {WM_KEYDOWN, 'Z', 0, false, {210, 210, 307}},
                      {WM_SYSKEYDOWN, 'Q', 0, true, {210, 210, 307, 210}},
                      {WM_SYSKEYDOWN, 'A', 0, true, {210, 210, 307, 210, 307}},
                      {WM_SYSKEYUP, 'A', kRepeat, false, {210, 210, 307, 210, 307}}};
  for (const auto& k : keys_pressed) {
    const bool up = k.message == WM_KEYUP || k.message == WM_SYSKEYUP;
    SCOPED_TRACE(std::string(up ? "release of " : k.flags ? "repeat of " : "press of ") + char(k.key) +
                 (k.message >= WM_SYSKEYDOWN ? " as a system key" : ""));
    // The message is built by hand and given straight to the frame, without passing through the
    // queue. A false answer means that the frame leaves it to normal dispatching.
    MSG key{window, k.message, k.key, k.flags, 0, {}};
    EXPECT_EQ(frame->PreTranslateMessage(&key), k.handled);
    EXPECT_EQ(mainObject.commands, k.commands);
  }
  // Ctrl is let go again, as the thread's key state would otherwise carry over into the tests that
  // follow.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);

  // The frame hands the bar back on destruction; the bar lends its menus.
  DestroyWindow(window);
  // Destroying a menu destroys its submenus too, so the lent ones are detached first. The last
  // position goes first: removing position 0 would move the help menu from 1 to 0.
  RemoveMenu(bar->menu, 1, MF_BYPOSITION);
  RemoveMenu(bar->menu, 0, MF_BYPOSITION);
  QsaDisposeMenuHandle(bar);
  QsaSetMenuWindow(nullptr);
}

TEST(WizardMainFrame, OpensAtTheScreenCornerWithAFixedClientAreaAndIgnoresMaximising) {
  QsaLoadStrings("English");
  RecordingMainObj mainObject;
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  HWND window = frame->GetHandle();
  TVxFileMenu file;
  QsaMenuHandle* bar = QsaCreateMenuBar();
  file.AttachToHandle(bar);
  // The menu bar is put on before anything is measured, because it takes its height from the
  // client area. The fixed client size has to hold with the bar in place.
  QsaSetMenuBar(window, bar);
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  TVxMultiScreenHandler screens;
  QsaRect screen{};
  screens.GetScreenRect(&screen, screens.GetCurrentScreen());
  EXPECT_EQ(outer.left, screen.left);
  EXPECT_EQ(outer.top, screen.top);
  EXPECT_EQ(client.right, kVxFrameClientWidth);
  EXPECT_EQ(client.bottom, kVxFrameClientHeight);

  // WM_SIZING lets the window change the proposed rectangle in place. The drag asks for 80 more
  // pixels in width and 60 in height, and the frame has to write its old right and bottom edges
  // back.
  RECT proposed{outer.left, outer.top, outer.right + 80, outer.bottom + 60};
  SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
  EXPECT_EQ(proposed.right, outer.right) << "dragging the border keeps the size";
  EXPECT_EQ(proposed.bottom, outer.bottom);
  SendMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  // A double click on the caption is the other way to maximise a window, and it does not start as
  // the system command tried above.
  SendMessageA(window, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_FALSE(IsZoomed(window));
  RECT after{};
  GetWindowRect(window, &after);
  EXPECT_EQ(after.right - after.left, outer.right - outer.left);
  EXPECT_TRUE(mainObject.commands.empty());

  DestroyWindow(window);
  RemoveMenu(bar->menu, 0, MF_BYPOSITION);
  QsaDisposeMenuHandle(bar);
}

namespace {
// A dialog over a plain window that notes the key messages it is handed.
class KeyDialog : public TDialog {
 public:
  // Messages are kept in order of arrival, so the size of the list shows whether a later message
  // was held back from the dialog.
  std::vector<UINT> keys;
  QsaStatus OnKeyMessage(UINT message, WPARAM, LPARAM) override {
    keys.push_back(message);
    return kQsaOk;
  }
};
}  // namespace

// An Alt+letter typed in a window over the frame that has no menu bar
// (or in an item of it) opens the frame's menu bar: the frame is sent the
// menu key.  Not Alt+Space (the window's own system menu), not while the
// frame is disabled, not from a window with a menu bar or from the frame.
TEST(WizardMainFrame, AltLetterInAWindowOverTheFrameOpensTheFramesMenuBar) {
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  HWND framed = frame->GetHandle();
  HMENU bar = CreateMenu();
  SetMenu(framed, bar);
  // For a popup window the parent argument names its owner, so this window lies over the frame
  // without being a child of it. The item below is a true child, and the window with a menu has no
  // tie to the frame.
  HWND over = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 100, 100, framed, nullptr, nullptr, nullptr);
  HWND item = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, over, nullptr, nullptr, nullptr);
  HWND withMenu = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, CreateMenu(), nullptr, nullptr);
  // KF_ALTDOWN is given for the high word of lParam, hence the shift by 16: 0x2000 becomes
  // 0x20000000, bit 29, which is set while Alt is held.
  const LPARAM alt = LPARAM(KF_ALTDOWN) << 16;
  const struct {
    const char* what;
    HWND in;
    WPARAM key;
    LPARAM flags;
    bool frameEnabled, passed;
  } cases[] = {
      {"Alt+F in the window", over, 'f', alt, true, true},
      {"Alt+F in an item of it", item, 'f', alt, true, true},
      {"Alt+Space", over, ' ', alt, true, false},
      {"F without Alt", over, 'f', 0, true, false},
      {"the frame disabled", over, 'f', alt, false, false},
      {"a window with a menu bar", withMenu, 'f', alt, true, false},
      {"the frame itself", framed, 'f', alt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnableWindow(framed, c.frameEnabled);
    MSG key{c.in, WM_SYSCHAR, c.key, c.flags, 0, {}};
    EXPECT_EQ(frame->PreTranslateMessage(&key), c.passed);
    MSG sent{};
    // The menu key is posted, not sent, so it is looked for in the queue. PM_REMOVE takes it out;
    // one left behind would be found by the next case, which may expect none.
    EXPECT_EQ(PeekMessageA(&sent, framed, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE) != FALSE, c.passed);
    if (c.passed) EXPECT_EQ(sent.wParam, WPARAM(SC_KEYMENU));
    if (c.passed) EXPECT_EQ(sent.lParam, LPARAM('f'));
  }
  EnableWindow(framed, TRUE);
  // The menu of this window needs no call of its own, because the system destroys a window's menu
  // along with the window. The frame's bar differs and is destroyed separately below.
  DestroyWindow(withMenu);
  DestroyWindow(over);
  DestroyWindow(framed);  // the frame hands its menu bar back
  DestroyMenu(bar);
}

// Keys go to the active dialog unless they match a shortcut in the menu of its window; such a key
// becomes a menu event instead. Messages of the mouse are not handed over at all.
TEST(WizardMainFrame, ActiveDialogGetsKeysAndLendsItsMenuShortcuts) {
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  QsaSetMenuWindow(frame->GetHandle());
  HMENU menu = CreateMenu(), popup = CreatePopupMenu();
  // The shortcut is found from the text after the tab, so no accelerator table is needed. The id
  // 4711 stands for menu 47, item 11, which the recorder must receive below.
  AppendMenuA(popup, MF_STRING, 4711, "&Open\tCtrl+O");
  AppendMenuA(menu, MF_POPUP, UINT_PTR(popup), "&Page");
  HWND window = CreateWindowA("STATIC", "", WS_POPUP | WS_CAPTION, 0, 0, 100, 100, nullptr, menu, nullptr, nullptr);
  KeyDialog dialog;
  dialog.SetHWND(window);
  QsaSetActiveDialog(&dialog);
  MenuEventRecorder recorder;

  // Ctrl is not down yet, so this is a plain letter and goes to the dialog.
  MSG key{window, WM_KEYDOWN, 'A', 0, 0, {}};
  frame->PreTranslateMessage(&key);
  EXPECT_EQ(dialog.keys, std::vector<UINT>{WM_KEYDOWN});
  MSG mouse{window, WM_LBUTTONDOWN, 0, 0, 0, {}};
  EXPECT_FALSE(frame->PreTranslateMessage(&mouse));
  EXPECT_EQ(dialog.keys.size(), 1u);

  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  MSG press{window, WM_KEYDOWN, 'O', 0, 0, {}};
  EXPECT_TRUE(frame->PreTranslateMessage(&press));
  EXPECT_EQ(recorder.menu, 47);
  EXPECT_EQ(recorder.item, 11);
  EXPECT_EQ(dialog.keys.size(), 1u) << "a shortcut is not a key for the dialog";
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);

  // The frame must stop seeing the dialog before its window goes, since the dialog is a local
  // object that ends with this test.
  QsaSetActiveDialog(nullptr);
  dialog.SetHWND(nullptr);
  DestroyWindow(window);
  DestroyWindow(frame->GetHandle());
  QsaSetMenuWindow(nullptr);
}

namespace {
// Menu 576, whose first item alone is enabled; notes the items chosen.
class ToolMenu : public TMenu {
 public:
  std::vector<int32_t> chosen;
  ToolMenu() { SetMenuNumber(576); }
  // Item 1 is command 57601 of the tool bar (576 * 100 + 1), so that button is enabled while 57600
  // and 57602 are not.
  bool IsItemEnabled(int32_t item) override { return item == 1; }
  QsaStatus DoItem(TQsaEvent*, int32_t item) override {
    chosen.push_back(item);
    return kQsaHandled;
  }
};

// Answers the close query as an object that keeps the program open.
class CloseRefuser : public TQsaObject {
 public:
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    // The query's parameter is the address of a pointer that starts out unclaimed. An object that
    // wants the program kept open writes itself there; the returned status stays kQsaOk either
    // way.
    if (command == kQsaCommandCloseQuery) *reinterpret_cast<void**>(event->GetParam()) = this;
    return kQsaOk;
  }
};

// The state is read from the window's own copy of the system menu. For an item the menu lacks,
// GetMenuState returns -1, whose bits include MF_GRAYED, so this gives true as well.
bool Greyed(HWND window, UINT item) { return GetMenuState(GetSystemMenu(window, FALSE), item, MF_BYCOMMAND) & MF_GRAYED; }
}  // namespace

TEST(WizardMainFrame, StartupFlagsAskForTheStatusBarAndTheToolBar) {
  struct Case {
    int32_t flags;
    bool status, tool;
  };
  // 0x02 asks for the status bar and 0x04 for the tool bar, so 0x06 gives both. The bits of 0x18
  // ask for neither.
  for (const Case& c : {Case{0x18, false, false}, Case{0x02, true, false}, Case{0x04, false, true}, Case{0x06, true, true}}) {
    RecordingMainObj mainObject;
    // The flags have to be set before the frame is loaded, as its bars are made then.
    mainObject.SetFlags(c.flags);
    appframe::FrameWindow* frame = QsaCreateMainFrame();
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
    HWND window = frame->GetHandle();
    EXPECT_EQ(GetDlgItem(window, kQsaStatusBarId) != nullptr, c.status) << c.flags;
    EXPECT_EQ(GetDlgItem(window, kQsaToolBarId) != nullptr, c.tool) << c.flags;
    DestroyWindow(window);
  }
}

TEST(WizardMainFrame, StatusTextMenuUpdateAndToolBarButtons) {
  RecordingMainObj mainObject;
  mainObject.SetFlags(kQsaStartStatusBar | kQsaStartToolBar);
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  HWND window = frame->GetHandle();
  HWND statusBar = GetDlgItem(window, kQsaStatusBarId), toolBar = GetDlgItem(window, kQsaToolBarId);

  // With no target given, the text reaches the frame's status bar. The command's parameter is a
  // plain integer, so the string travels as its address.
  EXPECT_EQ(QsaSendCommand(nullptr, kQsaCommandStatusText, reinterpret_cast<uintptr_t>("Measuring white")), kQsaOk);
  EXPECT_EQ(StatusText(statusBar), "Measuring white");
  // A highlighted menu item and a closing menu show the status text again.
  HMENU popup = CreatePopupMenu();
  for (UINT item : {12901u, 0u}) {
    // The bar is overwritten behind the frame's back, so the old text can come back only if the
    // frame writes it again.
    SendMessageA(statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("other"));
    const bool closing = item == 0;
    // An item of 0 with flags 0xFFFF and no menu handle is how Windows reports that a menu was
    // closed. The other pass reports item 12901 as highlighted.
    SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(item, closing ? 0xFFFF : MF_HILITE),
                 reinterpret_cast<LPARAM>(closing ? nullptr : popup));
    EXPECT_EQ(StatusText(statusBar), "Measuring white") << item;
  }
  DestroyMenu(popup);

  // One 16 x 15 picture of resource 128 for each of the eight buttons.
  auto pictures = reinterpret_cast<HIMAGELIST>(SendMessageA(toolBar, TB_GETIMAGELIST, 0, 0));
  ASSERT_NE(pictures, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(pictures), 8);
  int width = 0, height = 0;
  ImageList_GetIconSize(pictures, &width, &height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 15);

  // From here on the object list holds a menu 576, and the answers below come from its
  // IsItemEnabled. A command whose menu is not in the list counts as disabled.
  ToolMenu menu;
  EXPECT_TRUE(VxIsMenuCommandEnabled(57601));
  EXPECT_FALSE(VxIsMenuCommandEnabled(57602));
  EXPECT_FALSE(VxIsMenuCommandEnabled(12901)) << "no menu 129 in the list";
  QsaUpdateMenus(true);
  EXPECT_TRUE(SendMessageA(toolBar, TB_ISBUTTONENABLED, 57601, 0));
  EXPECT_FALSE(SendMessageA(toolBar, TB_ISBUTTONENABLED, 57600, 0));
  // A tool bar reports a click with its own handle in lParam, where a menu choice has zero. Both
  // must lead to DoItem of the menu.
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(57601, BN_CLICKED), reinterpret_cast<LPARAM>(toolBar));
  EXPECT_EQ(menu.chosen, std::vector<int32_t>{1}) << "a button click is its menu command";

  EXPECT_TRUE(Greyed(window, SC_MAXIMIZE));
  EXPECT_FALSE(Greyed(window, SC_CLOSE));
  {
    // The refuser takes part in the close query for as long as it lives. After this block it is
    // gone, but the close item stays greyed until the menus are updated once more.
    CloseRefuser refuser;
    QsaUpdateMenus(true);
    EXPECT_TRUE(Greyed(window, SC_CLOSE));
  }
  QsaUpdateMenus(true);
  EXPECT_FALSE(Greyed(window, SC_CLOSE));
  DestroyWindow(window);
}

namespace {
// Menu 576, whose items are enabled or not as the test sets them.
class SwitchedMenu : public TMenu {
 public:
  // The test changes this directly. Nothing is told of the change, so the buttons can learn of it
  // only by asking again.
  bool enabled = true;
  SwitchedMenu() { SetMenuNumber(576); }
  bool IsItemEnabled(int32_t) override { return enabled; }
};
}  // namespace

// The application's idle pass brings the buttons up to date, also when
// nothing updated the menus.
TEST(WizardMainFrame, ToolBarButtonsFollowTheirMenuCommandsAtIdleTime) {
  RecordingMainObj mainObject;
  mainObject.SetFlags(kQsaStartToolBar);
  appframe::Application app;
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  // The idle pass reaches the tool bar through the application's main window, so the frame has to
  // be registered first. It is taken off again before the window is destroyed.
  app.SetMainWindow(frame);
  HWND toolBar = GetDlgItem(frame->GetHandle(), kQsaToolBarId);
  EXPECT_FALSE(SendMessageA(toolBar, TB_ISBUTTONENABLED, 57603, 0)) << "no menu 576 yet";
  SwitchedMenu menu;
  // The buttons start disabled, so the first pass must enable them, the second must disable them
  // and the third must enable them again. No call to QsaUpdateMenus is made in between.
  for (bool enabled : {true, false, true}) {
    menu.enabled = enabled;
    app.OnIdle(0);
    for (int32_t command : {57600, 57603, 57664})
      EXPECT_EQ(SendMessageA(toolBar, TB_ISBUTTONENABLED, WPARAM(command), 0) != 0, enabled) << command;
  }
  app.SetMainWindow(nullptr);
  DestroyWindow(frame->GetHandle());
}

TEST(WizardMainFrame, BarTogglesAreKeptInTheBarState) {
  RecordingMainObj mainObject;
  mainObject.SetFlags(kQsaStartStatusBar | kQsaStartToolBar);
  QsaPropertyTree* settings = QsaNewPropertyTree();
  ASSERT_NE(settings, nullptr);
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  HWND window = frame->GetHandle();
  SendMessageA(window, WM_COMMAND, kQsaCmdToggleToolBar, 0);
  // The style bit is read instead of calling IsWindowVisible, which also needs the parent to be
  // visible; this frame is loaded without being shown.
  EXPECT_FALSE(GetWindowLongA(GetDlgItem(window, kQsaToolBarId), GWL_STYLE) & WS_VISIBLE);
  static_cast<CMainFrame*>(frame)->SaveBarState(settings);
  // The state is a set of bits, and with the tool bar hidden the status bar's is the only one
  // left. The default of -1 would show that nothing had been saved.
  EXPECT_EQ(QsaGetIntegerProperty(QsaGetSubTree(settings, "WindowBarState"), "BarState", -1), kQsaStatusBarShown);
  DestroyWindow(window);

  frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  window = frame->GetHandle();
  // The new frame follows the start-up flags at first and shows its tool bar. It is hidden only
  // once the saved state is loaded, which proves that the state wins over the flags.
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(window, kQsaToolBarId), GWL_STYLE) & WS_VISIBLE);
  static_cast<CMainFrame*>(frame)->LoadBarState(settings);
  EXPECT_FALSE(GetWindowLongA(GetDlgItem(window, kQsaToolBarId), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(window, kQsaStatusBarId), GWL_STYLE) & WS_VISIBLE);
  DestroyWindow(window);
  QsaDisposePropertyTree(settings, true);
}

TEST(WizardMainFrame, ToolBarPlaceComesBackFromTheBarState) {
  RecordingMainObj mainObject;
  mainObject.SetFlags(kQsaStartStatusBar | kQsaStartToolBar);
  QsaPropertyTree* settings = QsaNewPropertyTree();
  ASSERT_NE(settings, nullptr);
  // All passes share one settings tree, so each save must fully replace the one before. Going from
  // floating to the bottom shows that no trace of the floating place remains.
  for (appframe::DockSide side : {appframe::DockSide::kLeft, appframe::DockSide::kFloating, appframe::DockSide::kBottom}) {
    auto* frame = static_cast<CMainFrame*>(QsaCreateMainFrame());
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
    if (side == appframe::DockSide::kFloating) {
      frame->GetToolBar()->Float(POINT{300, 200});
    } else {
      frame->GetToolBar()->Dock(side);
    }
    frame->SaveBarState(settings);
    DestroyWindow(frame->GetHandle());

    frame = static_cast<CMainFrame*>(QsaCreateMainFrame());
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
    // A new frame starts with its bar at the top, a side that is not among those tried, so the
    // place found afterwards must come from the saved state.
    EXPECT_EQ(frame->GetToolBar()->GetSide(), appframe::DockSide::kTop);
    frame->LoadBarState(settings);
    appframe::ToolBar* bar = frame->GetToolBar();
    EXPECT_EQ(bar->GetSide(), side);
    EXPECT_TRUE(bar->IsShown()) << int(side);
    // A docked bar is a child of the frame, while a floating one sits in a small window of its
    // own. The position is therefore read from the bar's parent below.
    EXPECT_EQ(GetParent(bar->GetHandle()) == frame->GetHandle(), side != appframe::DockSide::kFloating);
    if (side == appframe::DockSide::kFloating) {
      RECT floating{};
      GetWindowRect(GetParent(bar->GetHandle()), &floating);
      EXPECT_EQ(floating.left, 300);
      EXPECT_EQ(floating.top, 200);
    }
    DestroyWindow(frame->GetHandle());
  }
  QsaDisposePropertyTree(settings, true);
}

namespace {
// A main object that opens files by noting them; a path naming "broken"
// cannot be opened.  About is the framework's own box.
class FileMainObj : public TMainObj {
 public:
  std::vector<std::string> opened;
  void SetFlags(int32_t flags) { SetStartupFlags(flags); }
  QsaStatus OpenFile(const char* path) override {
    // The path is noted before the answer is chosen, so a file that fails to open is in the list
    // too.
    opened.emplace_back(path);
    return std::strstr(path, "broken") ? kQsaNoOpenFile : kQsaOk;
  }
};

}  // namespace

TEST(WizardMainFrame, DroppedFilesAreOpenedByTheMainObjectWhenTheFlagAsks) {
  QsaLoadStrings("English");
  for (int32_t flags : {0x18, 0x18 | kQsaStartAcceptFiles}) {
    FileMainObj mainObject;
    mainObject.SetFlags(flags);
    appframe::FrameWindow* frame = QsaCreateMainFrame();
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
    EXPECT_EQ((GetWindowLongA(frame->GetHandle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0,
              (flags & kQsaStartAcceptFiles) != 0);
    DestroyWindow(frame->GetHandle());
  }

  FileMainObj mainObject;
  mainObject.SetFlags(kQsaStartAcceptFiles);
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  HWND window = frame->GetHandle();
  // The second path holds "broken" and so fails to open, which is what brings up the error box.
  const std::vector<std::string> paths = {"C:\\data\\first.icc", "C:\\data\\broken.tif"};
  QsaSetMessageCaption("Test caption");
  BoxReader reader;
  // The reader has to be started first: the box opens inside the SendMessageA below, which does
  // not return while the box is up.
  reader.Start();
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeFileDrop(paths)), 0);
  reader.Finish();
  QsaSetMessageCaption(nullptr);
  EXPECT_EQ(mainObject.opened, paths);
  char expected[512] = {};
  ASSERT_TRUE(QsaFormatErrorMessage(kQsaNoOpenFile, expected, sizeof expected));
  EXPECT_EQ(reader.text, expected) << "the last file's failure is shown";
  DestroyWindow(window);
}

TEST(WizardMainFrame, AboutCommandOpensTheMainObjectsAboutBox) {
  // This main object leaves HandleCommand to the framework, which opens the box. A
  // RecordingMainObj would merely note the command.
  FileMainObj mainObject;
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  BoxReader reader;
  reader.caption = "About";
  reader.Start();
  SendMessageA(frame->GetHandle(), WM_COMMAND, kQsaCmdAbout, 0);
  reader.Finish();
  char about[256];
  EXPECT_EQ(reader.text, mainObject.GetAboutText(about, sizeof about));
  DestroyWindow(frame->GetHandle());
}

TEST(WizardScreens, CurrentScreenOutsideTheListBecomesZeroAndIsWrittenBack) {
  RecordingMainObj mainObject;
  // The name picks the registry key of the preferences, so it is set before they are loaded. The
  // test then works on a key of its own, which it deletes at the end.
  mainObject.SetName("WizardScreenTest");
  mainObject.LoadPreferences();
  QsaPropertyTree* preferences = mainObject.GetPreferences();
  ASSERT_NE(preferences, nullptr);
  // One value lies below the list of screens and one beyond its end. The handler is made after the
  // value is stored, because it reads and corrects the value on its own.
  for (int32_t stored : {-1, 99}) {
    QsaSetIntegerProperty(preferences, "CurrentScreen", stored);
    TVxMultiScreenHandler handler;
    EXPECT_EQ(handler.GetCurrentScreen(), 0);
    // The default of -5 differs from the stored values and from 0, so a missing entry could not
    // pass for a corrected one.
    EXPECT_EQ(QsaGetIntegerProperty(preferences, "CurrentScreen", -5), 0);
  }
  EXPECT_EQ(TVxMultiScreenHandler().GetScreenIndexOfWindow(nullptr), 0);
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, "Software\\Kesa\\WizardScreenTest");
}
