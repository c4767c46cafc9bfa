/*
 * Loads a picture by name or number through one shared routine and hands the bitmap to the base
 * control for showing.
 */
#include "imaging/views/picture_controls_win32.h"

#include "framework/dialogs/dialog_win32.h"
#include "imaging/views/window_bitmaps_win32.h"

QsaStatus TResourceDataPictureCntrl::Attach(TDialog* dialog, int16_t item) {
  QsaStatus status = TDisplayDataPictureCntrl::Attach(dialog, item);
  if (status == kQsaOk) HidePlaceholderWindow();
  return status;
}

QsaStatus TResourceDataPictureCntrl::LoadBitmapByName(const char* name) { return Load(0, name); }

QsaStatus TResourceDataPictureCntrl::LoadBitmapById(int32_t number) { return Load(number, nullptr); }

// Callers pass either number 0 with a name or a number with a null name.
QsaStatus TResourceDataPictureCntrl::Load(int32_t number, const char* name) {
  HBITMAP bitmap = nullptr;
  QsaStatus status = QsaLoadBitmap(number, name, owner_ ? owner_->GetHWND() : nullptr, &bitmap, nullptr);
  if (status == kQsaOk) SetBitmap(bitmap);
  return status;
}
