/*
 * Shows the two stored settings as two pairs of choices and writes them back on OK. Until then a
 * choice exists solely in the item values, so Cancel has nothing to undo. Choose keeps each pair
 * exclusive by setting one item and clearing its partner.
 */
#include "wizard/core/vx_prefs_dialog_win32.h"

#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {

enum : int32_t {
  kOk = 1, kCancel = 2, kDefaults = 3, kVersion2 = 5, kVersion4 = 6, kSmallProfile = 8, kLargeProfile = 9,
};
// Any stored size above 0 is shown as large, but OK writes this value, so a stored 1 becomes 3.
constexpr int32_t kLargeProfileSize = 3;

}  // namespace

void TVxPrefsDlg::Choose(int32_t on, int32_t off) {
  SetItemValue(on, 1);
  SetItemValue(off, 0);
}

QsaStatus TVxPrefsDlg::OnInitDialog() {
  QsaStatus status = TDialog::OnInitDialog();
  SetTitle(QsaGetString(91303));
  static const int32_t kTexts[] = {13401, 17002, 1110, 49178, 49179, 49180, 91300, 91301, 91302};
  // Items count from 1 and the table from 0: item 5, kVersion2, takes kTexts[4], which is 49179. A
  // new item must keep this order.
  for (int32_t item = 1; item <= 9; ++item) SetItemText(item, QsaGetString(kTexts[item - 1]), 0);
  const int32_t version = VxGetICCProfileVersion();
  SetItemValue(kVersion2, version == kVxIccVersion2);
  SetItemValue(kVersion4, version == kVxIccVersion4);
  const int32_t size = VxGetMonitorProfileSize();
  SetItemValue(kSmallProfile, size == 0);
  SetItemValue(kLargeProfile, size > 0);
  return status;
}

QsaStatus TVxPrefsDlg::OnCommand(TQsaEvent* event, int32_t item) {
  switch (item) {
    case kOk:
      // Without a preferences tree nothing is stored, yet the dialog still closes with kQsaOk.
      if (QsaPropertyTree* preferences = VxGetPreferences()) {
        QsaSetIntegerProperty(preferences, "ICCProfileVersion",
                              GetItemValue(kVersion2) ? kVxIccVersion2 : kVxIccVersion4);
        QsaSetIntegerProperty(preferences, "MonitorProfileSize", GetItemValue(kSmallProfile) ? 0 : kLargeProfileSize);
      }
      Close();
      return kQsaOk;
    case kCancel:
      Close();
      return kQsaCancelled;
    case kDefaults:
      Choose(kSmallProfile, kLargeProfile);
      Choose(kVersion2, kVersion4);
      return kQsaOk;
    case kVersion2: Choose(kVersion2, kVersion4); return kQsaOk;
    case kVersion4: Choose(kVersion4, kVersion2); return kQsaOk;
    case kSmallProfile: Choose(kSmallProfile, kLargeProfile); return kQsaOk;
    case kLargeProfile: Choose(kLargeProfile, kSmallProfile); return kQsaOk;
    default: return TDialog::OnCommand(event, item);
  }
}
