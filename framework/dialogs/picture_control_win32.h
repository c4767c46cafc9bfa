#pragma once
// A windowless picture control: it owns a bitmap and draws it into its
// dialog item, scaled to fit the item with its proportions kept and
// centred on the item's background colour.  Windows tree only.
#include <windows.h>

#include "framework/dialogs/controls_win32.h"

class TDisplayDataPictureCntrl : public TControl {
 public:
  TDisplayDataPictureCntrl() { SetWindowless(true); }
  ~TDisplayDataPictureCntrl() override;

  // Takes the bitmap (null: none) and redraws; the old one is freed.
  void SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return bitmap_; }
  // Reads an image file (JPEG, BMP or GIF, through the system's picture
  // reader) and shows it: 3001 for a null path, 20204 when the file cannot
  // be read, 20208 when it holds no picture.  The shown one stays on
  // failure.
  QsaStatus LoadPicture(const char* path);
  QsaStatus OnDraw(TQsaEvent* event) override;

 private:
  HBITMAP bitmap_ = nullptr;
};
