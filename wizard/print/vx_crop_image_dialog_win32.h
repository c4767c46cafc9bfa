#pragma once
// The chart-corner dialog in the wizard's look: the imaging library's crop
// dialog laid out on the "CropBackground" picture, with picture buttons
// for the corner tool, zooming in and out, fitting and turning, a status
// text and the corner cursors.  A button acts only when the mouse goes
// down and up on it, or on Space while it has the keyboard focus; corner
// tool, zoom in and zoom out form a radio group.
#include <cstdint>

#include "imaging/views/crop_image_dialog_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_jpeg_image_win32.h"
#include "wizard/core/vx_static_text_win32.h"

constexpr int16_t kVxCropImageTemplate = 2113;

class TVxCropImageDialog : public TCropImageDialog {
 public:
  enum : int16_t {
    kViewItem = 1,
    kVerticalItem = 2,
    kHorizontalItem = 3,
    kMagnifierItem = 4,
    kReadoutItem = 5,
    kCropButton = 6,
    kZoomInButton = 7,
    kZoomOutButton = 8,
    kFitButton = 9,
    kRotateRightButton = 10,
    kRotateLeftButton = 11,
    kStatusItem = 12,
  };
  TVxCropImageDialog();

  QsaStatus OnInitDialog() override;
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;
  QsaStatus OnMouseDown(TQsaEvent* event) override;
  QsaStatus OnMouseUp(TQsaEvent* event) override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  // The blank character presses the button whose item has the keyboard
  // focus (21305: taken); other keys go to the crop dialog.
  QsaStatus OnKeyDown(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  // The page's picture in place of a plain colour.
  QsaStatus DrawBackground(TQsaEvent* event) override;
  QsaStatus OnTimer(TQsaEvent* event) override;
  // The read-out patch, the buttons and the scroll bars follow the right
  // and bottom edges.
  QsaStatus OnSize() override;
  // The corner cursors, their Alt variants 9 further on.
  int32_t CursorShapeAt(QsaPoint point) override;

  void SetStatusText(const char* text) { status_.SetText(text, 1); }
  // Where the corners and turns are kept (not owned; null: nowhere).
  void UseSettings(QsaPropertyTree* tree) {
    settings_ = tree;
    SetSettingsTree(tree);
  }
  // The corners stored for the image, then its stored quarter turns, so
  // that the image and its corners come back as they were left.
  void RestoreStoredCorners();
  // The button under the mouse (-1: none).
  int16_t ButtonUnderMouse();
  int16_t GetPressedButton() const { return pressed_; }
  const TVxJpegTextButton& Button(int16_t item) const { return buttons_[item - kCropButton]; }

 private:
  static constexpr int kButtons = 6;
  void LayOut();
  QsaStatus Turn(TQsaEvent* event, int32_t type);
  void CheckTool(int16_t item);
  void DrawButtons();

  TVxJpegTextButton buttons_[kButtons];
  TVxStaticTextControl status_;
  TVxBackgroundImage background_;
  bool backgroundShown_ = false;
  QsaPropertyTree* settings_ = nullptr;
  int16_t pressed_ = -1;
  bool mouseDown_ = false;
  int16_t controlSeen_ = 0;
};
