#pragma once
// A dialog that shows the image of a picture document in one item at an
// adjustable magnification: two scroll bars, zoom-in and zoom-out tools
// (a click zooms by 1.2 around the clicked pixel), a fit command and
// quarter turns of the image.  The patch area of the colour view is the
// view rectangle the visible part of the image is drawn in.
#include "imaging/views/color_view_dialog_win32.h"
#include "imaging/views/image_view_geometry.h"

// Tools of the image views.
enum : int16_t {
  kQsaToolNone = 0,
  kQsaToolZoomIn = 1,
  kQsaToolZoomOut = 2,
  kQsaToolPen = 3,
  kQsaToolPan = 4,
  kQsaToolCorner = 5,
};

// The item numbers a derived dialog gives.
struct QsaImageViewItems {
  int32_t zoomIn, zoomOut, rotate, fit, verticalScroll, horizontalScroll;
};

class TScaleImageDialog : public TViewColorDlg {
 public:
  TScaleImageDialog();

  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;
  QsaStatus OnMouseUp(TQsaEvent* event) override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  QsaStatus OnTimer(TQsaEvent* event) override;
  // Shift and Alt change the cursor at once.
  QsaStatus OnKeyDown(TQsaEvent* event) override;
  QsaStatus OnKeyUp(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  QsaStatus OnInitDialog() override;
  QsaStatus OnSize() override;
  QsaStatus DrawAll() override;

  void SetImageItems(const QsaImageViewItems& items) { items_ = items; }
  // The zoom that shows the image rectangle (null: the whole image) whole.
  void FitZoom(const QsaRect* imageRect);
  QsaPoint ViewToImagePoint(QsaPoint point, bool exact) const;
  QsaPoint ImageToView(int32_t column, int32_t row, bool centre) const;
  // Turns the image: 1 clockwise, 2 half, 3 counter-clockwise; the view
  // keeps showing the same image point.
  QsaStatus Rotate(int32_t type);
  QsaStatus Layout();
  // Lays the view out and draws it now, so that the screen shows every
  // change of zoom, scroll or turn as soon as it is made.
  void RedrawNow();
  void ClampScroll();
  void ReadScrollBars();
  QsaStatus SetupScrollBars();
  // Zooms by one step around the view point (zoomIn false: out); 0 with
  // nothing redrawn when the zoom stays.
  QsaStatus ZoomAt(QsaPoint point, bool zoomIn);
  // A point outside the view scrolls one step (5 view pixels) towards it,
  // one direction per call, and is then held in the view.
  QsaStatus AutoScroll(QsaPoint* point);
  // Zooms so that the band between the two view points fills the view,
  // centred; a band of 4 pixels or less either way changes nothing (false).
  bool ZoomToBand(QsaPoint start, QsaPoint end);
  // The band follows the mouse while the button is down, then zooms.
  QsaStatus RubberBand();
  // The dotted outline of the band in exclusive-or mode, inside the view.
  void DrawBand(QsaPoint p, QsaPoint q);
  // The image follows the mouse while the button is down.
  QsaStatus Pan();
  // The cursor shape the tool shows at the view point.
  virtual int32_t CursorShapeAt(QsaPoint point);
  // The shape of the tool at the mouse position.
  void RefreshCursor() { SetCursorShape(CursorShapeAt(MouseInClient())); }

  double GetZoom() const { return zoom_; }
  int32_t GetRotationCount() const { return rotationCount_; }
  int16_t GetTool() const { return tool_; }
  void SetTool(int16_t tool) { tool_ = tool; }
  bool IsZoomTool() const { return tool_ == kQsaToolZoomIn || tool_ == kQsaToolZoomOut; }
  void SetRotateType(int32_t type) { rotateType_ = type; }
  int32_t GetRotateType() const { return rotateType_; }
  QsaRect GetVisibleRect() const { return visible_; }
  QsaImageView GetImageView() const;

 protected:
  int32_t ImageWidth() { return document_ ? document_->GetWidth() : 0; }
  int32_t ImageHeight() { return document_ ? document_->GetHeight() : 0; }
  // The view point on the corner of its image pixel.
  QsaPoint SnapToPixel(QsaPoint point) const;
  // Whether that many image pixels fit into the view pixels at the zoom.
  bool FitsIn(int32_t imagePixels, int32_t viewPixels) const;

  QsaImageViewItems items_{};
  int32_t rotateType_ = 1;
  TScrollBar verticalBar_, horizontalBar_;
  int32_t tracking_ = 0;
  double zoom_ = 1, zx_ = 1, zy_ = 1;
  int32_t scrollRow_ = 0, scrollColumn_ = 0;
  int32_t rotationCount_ = 0;
  int16_t tool_ = kQsaToolNone;
  QsaRect visible_{};
  int32_t bandMade_ = 0;  // a band larger than a click's was drawn
};
