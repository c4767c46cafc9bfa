/*
 * Builds real windows and checks where a tool bar ends up by reading parents and rectangles back
 * from Windows. Bench sets up a frame, a view and a bar for each test, and CommandFrame records
 * the commands that reach the frame. Mouse and caption actions go straight to the window
 * procedures through SendMessageA, so each has run to its end before the next check and no message
 * loop is needed.
 */
#include "outside/appframe/tool_bar.h"

#include <commctrl.h>

#include <vector>

#include <gtest/gtest.h>

#include "outside/appframe/view.h"

namespace {

// A frame that notes the commands its buttons send.
class CommandFrame : public appframe::FrameWindow {
 public:
  std::vector<UINT> commands;

 protected:
  bool OnCommand(UINT id) override {
    commands.push_back(id);
    return true;
  }
};

// Button indices count the separator: 101 is 0, 102 is 1, the separator is 2 and 103 is 3. The
// pictures skip it, so 103 shows the third one.
constexpr int32_t kCommands[] = {101, 102, 0, 103};

// Three plain pictures side by side.
HBITMAP Pictures() {
  // The bitmap is 48 x 15 pixels. The bar takes it over in Create and deletes it, so no test frees
  // it.
  HDC screen = GetDC(nullptr);
  HBITMAP pictures = CreateCompatibleBitmap(screen, 3 * appframe::ToolBar::kPictureWidth, appframe::ToolBar::kPictureHeight);
  ReleaseDC(nullptr, screen);
  return pictures;
}

constexpr RECT kClient{0, 0, 400, 300};

RECT RectIn(HWND window, HWND frame) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // A RECT is two POINTs in a row, so one call maps both corners from screen to frame coordinates.
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// A bar with its frame and view, 400 x 300 client pixels.
struct Bench {
  // Bench deletes neither the frame nor the view; destroying the frame's window ends the view,
  // which deletes itself in OnWindowGone.
  CommandFrame* frame = new CommandFrame;
  appframe::ToolBar bar;
  appframe::View* view = new appframe::View;
  HWND window = nullptr;

  // The bar comes last: its Create ends by docking at the top, which lays out the frame with the
  // view already there.
  bool Make() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr)) return false;
    window = frame->GetHandle();
    // AdjustWindowRect moves the edges outward from the wanted inside, left and top below zero, so
    // the size is taken as differences.
    RECT outer = kClient;
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window, nullptr, 100, 100, outer.right - outer.left, outer.bottom - outer.top, SWP_NOZORDER);
    if (!view->Create(frame, appframe::FrameWindow::kFirstPaneId)) return false;
    frame->SetActiveView(view);
    return bar.Create(frame, appframe::FrameWindow::kFirstBarId, Pictures(), kCommands, std::size(kCommands));
  }
  // This body runs before the members are destroyed, so the bar's window is gone and its handle is
  // null when ~ToolBar runs.
  ~Bench() {
    if (window) DestroyWindow(window);
  }
  // Presses the mouse on the bar at a client point and lets go at another.
  void Drag(POINT from, POINT to) {
    // The release may lie outside the bar, even at negative coordinates; MAKELPARAM keeps the low
    // 16 bits and the bar reads them back as signed.
    SendMessageA(bar.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessageA(bar.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  }
};

}  // namespace

TEST(ToolBar, DocksAtEverySideAndTheViewGetsTheRest) {
  Bench bench;
  ASSERT_TRUE(bench.Make());
  HWND bar = bench.bar.GetHandle();
  EXPECT_EQ(GetParent(bar), bench.window);
  EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 4);
  struct Case {
    appframe::DockSide side;
    bool vertical;
  };
  for (const Case& c : {Case{appframe::DockSide::kTop, false}, Case{appframe::DockSide::kLeft, true},
                        Case{appframe::DockSide::kBottom, false}, Case{appframe::DockSide::kRight, true}}) {
    bench.bar.Dock(c.side);
    EXPECT_EQ(bench.bar.GetSide(), c.side);
    const RECT placed = RectIn(bar, bench.window), rest = RectIn(bench.view->GetHandle(), bench.window);
    const int width = placed.right - placed.left, height = placed.bottom - placed.top;
    EXPECT_EQ(height > width, c.vertical) << int(c.side);
    // With a bar h pixels high at the top, the bar is {0, 0, 400, h} and the view {0, h, 400,
    // 300}: the union is the client area and the intersection is empty.
    RECT both{};
    UnionRect(&both, &placed, &rest);
    EXPECT_TRUE(EqualRect(&both, &kClient)) << "bar and view share the client area";
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &placed, &rest)) << int(c.side);
  }
}

TEST(ToolBar, FloatsInItsOwnWindowAndStillSendsItsCommandsToTheFrame) {
  Bench bench;
  ASSERT_TRUE(bench.Make());
  HWND bar = bench.bar.GetHandle();
  bench.bar.Float(POINT{600, 200});
  HWND floater = GetParent(bar);
  ASSERT_NE(floater, bench.window);
  EXPECT_EQ(GetWindow(floater, GW_OWNER), bench.window);
  EXPECT_TRUE(GetWindowLongA(floater, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  RECT outer{};
  GetWindowRect(floater, &outer);
  EXPECT_EQ(outer.left, 600);
  EXPECT_EQ(outer.top, 200);
  const RECT rest = RectIn(bench.view->GetHandle(), bench.window);
  EXPECT_TRUE(EqualRect(&rest, &kClient)) << "the view takes the whole client area";

  RECT button{};
  SendMessageA(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&button));
  const LPARAM centre = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  SendMessageA(bar, WM_LBUTTONUP, 0, centre);
  EXPECT_EQ(bench.frame->commands, std::vector<UINT>{102});

  // Closing the small window hides the bar; a double-click on its caption
  // docks it again where it was.
  SendMessageA(floater, WM_CLOSE, 0, 0);
  EXPECT_FALSE(bench.bar.IsShown());
  bench.bar.Show(true);
  SendMessageA(floater, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_EQ(bench.bar.GetSide(), appframe::DockSide::kTop);
  EXPECT_EQ(GetParent(bar), bench.window);
  EXPECT_FALSE(IsWindow(floater));
  EXPECT_TRUE(bench.bar.IsShown());

  // Moved by its caption over the frame's right side, it docks there;
  // moved inside the frame, it keeps floating.
  RECT client{};
  GetClientRect(bench.window, &client);
  MapWindowPoints(bench.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  bench.bar.Float(POINT{client.left + 150, client.top + 120});
  floater = GetParent(bar);
  SendMessageA(floater, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(bench.bar.GetSide(), appframe::DockSide::kFloating);
  // Starting 30 pixels inside the right edge, the small window now covers part of the band that
  // begins 24 pixels inside it.
  SetWindowPos(floater, nullptr, client.right - 30, client.top + 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(floater, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(bench.bar.GetSide(), appframe::DockSide::kRight);
  EXPECT_FALSE(IsWindow(floater));
}

TEST(ToolBar, DraggedBesideItsButtonsItDocksAtTheNearSideOrFloats) {
  Bench bench;
  ASSERT_TRUE(bench.Make());
  HWND bar = bench.bar.GetHandle();
  RECT client{};
  GetClientRect(bench.window, &client);
  MapWindowPoints(bench.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  struct Case {
    POINT screen;  // where the bar is let go
    appframe::DockSide side;
  };
  // Two points lie outside the client area, 10 pixels to the right and 2 above; both are within
  // the 24-pixel reach, so the bar still docks. Each case starts from where the one before left
  // the bar.
  const Case cases[] = {{{client.left + 5, client.top + 150}, appframe::DockSide::kLeft},
                        {{client.left + 200, client.bottom - 3}, appframe::DockSide::kBottom},
                        {{client.right + 10, client.top + 150}, appframe::DockSide::kRight},
                        {{client.left + 200, client.top + 150}, appframe::DockSide::kFloating},
                        {{client.left + 200, client.top - 2}, appframe::DockSide::kTop}};
  for (const Case& c : cases) {
    // A spot beside the last button, inside the bar.
    RECT last{}, own{};
    SendMessageA(bar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
    GetClientRect(bar, &own);
    const bool vertical = own.bottom > own.right;
    // Lay ends the bar 2 pixels past its last button, so a point 2 pixels from that end is the
    // first one outside the button.
    const POINT beside = vertical ? POINT{own.right / 2, own.bottom - 2} : POINT{own.right - 2, own.bottom / 2};
    ASSERT_LT(SendMessageA(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&beside)), 0);
    POINT to = c.screen;
    // Converted anew for each case, because the bar has moved since the last one.
    ScreenToClient(bar, &to);
    bench.Drag(beside, to);
    EXPECT_EQ(bench.bar.GetSide(), c.side) << c.screen.x << "," << c.screen.y;
    EXPECT_EQ(GetParent(bar) == bench.window, c.side != appframe::DockSide::kFloating);
  }
  EXPECT_TRUE(bench.frame->commands.empty()) << "dragging presses no button";
}

// A docked bar longer than its side of the frame lays its buttons out in
// more columns (at a side) or rows (at the top): every button stays within
// the frame's client area.
TEST(ToolBar, ABarLongerThanItsSideWrapsItsButtons) {
  Bench bench;
  ASSERT_TRUE(bench.Make());
  HWND bar = bench.bar.GetHandle();
  struct Case {
    appframe::DockSide side;
    SIZE client;
  };
  // The first two cases ask for a side only 40 pixels long; the third gives the room back after
  // the wrapping.
  for (const Case& c : {Case{appframe::DockSide::kLeft, {400, 40}}, Case{appframe::DockSide::kTop, {40, 300}},
                        Case{appframe::DockSide::kRight, {400, 300}}}) {
    RECT outer{0, 0, c.client.cx, c.client.cy};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(bench.window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    bench.bar.Dock(c.side);
    RECT client{};
    // Windows may keep a window larger than asked, so the client area is read back.
    GetClientRect(bench.window, &client);
    const RECT placed = RectIn(bar, bench.window);
    for (int32_t command : {101, 102, 103}) {
      RECT button{};
      const LRESULT index = SendMessageA(bar, TB_COMMANDTOINDEX, WPARAM(command), 0);
      ASSERT_TRUE(SendMessageA(bar, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&button)));
      OffsetRect(&button, placed.left, placed.top);
      RECT within{};
      // A button lies wholly inside exactly when cutting it to the client area leaves it
      // unchanged.
      IntersectRect(&within, &button, &client);
      EXPECT_TRUE(EqualRect(&within, &button)) << int(c.side) << " " << command;
    }
  }
}
