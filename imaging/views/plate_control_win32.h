#pragma once
// Plates: raised panels that group the controls of wizard pages and colour
// dialogs, drawn from nine shadow pieces ("Shadow1".."Shadow9") and nine
// highlight pieces ("Plate1".."Plate9") of the program's pictures, and
// TPlateControl, the windowless control that shows a plate on an item.
// Windows tree only.
#include <windows.h>

#include <cstdint>

#include "framework/dialogs/controls_win32.h"
#include "imaging/formats/pixmap.h"

// Loads the eighteen pieces once; the last failure's status.
QsaStatus QsaLoadPlateImages();
// Shadow piece n (1 to 9) once loaded, else null.
QsaPixmap* QsaGetPlateShadow(int32_t n);
// Grows the rectangle by the shadow's bottom, right, top and left margins.
void QsaGrowByShadowMargins(QsaRect* rect);
// A piece one pixel wide drawn row by row, one pixel high column by column.
void QsaDrawPlateStrip(QsaPixmap* piece, QsaRect rect);
// The piece stretched into the rectangle of the window.
QsaStatus QsaDrawPlatePiece(HWND window, QsaPixmap* piece, QsaRect rect);
// The plate's border around the rectangle (outer: the rectangle holds the
// border already), tinted with the colour behind it and the plate colour;
// without plates only the shadow.
void QsaDrawPlate(HWND window, QsaRect rect, QsaRGB shadowColor, QsaRGB plateColor, int32_t cornerVariant,
                  bool withPlates, bool outer);

class TPlateControl : public TLightweightControl {
 public:
  QsaStatus Attach(TDialog* dialog, int16_t item) override { return AttachAndColor(dialog, item, 1); }
  // Grow set: the item's template rectangle becomes the plate's face and
  // the item grows by the border around it.
  QsaStatus AttachAndColor(TDialog* dialog, int16_t item, int32_t grow) override;
  void SetBackgroundColor(QsaRGB color) override { plateColor_ = color; }
  // "PlattenBackground" of the GUI settings, else the plate colour.
  QsaRGB GetBackgroundColor() const override;
  QsaStatus OnDraw(TQsaEvent* event) override { return Draw(); }
  QsaStatus Draw();
  virtual void SetCornerVariant(int32_t value) { cornerVariant_ = value; }

 private:
  QsaRGB plateColor_{212, 208, 200};
  int32_t cornerVariant_ = 1;
};
