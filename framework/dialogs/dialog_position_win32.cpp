// Where a dialog's window goes: its remembered position, beside an anchor
// dialog, or over the placeholder item of its parent.
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/window_position_win32.h"

namespace {
constexpr const char* kPositionKey = "Position";
constexpr int16_t kAnchorGap = 5;
}  // namespace

QsaStatus TDialog::SavePosition() {
  if (!window_) return kQsaOk;
  return QsaSaveWindowRect(window_, QsaGetDialogSettings(dialogId_), kPositionKey);
}

QsaStatus TDialog::RestorePosition(bool keepSize) {
  if (!window_ || (flags_ & kQsaDialogKeepPosition)) return kQsaOk;
  QsaPropertyTree* settings = QsaGetDialogSettings(dialogId_);
  bool saved = settings && settings->count > 0;
  // Mode 1 prefers a saved position and turns to the anchor only while the settings hold nothing;
  // any other nonzero mode goes beside the anchor even when a position is saved. Without an anchor
  // dialog the stored rectangle is used in every mode.
  if (positionMode_ == 0 || !anchorDialog_ || (positionMode_ == 1 && saved))
    return QsaRestoreWindowRect(window_, settings, kPositionKey, keepSize);
  QsaRect own{}, anchor{};
  QsaGetWindowScreenRect(window_, &own);
  QsaGetWindowScreenRect(anchorDialog_->GetHWND(), &anchor);
  int16_t width = int16_t(own.right - own.left), height = int16_t(own.bottom - own.top);
  // QsaRect holds top, left, bottom, right in that order, so the two zeros are the left and right
  // sides, which the branches below fill in.
  QsaRect placed{anchor.top, 0, int16_t(anchor.top + height), 0};
  if (anchorSide_ == 0) {
    // With the anchor's left at 400 and a width of 300, right becomes 395 and left 95.
    placed.right = int16_t(anchor.left - kAnchorGap);
    placed.left = int16_t(placed.right - width);
  } else {
    placed.left = anchor.right;
    placed.right = int16_t(anchor.right + width);
    placed.bottom = int16_t(anchor.bottom + 1);
  }
  return SetWindowRect(&placed);
}

QsaStatus TDialog::FitToPlaceholder() {
  if (!(flags_ & kQsaDialogChild)) return kQsaOk;
  TDialog* parent = GetParentDialog();
  if (!parent || !placeholderItem_) return kQsaOk;
  QsaRect rect{};
  parent->GetItemRect(placeholderItem_, &rect);
  return SetWindowRect(&rect);
}
