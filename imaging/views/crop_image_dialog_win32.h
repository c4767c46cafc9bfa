#pragma once
// A dialog on which the user marks the four corners of a test chart on a
// scanned or photographed image: the zoomable view with a corner tool
// that drags the nearest corner, a magnifier item showing the image five
// pixels around the corner being placed, and the corners with the number
// of quarter turns kept in a settings tree from one use to the next.
#include "framework/core/property_tree.h"
#include "imaging/views/crop_corners.h"
#include "imaging/views/scale_image_dialog_win32.h"

// The item numbers of the crop dialog beside those of the image view
// (magnifier and corner tool -1: none).
struct QsaCropDialogItems {
  int32_t ok, cancel, magnifier, reset, cornerTool;
};

class TCropImageDialog : public TScaleImageDialog {
 public:
  TCropImageDialog();

  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  QsaStatus OnMouseDown(TQsaEvent* event) override;
  QsaStatus OnMouseUp(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  QsaStatus OnInitDialog() override;
  QsaStatus OnSize() override;
  // A change of the Control key switches between corners and zooming.
  QsaStatus OnTimer(TQsaEvent* event) override;
  QsaStatus DrawAll() override;
  // With the corner tool the shape points the way of the nearest corner.
  int32_t CursorShapeAt(QsaPoint point) override;

  void SetCropItems(const QsaCropDialogItems& items) { cropItems_ = items; }
  // Not owned; null: nothing is saved or loaded.
  void SetSettingsTree(QsaPropertyTree* tree) { tree_ = tree; }
  void ResetCorners();
  void SaveCorners() { QsaSaveCropCorners(tree_, &corners_); }
  void LoadCorners();
  // Turns the corners with the image that was just turned.
  QsaStatus RotateCorners(int32_t type);
  // Corner i moves to the image point when the quadrilateral stays valid.
  bool MoveCorner(int32_t index, QsaPoint point);
  QsaStatus ShowMagnifier(QsaPoint point);
  QsaStatus RefreshMagnifier();
  // Drags the corner nearest to the mouse while the button is down.
  QsaStatus DragCorner();
  // Column and row of P0, then of P1, P2 and P3.
  QsaStatus GetCorners(int32_t* out) const;
  virtual void DrawCropFrame(bool exclusiveOr);
  virtual void DrawCenterCross();

  const QsaCropCorners& GetCropCorners() const { return corners_; }

 private:
  QsaCropDialogItems cropItems_{-1, -1, -1, -1, -1};
  QsaCropCorners corners_{};
  QsaPropertyTree* tree_ = nullptr;
  int16_t controlKey_ = 0;
};
