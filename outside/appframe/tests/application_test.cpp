#include "outside/appframe/application.h"

#include <gtest/gtest.h>

#include "outside/appframe/frame_window.h"

namespace {

// Opens a frame, counts idle passes and pre-translated messages, and
// closes the frame from its first idle pass.
class CountingApp : public appframe::Application {
 public:
  bool failStart = false;
  int idlePasses = 0;
  int translated = 0;
  bool exited = false;

  bool InitInstance() override {
    if (failStart) return false;
    auto* frame = new appframe::FrameWindow;
    if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr)) return false;
    SetMainWindow(frame);
    PostMessageA(frame->GetHandle(), WM_NULL, 0, 0);
    return true;
  }
  int ExitInstance() override {
    exited = true;
    return 7;
  }
  bool OnIdle(long count) override {
    ++idlePasses;
    // The third pass of the first idle phase closes the main window.
    if (count == 2 && GetMainWindow()) PostMessageA(GetMainWindow()->GetHandle(), WM_CLOSE, 0, 0);
    return count < 2;
  }
  bool PreTranslateMessage(MSG* message) override {
    ++translated;
    return Application::PreTranslateMessage(message);
  }
};

// A frame whose first idle update closes it.
class IdleFrame : public appframe::FrameWindow {
 public:
  int* updates = nullptr;
  void OnIdleUpdate() override {
    if ((*updates)++ == 0) PostMessageA(GetHandle(), WM_CLOSE, 0, 0);
  }
};

class IdleApp : public appframe::Application {
 public:
  int updates = 0;
  bool InitInstance() override {
    auto* frame = new IdleFrame;
    frame->updates = &updates;
    if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr)) return false;
    SetMainWindow(frame);
    return true;
  }
};

}  // namespace

TEST(Application, IdlePassesLetTheMainWindowUpdateItsBars) {
  IdleApp app;
  EXPECT_EQ(app.Run(), 0);
  EXPECT_GE(app.updates, 1);
}

TEST(Application, LoopRunsIdlePassesAndEndsWithTheMainWindow) {
  CountingApp app;
  EXPECT_EQ(appframe::Application::Current(), &app);
  EXPECT_FALSE(app.GetAppName().empty());
  EXPECT_EQ(app.Run(), 7);
  EXPECT_TRUE(app.exited);
  EXPECT_EQ(app.GetMainWindow(), nullptr);
  EXPECT_GE(app.idlePasses, 3);
  EXPECT_GE(app.translated, 2);  // the posted WM_NULL and WM_CLOSE
}

TEST(Application, FailedStartStillExits) {
  CountingApp app;
  app.failStart = true;
  EXPECT_EQ(app.Run(), 7);
  EXPECT_TRUE(app.exited);
  EXPECT_EQ(app.idlePasses, 0);
}
