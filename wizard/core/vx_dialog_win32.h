#pragma once
// The dialog under every window of the wizard program that shows the
// program's own look: the framework dialog with a registry of windowless
// custom controls keyed by item id (they receive mouse states, cursor
// updates and clicks, and are drawn after the dialog's background), a
// background picture or a plain background colour, and the operations
// through which subclasses receive clicks on items and controls.
// User-interface thread only.
#include <windows.h>

#include <cstdint>
#include <map>

#include "framework/dialogs/dialog_win32.h"
#include "wizard/core/vx_jpeg_image_win32.h"

class TVxControl;

// Mouse states handed to the controls.
enum : int { kVxMouseMoved = 1, kVxMousePressed = 2, kVxMouseReleased = 3 };

class TVxDialog : public TDialog {
 public:
  explicit TVxDialog(int16_t dialogId = 0);

  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  QsaStatus OnMouseDown(TQsaEvent* event) override;
  QsaStatus OnMouseUp(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  // Clicks on items and registered controls become OnItemClicked (or
  // OnItemDoubleClicked); a registered control reports only on release,
  // for the control pressed, while the mouse is still over it.  A command
  // notification of a registered control's item (the dialog manager's
  // Return for the default button) is its click while it is enabled and
  // shown.  Always 0.
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;
  // The blank character presses the registered control whose item has the
  // keyboard focus, as a click on it does (21305: taken); other keys go to
  // the framework dialog.
  QsaStatus OnKeyDown(TQsaEvent* event) override;
  void SetBackColor(QsaRGB color) override;
  // The colour set, or 212, 208, 200 while none is.
  void GetBackColor(QsaRGB* out) override;

  // Called with 1 after every handled mouse move.
  virtual void OnMouseActivity(int kind) {}
  virtual QsaStatus OnItemClicked(int16_t item) { return kQsaOk; }
  // Non-zero: handled (no click follows).
  virtual QsaStatus OnItemDoubleClicked(int16_t item) { return kQsaOk; }
  // The arrow while no control takes the cursor; returns 1.
  virtual int UpdateIdleCursor();

  // Enters the control under its item id (replacing one of the same id); 0 for null.
  int RegisterControl(TVxControl* control);
  // 1 when the control's id was registered; 0 for null or absent.
  int UnregisterControl(TVxControl* control);
  // The picture behind the items (language folder, "Screens", "English");
  // the loader's status, nothing else changes on failure.
  QsaStatus SetBackgroundImage(const char* name);
  void SetSkipBackground(int flag) { skipBackground_ = flag; }
  // Whether the foreground window and this dialog's window both belong to
  // the main frame window.
  int IsActive() const;
  // Button up and both ids equal to the item pressed last.
  int IsCompletedClick(int16_t first, int16_t second) const;

  // The mouse position of the last mouse message, in client coordinates;
  // (-1, -1) once the mouse has left the window.
  POINT GetMousePoint() const { return mouse_; }
  int16_t GetPressedItem() const { return pressedItem_; }
  bool IsMouseButtonUp() const { return mouseButtonUp_ != 0; }
  const TVxBackgroundImage& GetBackgroundImage() const { return background_; }
  // The registered controls by item id.
  const std::map<int16_t, TVxControl*>& GetControls() const { return controls_; }

 private:
  void FillBeyondPicture();
  // The click of a registered control that is enabled and shown; false otherwise.
  bool ClickControl(int16_t item);
  void DrawRegisteredControls();
  // The controls hover no more once the mouse has left the window: asked
  // for at each move, told when it happens.
  void WatchMouseLeaving();
  void OnMouseLeft();

  int32_t mouseButtonUp_ = 1;
  int16_t pressedItem_ = 0;
  std::map<int16_t, TVxControl*> controls_;  // the controls that are drawn and get the mouse
  int32_t doubleClick_ = 0;
  QsaRGB backColor_{};
  int32_t backColorSet_ = 0;
  TVxBackgroundImage background_;
  int32_t backgroundLoaded_ = 0;
  int32_t skipBackground_ = 0;
  POINT mouse_{-1, -1};
  bool watchingLeave_ = false;
};
