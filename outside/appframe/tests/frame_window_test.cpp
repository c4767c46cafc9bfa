/*
 * Tests the frame against real windows, mostly by sending it the messages Windows would send and
 * looking at the result. SendMessageA returns only after the frame has handled the message, so the
 * checks can follow at once without a message loop. Views report into a Notices object owned by
 * the test, because views and frames delete themselves with their windows. Each test therefore
 * ends by closing or destroying the frame window instead of deleting the frame.
 */
#include "outside/appframe/frame_window.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/appframe/tests/file_drop.h"
#include "outside/appframe/tests/status_text.h"
#include "outside/appframe/view.h"

namespace {

// Lives in the test and must outlast the view that writes to it. The sizes start at -1, which no
// real size can equal, so a missing OnSize shows up.
struct Notices {
  int activated = 0;
  int deactivated = 0;
  int frameStates = 0;
  int width = -1;
  int height = -1;
  bool gone = false;
};

class RecordingView : public appframe::View {
 public:
  explicit RecordingView(Notices* notices) : notices_(notices) {}
  void OnActivateView(bool activate) override { ++(activate ? notices_->activated : notices_->deactivated); }
  void OnActivateFrame(UINT) override { ++notices_->frameStates; }

 protected:
  // Running the destructor is the proof that the view deleted itself.
  ~RecordingView() override { notices_->gone = true; }
  void OnSize(int width, int height) override {
    notices_->width = width;
    notices_->height = height;
  }

 private:
  Notices* notices_;
};

// Null means the window could not be made, so callers assert on the result before using it.
appframe::FrameWindow* NewFrame() {
  auto* frame = new appframe::FrameWindow;
  if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr)) return nullptr;
  return frame;
}

}  // namespace

TEST(FrameWindow, ViewFollowsClientAreaAndHearsActivation) {
  appframe::FrameWindow* frame = NewFrame();
  ASSERT_NE(frame, nullptr);
  HWND window = frame->GetHandle();
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  EXPECT_STREQ(className, appframe::FrameWindow::kClassName);
  EXPECT_EQ(appframe::Window::FromHandle(window), frame);
  EXPECT_EQ(appframe::Window::FromHandle(GetDesktopWindow()), nullptr);

  Notices notices;
  auto* view = new RecordingView(&notices);
  ASSERT_TRUE(view->Create(frame, appframe::FrameWindow::kFirstPaneId));
  EXPECT_EQ(GetDlgCtrlID(view->GetHandle()), 0xE900);
  frame->SetActiveView(view);
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_EQ(notices.activated, 1);

  // The resulting WM_SIZE is handled before this call returns, so the view already has its new
  // size.
  SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(window, &client);
  // Client rectangles start at 0,0, so right and bottom are the width and height.
  EXPECT_EQ(notices.width, client.right);
  EXPECT_EQ(notices.height, client.bottom);

  // Activating may focus the window and activate it once more for real,
  // so only lower bounds hold for the active state.
  Notices before = notices;
  SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_GT(notices.frameStates, before.frameStates);
  EXPECT_GT(notices.activated, before.activated);
  before = notices;
  SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
  // Exactly one more notice, unlike the lower bounds above, and the activated count must stay as
  // it was.
  EXPECT_EQ(notices.frameStates, before.frameStates + 1);
  EXPECT_EQ(notices.activated, before.activated);

  // Closing destroys the frame; the view and the frame delete themselves.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(notices.gone);
}

TEST(FrameWindow, FixedFrameRefusesSizing) {
  appframe::FrameWindow* frame = NewFrame();
  ASSERT_NE(frame, nullptr);
  HWND window = frame->GetHandle();
  SetWindowPos(window, nullptr, 10, 10, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT before{};
  GetWindowRect(window, &before);

  // Differs from the real 300 by 200 window, so equality afterwards shows that the frame overwrote
  // the proposal.
  RECT proposed{0, 0, 900, 900};
  frame->SetResizable(false);
  SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
  EXPECT_TRUE(EqualRect(&proposed, &before));

  RECT allowed{0, 0, 900, 900};
  // The message handler may write through the pointer it is given, so the comparison needs its own
  // copy.
  const RECT wanted = allowed;
  frame->SetResizable(true);
  SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&allowed));
  EXPECT_TRUE(EqualRect(&allowed, &wanted));
  DestroyWindow(window);
}

TEST(FrameWindow, VisibleBarsKeepTheirStripsAndTheViewGetsTheRest) {
  appframe::FrameWindow* frame = NewFrame();
  ASSERT_NE(frame, nullptr);
  HWND window = frame->GetHandle();
  SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(window, &client);
  // Plain STATIC controls stay where they are created when the layout sends WM_SIZE, so the
  // expected strips are known. They carry no side mark and therefore count as self-placing bars.
  auto bar = [&](UINT id, int top, int height, DWORD visible) {
    return CreateWindowA("STATIC", "", WS_CHILD | visible, 0, top, client.right, height, window,
                         reinterpret_cast<HMENU>(UINT_PTR(id)), nullptr, nullptr);
  };
  bar(appframe::FrameWindow::kFirstBarId, 0, 20, WS_VISIBLE);
  bar(appframe::FrameWindow::kFirstBarId + 1, client.bottom - 15, 15, WS_VISIBLE);
  // If it were counted, the view would end at 40 above the client bottom instead of 15.
  bar(appframe::FrameWindow::kLastBarId, client.bottom - 40, 10, 0);  // hidden: takes no strip
  Notices notices;
  auto* view = new RecordingView(&notices);
  ASSERT_TRUE(view->Create(frame, appframe::FrameWindow::kFirstPaneId));
  // Activating the view runs the layout; creating the bars directly did not.
  frame->SetActiveView(view);
  RECT placed{};
  GetWindowRect(view->GetHandle(), &placed);
  // Window rectangles are in screen coordinates, while the expected strips are relative to the
  // frame's client area.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.top, 20);
  EXPECT_EQ(placed.bottom, client.bottom - 15);
  EXPECT_EQ(notices.width, client.right);
  DestroyWindow(window);
}

namespace {

// A frame that notes the files dropped on it.
class DropFrame : public appframe::FrameWindow {
 public:
  std::vector<std::string> dropped;

 protected:
  void OnDropFiles(const std::vector<std::string>& paths) override { dropped = paths; }
};

}  // namespace

TEST(FrameWindow, HighlightedMenuItemsShowTheirMessageStringsInTheMessageBar) {
  // The status bar class has to be registered before a window of it can be created.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  appframe::FrameWindow* frame = NewFrame();
  ASSERT_NE(frame, nullptr);
  HWND window = frame->GetHandle();
  HWND bar = CreateWindowA(STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(UINT_PTR(appframe::FrameWindow::kMessageBarId)), nullptr, nullptr);
  HMENU menu = CreatePopupMenu();
  struct Case {
    UINT item, flags;
    HMENU menu;
    const char* text;
  };
  // The rows cover a command with a string, a command without one, a sub-menu and a closing menu,
  // which is the row with flags 0xFFFF and a null menu.
  for (const Case& c : {Case{4711, MF_STRING | MF_HILITE, menu, "Opens a document"},
                        Case{4712, MF_STRING | MF_HILITE, menu, ""},  // no string: no text
                        Case{0, MF_POPUP | MF_HILITE, menu, ""},
                        Case{0, 0xFFFF, nullptr, "Ready"}}) {
    // Stale text is put in first, so an empty result proves that the frame cleared the pane.
    SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("before"));
    SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(c.item, c.flags), reinterpret_cast<LPARAM>(c.menu));
    EXPECT_EQ(StatusText(bar), c.text) << c.item << " " << c.flags;
  }
  DestroyMenu(menu);
  DestroyWindow(window);
}

TEST(FrameWindow, DroppedFilesReachTheFrameInTheirOrder) {
  auto* frame = new DropFrame;
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  HWND window = frame->GetHandle();
  const std::vector<std::string> paths = {"C:\\data\\first.icc", "C:\\data\\second.tif"};
  // The frame releases the drop memory through DragFinish, so the test must not free it.
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeFileDrop(paths)), 0);
  // Checked before the window is destroyed, because the frame and its list go with it.
  EXPECT_EQ(frame->dropped, paths);
  DestroyWindow(window);
}
