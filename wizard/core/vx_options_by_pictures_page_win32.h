#pragma once
// The wizard page on which one or two numeric options of a profile are
// chosen by pictures: a matrix of previews of the test image around the
// current option values, re-centred on the preview the user clicks, with a
// zoomed view, a before-and-after comparison, undo and reset.  Derived
// pages give the options their meaning through a pixel transform or their
// own preview, and read the chosen values when the user goes on.
#include <cstdint>
#include <string>

#include "framework/dialogs/picture_control_win32.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_picture_matrix.h"
#include "wizard/core/vx_pilot_pixel_transform.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxProfilingData;
class TVxWizardDataProfilerHandler;
struct QsaTransform;
struct QsaProfileRec;


// What the page uses of its wizard's data (the camera or editor data's
// "TestImage", "ProfilerHandler" and "RecalculateProfile").
struct TVxPictureOptionsData {
  TVxProfilingData* profiling = nullptr;  // the saved flag and the engine handle
  QsaPixmap* testImage = nullptr;
  TVxWizardDataProfilerHandler* profilerHandler = nullptr;
  int32_t* recalculateProfile = nullptr;
};

constexpr int16_t kVxOptionsByPicturesTemplate = 975;

enum : int32_t {
  kVxTextPicturesReset = 91122,
  kVxTextPicturesUndo = 91124,
  kVxTextPicturesSwitchOn = 91125,
  kVxTextPicturesSwitchOff = 91126,
  kVxTextPicturesLowest = 95206,   // "%1": the axis text at the limit
  kVxTextPicturesHighest = 95207,
  kVxTextPicturesBeyond = 95208,   // an axis without a label
};

// Indices of the page's picture buttons.
enum VxPictureButton : int { kVxButton3By3, kVxButton5By5, kVxButtonZoom, kVxButtonCompare, kVxButtonMatrix, kVxButtonCross };

class TVxSetOptionsByPicturesPage : public TVxWizardPage {
 public:
  using ApplyCallback = void (*)(TVxSetOptionsByPicturesPage* page);

  // A profile slot other than -1 makes the page start from the engine
  // handle saved in it; the later slots are released.
  TVxSetOptionsByPicturesPage(TQsaObject* owner, const TVxPictureOptionsData& data, int16_t profileSlot);
  ~TVxSetOptionsByPicturesPage() override;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus OnKeyDown(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  void OnNext() override;
  void OnBack() override;

  // The test image scaled to the matrix area and in Lab: through the
  // engine's current profile, or the colour library's own conversion while
  // there is no engine handle.
  virtual QsaStatus PrepareImage();
  // Lab to the screen's profile; without a screen profile the colour
  // library's own RGB is shown.
  virtual QsaStatus CreateDisplayTransforms();
  virtual void UpdateAxisTexts();
  // The preview of a position; the base shows the image unchanged.  flag:
  // 1 for matrix cells, 0 for the zoom and comparison pictures.
  virtual QsaPixmap* ComputePreview(QsaPixmap* pixmap, int16_t x, int16_t y, int flag) { return pixmap; }

  void SetApplyCallback(ApplyCallback callback) { apply_ = callback; }
  void SetLayoutFlag(int followY) { matrix_.followY = uint8_t(followY != 0); }
  void SetPixelTransform(TVxPilotPixelTransform* transform);
  void SetLowerLimits(int16_t x, int16_t y);
  void SetUpperLimits(int16_t x, int16_t y);
  void SetHelpName(const char* name) { pictureName_ = name ? name : ""; }
  void SetYAxisVisible(int flag) { yAxisVisible_ = flag != 0; }
  void SetYAxisLabel(const char* label, const char* unit, int32_t factor);
  void SetXAxisLabel(const char* label, const char* unit, int32_t factor);
  void SetSwitchLabel(const char* label) { switchLabel_ = label ? label : ""; }
  void SetMatrixOrigin(int16_t left, int16_t top);
  void SetYMarkerOffset(int16_t h, int16_t v);
  void SetXMarkerOffset(int16_t h, int16_t v);
  void SetPositionX(int16_t x) { matrix_.x = x; }
  void SetPositionY(int16_t y) { matrix_.y = y; }
  void HideFirstButtonPair(int coarse);
  void HideSecondButtonPair();
  void InvalidateAllPreviews() { matrix_.InvalidateAll(); }
  TVxJpegTextButton& GetButton(VxPictureButton which) { return buttons_[which]; }
  TVxJpegTextButton3& GetResetButton() { return reset_; }
  TVxJpegTextButton3& GetUndoButton() { return undo_; }
  void Refresh();

  int16_t GetPositionX() const { return matrix_.x; }
  // The switch's state when the page has one, else y.
  int16_t GetPositionY() const;
  const TVxPictureMatrix& GetMatrix() const { return matrix_; }
  int16_t GetFirstPreviewItem() const { return firstPreview_; }
  int16_t GetZoomItem() const { return zoomItem_; }
  // The on/off switch of a page that has one (in the place of the y text).
  int16_t GetSwitchItem() const { return yTextItem_; }
  const std::string& GetXText() const { return xTextValue_; }
  const std::string& GetYText() const { return yTextValue_; }
  // What a cell beyond the limits says on its grey (the limit it passes
  // and that no setting lies beyond); empty for a cell within them.
  const TVxStaticTextControl& BeyondText(int16_t cell) const { return beyond_[cell]; }

 protected:
  // For derived pages that prepare their own images and transforms: the
  // image the previews start from, the comparison's reference, the zoom
  // image, and the matrix (0) and zoom (1) display transforms.
  QsaPixmap*& BaseImage() { return base_; }
  QsaPixmap*& ReferenceImage() { return before_; }
  QsaPixmap*& ZoomImage() { return zoomImage_; }
  QsaTransform*& DisplayTransform(int which) { return display_[which]; }
  // The current screen's profile; null with kQsaOk when the screen has
  // none, or one that does not read (told in a box, by its name).
  QsaStatus OpenScreenProfile(QsaProfileRec** screen);
  void PlaceButton(VxPictureButton which, int32_t x, int32_t y, int32_t width, int32_t height) {
    PlaceItem(buttonItems_[which], x, y, width, height);
    buttons_[which].UpdateRectFromItem();
  }
  // Moves the reset (or else the undo) button.
  void PlaceResetOrUndo(bool reset, int32_t x, int32_t y, int32_t width, int32_t height) {
    PlaceItem(reset ? resetItem_ : undoItem_, x, y, width, height);
    (reset ? reset_ : undo_).UpdateRectFromItem();
  }

 private:
  // The item's click; completed: the press and the release on the item
  // (the mouse's), or a key's press.
  QsaStatus Click(int16_t item, bool completed);
  void CreateControls();
  void PlacePictures();
  // Shows and places the view's cells first, then computes their dirty previews.
  void UpdatePreviews();
  void UpdateCellVisibility();
  // Places the shown cells' pictures; cells receives every cell's place.
  void LayoutCells(VxCellRect cells[kVxMatrixCells]);
  void MoveBy(int16_t columnOffset, int16_t rowOffset, bool record);
  void UpdateZoom();
  void UpdateCompare();
  QsaPixmap* PreviewAt(QsaPixmap* pixmap, int16_t column, int16_t row, int flag);
  bool ShowPixmap(TDisplayDataPictureCntrl& picture, QsaPixmap* pixmap, const QsaTransform* transform,
                  const VxCellRect& place);
  void ShowGrey(TDisplayDataPictureCntrl& picture, const VxCellRect& place);
  std::string BeyondMessage(int16_t cell) const;
  // Each shown cell's text on its grey, placed over its picture.
  void UpdateBeyondTexts();
  void SetView(bool zoom, bool compare);
  void CheckViewButtons();
  void StorePreferences();
  void PaintFrame(const VxCellRect& rect, int32_t border);
  bool HasSwitch() const { return !switchLabel_.empty(); }

  TVxPictureOptionsData data_;
  TVxPictureMatrix matrix_;
  QsaPixmap* base_ = nullptr;
  QsaPixmap* before_ = nullptr;
  QsaPixmap* zoomImage_ = nullptr;
  QsaTransform* display_[2] = {};
  std::string pictureName_;
  bool yAxisVisible_ = true;
  TVxPilotPixelTransform* pixelTransform_ = nullptr;
  ApplyCallback apply_ = nullptr;
  TDisplayDataPictureCntrl previews_[kVxMatrixCells];
  TDisplayDataPictureCntrl zoomPicture_, afterPicture_, beforePicture_;
  int16_t lastZoom_[2] = {32767, 32767};
  int16_t lastCompare_[2] = {32767, 32767};
  TVxJpegTextButton buttons_[6];
  TVxJpegTextButton3 reset_, undo_;
  TVxStaticTextControl yText_, xText_;
  TVxStaticTextControl beyond_[kVxMatrixCells];  // per cell, drawn over its grey
  TVxToggleButton switch_;
  int16_t firstPreview_ = 0, zoomItem_ = 0, afterItem_ = 0, beforeItem_ = 0;
  int16_t buttonItems_[6] = {}, resetItem_ = 0, undoItem_ = 0, xTextItem_ = 0, yTextItem_ = 0;
  int16_t centreCell_ = 13;
  int32_t imageWidth_ = 0, imageHeight_ = 0;
  std::string yLabel_, yUnit_, xLabel_, xUnit_, switchLabel_;
  int32_t yFactor_ = 0, xFactor_ = 0;
  std::string xTextValue_, yTextValue_;
};
