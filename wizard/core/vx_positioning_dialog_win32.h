#pragma once
// Finding where an instrument rests on the screen.  The positioning
// dialog (resource 133) covers its client area with the positioning
// control; it first shows seven plain colours and measures each with the
// device it was given, so that the positioning model learns the display
// and the instrument; then it shows the gradient picture (red across,
// blue down) and turns every later measurement into the point under the
// instrument, where the control draws a marker.  Timer ticks and mouse
// moves drive it, one plain colour a tick while it learns.  User-interface
// thread only.
#include <windows.h>

#include <cstdint>

#include "framework/dialogs/controls_win32.h"
#include "framework/dialogs/dialog_win32.h"
#include "wizard/core/vx_positioning_model.h"

class TDevice;
struct QsaPixmap;

constexpr int16_t kPositioningDialogId = 133;
constexpr int16_t kPositioningControlItem = 1;

// What the positioning control shows.
enum : int32_t { kPositionPlainColour = 0, kPositionPicture = 1, kPositionDisc = 2 };

class TVxPositioningControl : public TLightweightControl {
 public:
  ~TVxPositioningControl() override;

  // The item's window becomes a hidden placeholder the dialog draws over.
  QsaStatus AttachAndColor(TDialog* dialog, int16_t item, int32_t flag) override;
  // Plain colour, the picture with its marker, or the target disc.
  QsaStatus OnDraw(TQsaEvent* event) override;

  virtual QsaStatus RebuildPicture() { return BuildPicture(); }
  // A copy of the picture is kept (21002 when it cannot be made); a
  // picture of 8 bytes per pixel is not kept; null only drops the old one.
  virtual QsaStatus SetOverlay(const QsaPixmap* overlay);
  virtual QsaStatus RebuildPictureNow() { return BuildPicture(); }
  virtual QsaStatus DrawPicture();
  // The gradient picture of the item's size as a bitmap.
  virtual QsaStatus BuildPicture();
  // 20003 for null.
  virtual QsaStatus SetOrigin(const QsaRect* rect);
  // The marker at the drive values (green is not used); redrawn.
  virtual QsaStatus SetMarker(double red, double green, double blue);
  virtual void SetMode(int32_t mode);
  virtual void ShowColor(QsaRGB color);
  virtual void ShowDisc(QsaPoint centre, int32_t radius);
  virtual void DrawDisc();

  int32_t GetMode() const { return mode_; }
  QsaPoint GetMarker() const { return marker_; }
  HBITMAP GetBitmap() const { return bitmap_; }
  // Draws at once into the dialog's window.
  void DrawNow();

 private:
  void DropPicture();

  int32_t mode_ = kPositionPlainColour;
  QsaPoint marker_{};
  int32_t discRadius_ = 0;
  QsaPoint discCentre_{};
  QsaPixmap* picture_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  QsaPoint origin_[2] = {};
  QsaPixmap* overlay_ = nullptr;
};

class TVxPositioningDlg : public TDialog {
 public:
  // The device is not owned; origin (optional) is handed to the control.
  // The window comes from the template dialogId, whose item 1 the control
  // covers.
  TVxPositioningDlg(TDevice* device, int32_t value, const QsaRect* origin,
                    int16_t dialogId = kPositioningDialogId);

  // Attaches the control, then fills the work area and lays out.
  QsaStatus OnInitDialog() override;
  QsaStatus OnSize() override;
  QsaStatus OnTimer(TQsaEvent* event) override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  // The window's background is never erased: the control covers the whole
  // client area and paints every pixel of it.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The control over the whole client area, its picture rebuilt.
  virtual void LayOut();
  // A measurement with the cursor hidden over the control; the read's
  // status (0 without a device).
  virtual QsaStatus MeasureAtPosition(double* spectrum36);
  // Shows the colour and lets the screen settle.
  virtual void SelectReferencePoint(QsaRGB color);
  // Shows the black disc on white (ShowDisc) and lets the screen settle as
  // for a reference colour: a reading taken before would see the screen
  // as it was.
  void SelectDisc(QsaPoint centre, int32_t radius);
  // Learns the seven colours, one a call: the next colour is shown, and a
  // call once it has settled measures it, so that the messages between
  // (a click that stops the positioning) are handled after one reading at
  // the most.  Once they are learnt, moves the marker to the measured
  // position.  The measurement's status (0 while a colour settles).
  virtual QsaStatus TrackPosition();
  virtual void SetMode(int32_t mode) { mode_ = mode; }
  virtual void ResetPositions(int32_t mode);
  virtual void SetReferencePoint(double red, double green, double blue);

  TVxPositioningControl& GetControl() { return control_; }
  const TVxPositioningModel& GetModel() const { return model_; }
  int32_t IsModelComplete() const { return modelComplete_; }
  int32_t GetValue() const { return value_; }
  int32_t GetMode() const { return mode_; }
  // How long a shown colour settles before it is measured (500 ms).
  void SetSettleTime(uint32_t milliseconds) { settleTime_ = milliseconds; }
  // A box, dialog or menu of the program came in front since the control
  // showed what it shows (QsaWindowsInFrontSoFar): it may have lain over the
  // instrument's place, or the screen may still show it there.
  bool CoveredSinceShown() const;
  // What the control shows drawn again and settled, as a new colour is.
  void ShowAgain();

 private:
  QsaStatus LearnNextColour();
  // The colour drawn over the control; once the screen shows it there (on
  // a busy system the drawing reaches the screen late), the milliseconds
  // waited.
  void ShowPlainColour(QsaRGB color, uint32_t wait);
  void WaitUntilOnScreen(QsaRGB color);
  void WaitForScreen(uint32_t wait);
  void MarkShown();
  // Whether what the control shows has settled since it was shown; once a
  // window came in front meanwhile it is drawn again and settles anew.
  bool Settled();

  TVxPositioningControl control_;
  int32_t controlItem_ = kPositioningControlItem;
  QsaRect origin_{};
  TVxPositioningModel model_;
  TDevice* device_;
  int32_t value_;
  int32_t mode_ = 0;
  int32_t modelComplete_ = 0;
  uint32_t settleTime_ = 500;
  int32_t learning_ = 0;  // the colour being learnt
  bool colourShown_ = false;
  uint32_t shownAt_ = 0;  // when it was shown (VxTickCount)
  uint32_t shownMark_ = 0;  // QsaWindowsInFrontSoFar then
  bool screenReadBack_ = true;  // the screen was seen to show a colour drawn
};
