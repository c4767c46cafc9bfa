#pragma once
// Windowless controls that show a picture stretched over their item: one
// for pictures given as bitmaps or image files, one for pictures of the
// program's data files and bitmap resources.  Windows tree only.
#include <windows.h>

#include <cstdint>

#include "framework/dialogs/controls_win32.h"

class TDisplayDataPictureCntrl : public TLightweightControl {
 public:
  ~TDisplayDataPictureCntrl() override;
  QsaStatus AttachAndColor(TDialog* dialog, int16_t item, int32_t flag) override;
  QsaStatus OnDraw(TQsaEvent* event) override { return Draw(); }
  // The whole bitmap stretched into the item; nothing without a bitmap.
  virtual QsaStatus Draw();
  // Takes the bitmap (the previous one is deleted) and redraws.
  virtual void SetBitmap(HBITMAP bitmap);
  // The image file as the picture, not redrawn; 20003 for a null path.
  virtual QsaStatus LoadPicture(const char* path);
  HBITMAP GetBitmap() const { return bitmap_; }

 protected:
  void ReplaceBitmap(HBITMAP bitmap);

 private:
  HBITMAP bitmap_ = nullptr;
};

class TResourceDataPictureCntrl : public TDisplayDataPictureCntrl {
 public:
  // The picture of the data file or bitmap resource of the name or number;
  // the loader's status.
  virtual QsaStatus LoadBitmapByName(const char* name);
  virtual QsaStatus LoadBitmapById(int32_t number);

 private:
  QsaStatus Load(int32_t number, const char* name);
};
