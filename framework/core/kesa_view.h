#pragma once
// The view pane of the main frame that hosts the window of a framework
// dialog.  Windows tree only.
#include <windows.h>

#include <cstdint>

#include "outside/appframe/view.h"

class CKesaView : public appframe::View {
 public:
  enum : int32_t {
    kFollowView = 1,  // the hosted window follows the view's size
    kFitFrame = 2,    // the frame is fitted to the hosted window
  };

  void SetHostedDialog(HWND window, int32_t mode, int32_t noActivation);
  int32_t GetMode() const { return mode_; }
  HWND GetHostedWindow() const { return hosted_; }
  // Moves and sizes the hosted window over the view's whole client area.
  void FitDialog();
  // Grows or shrinks the frame so that the view's client area takes the
  // hosted window's size; in mode 2 also whenever the frame's bars take
  // more or less of its client area.  Nothing while the frame is
  // minimised.
  void FitFrame();

  // The hosted dialog becomes the active one; the keyboard focus comes
  // to the view when its frame is the active window.
  void OnActivateView(bool activate) override;
  // The frame left: the window of the hosted dialog that has the keyboard
  // focus is remembered.
  void OnActivateFrame(UINT state) override;

 protected:
  // The keyboard focus that comes to the view goes on, as in a form, to
  // the window of the hosted dialog that had it when the frame was left,
  // else to the dialog's first control that takes it (or the dialog), so
  // that the dialog's keys reach it.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(HDC dc, const RECT& clip) override;
  void OnSize(int width, int height) override;

 private:
  void PassFocusOn();

  HWND hosted_ = nullptr;
  HWND focus_ = nullptr;  // the hosted dialog's window that had the focus when the frame was left
  int32_t mode_ = 0;
  int32_t noActivation_ = 0;
  bool fitting_ = false;
};

// The main frame's active view, else its first pane, made when the frame
// has none yet; null without a main frame or when no view can be made.
CKesaView* QsaGetMainFrameView();

// Makes an existing child window the content of the main frame: the
// frame's active view is used, or a CKesaView is created as its first
// pane, and the view becomes active and visible.  Mode 2 fixes the frame
// to the window's size and the frame's bars (no maximize or restore, no
// resizing); mode 1 lets the window follow the view.  Nothing happens without a main frame
// or window; false when no view could be made.
bool QsaHostWindowInMainFrame(HWND window, int32_t mode, int32_t noActivation);

// The frame whose active view hosts the window; null when none does.  The
// framework makes no frames besides the main frame.
HWND QsaFindHostFrame(HWND window);
