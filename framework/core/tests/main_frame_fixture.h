#pragma once
// A main frame of the frame layer for tests that host windows in it: made
// from resource 128 (or the layer's defaults) at 500 x 400 and made the
// application's main window; destroyed again afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include "outside/appframe/application.h"
#include "outside/appframe/frame_window.h"

class MainFrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new appframe::FrameWindow;
    ASSERT_TRUE(frame_->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
    app_.SetMainWindow(frame_);
    SetWindowPos(frame_->GetHandle(), nullptr, 0, 0, 500, 400, SWP_NOZORDER);
  }
  void TearDown() override {
    app_.SetMainWindow(nullptr);
    if (frame_->GetHandle()) DestroyWindow(frame_->GetHandle());
  }
  static SIZE ClientSize(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return {rect.right, rect.bottom};
  }

  appframe::Application app_;
  appframe::FrameWindow* frame_ = nullptr;
};
