// Hosting a window in the main frame's view: following the view's size,
// or fitting the frame once to the window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "framework/core/kesa_view.h"
#include "framework/core/tests/main_frame_fixture.h"
#include "outside/appframe/application.h"
#include "outside/appframe/frame_window.h"

namespace {

// Adds a 200 x 100 static control to the fixture's frame as the window to be hosted. It starts as
// a child of the frame itself, so a later parent equal to the view's handle proves that hosting
// moved it.
class HostingFrame : public MainFrameFixture {
 protected:
  void SetUp() override {
    // The base must run first, because the control needs the frame's handle as its parent.
    MainFrameFixture::SetUp();
    child_ = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, frame_->GetHandle(), nullptr,
                           nullptr, nullptr);
    ASSERT_NE(child_, nullptr);
  }

  HWND child_ = nullptr;
};

TEST_F(HostingFrame, FollowModeResizesTheWindowWithTheFrame) {
  ASSERT_TRUE(QsaHostWindowInMainFrame(child_, CKesaView::kFollowView, 0));
  auto* view = dynamic_cast<CKesaView*>(frame_->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetHostedWindow(), child_);
  EXPECT_EQ(GetParent(child_), view->GetHandle());
  // The position arguments are ignored because of SWP_NOMOVE; only the size changes.
  SetWindowPos(frame_->GetHandle(), nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
  SIZE frameClient = ClientSize(frame_->GetHandle());
  SIZE hosted = ClientSize(child_);
  // The frame has no bars here, so the hosted window must cover its whole client area.
  EXPECT_EQ(hosted.cx, frameClient.cx);
  EXPECT_EQ(hosted.cy, frameClient.cy);
  EXPECT_TRUE(frame_->IsResizable());
}

TEST_F(HostingFrame, FitModeGivesTheFrameTheWindowsSizeAndFixesIt) {
  ASSERT_TRUE(QsaHostWindowInMainFrame(child_, CKesaView::kFitFrame, 0));
  SIZE frameClient = ClientSize(frame_->GetHandle());
  // The fixture made the frame 500 x 400 outside; fitting shrinks it until the client area equals
  // the control's 200 x 100.
  EXPECT_EQ(frameClient.cx, 200);
  EXPECT_EQ(frameClient.cy, 100);
  EXPECT_FALSE(frame_->IsResizable());
  HMENU systemMenu = GetSystemMenu(frame_->GetHandle(), FALSE);
  // GetMenuState answers -1 for an item that does not exist, so Maximize must be gone from the
  // system menu, not just greyed.
  EXPECT_EQ(GetMenuState(systemMenu, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
}

// The dialogs are made in the view before they are hosted: one view pane.
TEST_F(HostingFrame, AViewMadeBeforeHostingIsTheOneThatHosts) {
  // Asking for the view creates it when the frame has none yet; hosting must then reuse it rather
  // than add a second one.
  CKesaView* made = QsaGetMainFrameView();
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(QsaHostWindowInMainFrame(child_, CKesaView::kFitFrame, 0));
  EXPECT_EQ(frame_->GetActiveView(), made);
  EXPECT_EQ(GetParent(child_), made->GetHandle());
}

// A fitted frame keeps the whole window in view beside its bars, as the
// bars come and go.
TEST_F(HostingFrame, FitModeLeavesTheBarsTheirStripsAroundTheWindow) {
  // The status bar class must be registered before CreateWindowA can use its name.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HWND bar = CreateWindowA(STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame_->GetHandle(),
                           reinterpret_cast<HMENU>(UINT_PTR(appframe::FrameWindow::kMessageBarId)), nullptr, nullptr);
  ASSERT_TRUE(QsaHostWindowInMainFrame(child_, CKesaView::kFitFrame, 0));
  // Hiding and showing again checks that the frame gives back the strip and then takes it anew.
  for (bool shown : {true, false, true}) {
    ShowWindow(bar, shown ? SW_SHOW : SW_HIDE);
    frame_->RecalcLayout();
    RECT barRect{}, hosted{};
    GetWindowRect(bar, &barRect);
    GetWindowRect(child_, &hosted);
    SIZE view = ClientSize(frame_->GetActiveView()->GetHandle()), frameClient = ClientSize(frame_->GetHandle());
    EXPECT_EQ(view.cx, 200) << shown;
    EXPECT_EQ(view.cy, 100) << shown;
    // The view stays at 100 while the frame takes up the difference: a bar 20 high makes the
    // client area 120, a hidden one leaves it at 100.
    EXPECT_EQ(frameClient.cy, 100 + (shown ? barRect.bottom - barRect.top : 0)) << shown;
    RECT common{};
    // IntersectRect reports overlap only for a non-empty common area, so edges that touch are
    // fine.
    EXPECT_FALSE(shown && IntersectRect(&common, &barRect, &hosted));
  }
}

// A plain TEST does not run the fixture, so no main window is set; hosting still answers true,
// even for a null window.
TEST(HostingWithoutFrame, NothingHappens) {
  EXPECT_TRUE(QsaHostWindowInMainFrame(nullptr, CKesaView::kFollowView, 0));
}

}  // namespace
