#pragma once
// Dialogs that show a colour document: TBasicColorDlg draws its colours as
// a grid of patches into one item, highlights the patch under the mouse
// and writes its values into a read-out item; TViewColorDlg shows a
// document with an image as one bitmap, caches the display colours of
// small documents and can show the colours as a rotatable 3-D point
// cloud.  Derived dialogs bring their own template and item numbers.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/numeric/view_projection.h"
#include "framework/dialogs/controls_win32.h"
#include "framework/dialogs/dialog_win32.h"
#include "imaging/formats/color_document.h"
#include "imaging/views/patch_grid.h"
#include "imaging/views/plate_control_win32.h"

// Commands of the colour views.
enum : int32_t {
  kQsaCmdColorViewUpdate = 401,
  kQsaCmdColorViewRefresh = 402,
  kQsaCmdSetCurrentPatch = 1117,
  kQsaCmdInvalidatePatch = 1118,
  kQsaCmdSetWhitePoint = 1119,
  kQsaCmdToggle3DView = 1122,
};

// The word after the colour count in the information text.
constexpr int32_t kQsaColorsStringId = 29010;

class TBasicColorDlg : public TDialog {
 public:
  TBasicColorDlg();
  ~TBasicColorDlg() override;

  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  bool IsCommandEnabled(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  QsaStatus OnInitDialog() override;
  QsaStatus OnSize() override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;

  // Takes the process-wide colour world of the screen's display profile
  // (Lab in), made on first use through the colour-matching engine.
  // Without a display profile, or before the engine has handed in its
  // worlds, there is none and colours go through the colour library's own
  // RGB conversion.
  virtual QsaStatus PrepareDisplayWorld();
  // The XYZ white of the document's CIE values (null: D50).
  virtual QsaStatus SetWhitePoint(const double* xyz);
  // Ten channel values of the space as screen bytes.
  virtual QsaStatus ColorToDisplay(icColorSpaceSignature space, const double* values, QsaRGB* out);
  virtual QsaStatus PatchDisplayColor(int32_t index, QsaRGB* out);
  virtual QsaStatus PatchName(int32_t index, char* text);
  // The patch name and its values; a buffer of 256 bytes.
  virtual QsaStatus ReadoutText(int32_t index, char* text);
  virtual QsaStatus PatchRect(int32_t index, QsaRect* out);
  virtual QsaStatus PatchAt(QsaPoint point, int32_t* index);
  virtual QsaStatus CellRect(QsaColorPosition position, QsaRect* out);
  virtual QsaStatus PointToCell(QsaPoint point, QsaColorPosition* out);
  virtual QsaStatus HighlightPatch(int32_t index, bool on);
  virtual QsaStatus SetCurrentPatch(int32_t index);
  virtual QsaStatus DrawPatch(int32_t index);
  virtual QsaStatus TrackMouse();
  virtual QsaStatus ErasePatchArea();
  virtual QsaStatus DrawAll();
  // The colour space, count and the colours word; a buffer of 256 bytes.
  virtual void InfoText(char* text);
  virtual QsaStatus InvalidatePatch(int32_t index);
  virtual QsaStatus Update();
  virtual QsaRect* FitRect(QsaRect* out, QsaRect rect);
  virtual void RecomputeLayout();
  // Reflectance spectra are seen under the chosen light, adapted to D50;
  // without a light, or for emission spectra, nothing is adapted.
  virtual QsaStatus SetupAdaptation();
  // The document is owned from here on; the previous one is deleted.
  virtual QsaStatus SetColorDocument(THandleColor* document);
  THandleColor* GetColorDocument() const { return document_; }

  // The light spectral documents are shown under (36 bands, null: none
  // chosen) and the observer (null: the default one); both are kept by
  // address.  The document is shown again.
  QsaStatus SetLightSource(const double* illuminant, const QsaObserverTable* observer);
  // Before the window exists: the dialog is drawn on a plate, carried by
  // the template's highest item.
  void SetPlateOn(bool flag) { plateOn_ = flag ? 1 : 0; }
  int32_t GetPlateItem() const { return plateItem_; }
  void SetItems(int32_t patchItem, int32_t infoItem, int32_t readoutItem) {
    patchItem_ = patchItem, infoItem_ = infoItem, readoutItem_ = readoutItem;
  }
  int32_t GetCurrentPatch() const { return current_; }
  // The mouse position in client coordinates.
  QsaPoint MouseInClient() const;
  QsaRect GetPatchArea() const { return grid_.area; }
  QsaRect GetItemRectangle() const { return itemRect_; }

 protected:
  int32_t patchItem_ = 1, infoItem_ = 2, readoutItem_ = 3;
  THandleColor* document_ = nullptr;
  icColorSpaceSignature space_ = 0;
  int32_t count_ = 0;
  QsaPatchGrid grid_{};
  int32_t current_ = -1;
  QsaRect itemRect_{};
  double whitePoint_[3] = {96.42, 100, 82.49};
  const void* displayWorld_ = nullptr;  // the shared one: never disposed here
  const double* illuminant_ = nullptr;
  const QsaObserverTable* observer_ = nullptr;
  ChromaticAdaptation adaptation_;
  // The inks of a multi-ink document, made from its colorant list.
  QsaMeasDataPtr inkSet_;
  TDummyControl patchControl_;
  int32_t plateOn_ = 0;
  int32_t plateItem_ = 0;
  // Made when the plate is on: an unattached control would answer for every dialog.
  std::unique_ptr<TPlateControl> plate_;
  QsaRect initialWindow_{};

 private:
  // The XYZ of a spectral patch as the screen shows it, and as it is read out.
  QsaStatus SpectrumDisplayXYZ(int32_t index, double* xyz);
  QsaStatus SpectrumReadoutXYZ(int32_t index, double* xyz);
};

class TViewColorDlg : public TBasicColorDlg {
 public:
  ~TViewColorDlg() override;

  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  bool IsCommandEnabled(TQsaEvent* event) override;
  // The base's world, and the shared display transform made from it once.
  QsaStatus PrepareDisplayWorld() override;
  QsaStatus PatchDisplayColor(int32_t index, QsaRGB* out) override;
  QsaStatus PatchRect(int32_t index, QsaRect* out) override;
  QsaStatus PatchAt(QsaPoint point, int32_t* index) override;
  QsaStatus DrawAll() override;
  QsaStatus InvalidatePatch(int32_t index) override;
  QsaStatus Update() override;

  virtual QsaStatus Init3DView();
  virtual QsaStatus Toggle3DView();
  virtual QsaStatus Project3D();
  virtual QsaStatus CacheDisplayColors();
  virtual QsaStatus MakeImageBitmap();

  HBITMAP GetImageBitmap() const { return bitmap_; }
  bool Is3DViewOn() const { return view_ != nullptr; }

 protected:
  void DeleteImageBitmap();
  // Erases the item rectangle around the area the image is drawn in.
  void EraseAroundImage();

  std::vector<QsaRGB> displayColors_;
  HBITMAP bitmap_ = nullptr;
  const void* transform_ = nullptr;  // the shared display transform
  QsaView* view_ = nullptr;
  std::vector<int32_t> drawOrder_;
  std::vector<double> points_;
};
