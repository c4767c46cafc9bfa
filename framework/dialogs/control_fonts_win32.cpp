// The fonts of single dialog items: bold or of a given point size, taken
// from the dialog's own font through its font cache.
#include "framework/dialogs/dialog_win32.h"

namespace {

bool InFontSlots(int32_t item) { return item >= 0 && item < kQsaDialogItemSlots; }

}  // namespace

void TDialog::SetControlFont(int32_t item, int32_t mode, int32_t size) {
  if (!window_ || !InFontSlots(item)) return;
  HFONT font = HFONT(SendMessageA(window_, WM_GETFONT, 0, 0));
  LOGFONTA logFont{};
  if (mode != 0 && font && GetObjectA(font, sizeof logFont, &logFont)) {
    if (mode == 1) logFont.lfWeight = FW_BOLD;
    if (mode == 2) logFont.lfHeight = PointsToFontHeight(size);
    if (HFONT cached = GetCachedFont(&logFont)) font = cached;
  }
  SendDlgItemMessageA(window_, item, WM_SETFONT, WPARAM(font), TRUE);
}

void TDialog::SetControlBold(int32_t item, int32_t flag) {
  if (!InFontSlots(item)) return;
  itemBold_[item] = flag != 0;
  SetControlFont(item, flag ? 1 : 0, 0);
}

void TDialog::SetControlFontSize(int32_t item, int32_t points) {
  if (!InFontSlots(item)) return;
  itemSizeSet_[item] = 1;
  itemPointSize_[item] = points;
  SetControlFont(item, 2, points);
}
