// A dialog laid out by the GUI settings: its background, and the
// rectangles and colours of the items its item lists name.
#include <cstdio>

#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/gui_settings.h"

namespace {

// The fallback also replaces a setting that cannot be parsed, so it must itself be a valid colour
// text.
QsaRGB SettingColor(const QsaPropertyTree* tree, const char* name, const char* fallback,
                    const QsaPropertyTree* top) {
  QsaRGB color{};
  if (!QsaParseGuiColor(QsaGetGuiSettingString(tree, name, fallback, top), &color))
    QsaParseGuiColor(fallback, &color);
  return color;
}

void LayOutItem(TDialog* dialog, int32_t item, const QsaPropertyTree* settings, const QsaPropertyTree* top,
                const QsaGuiUnits& units) {
  // One of the four is enough; the item's current rectangle goes into the calculation too. Without
  // any of them the item stays where it is.
  if (QsaHasProperty(settings, "x") || QsaHasProperty(settings, "y") || QsaHasProperty(settings, "w") ||
      QsaHasProperty(settings, "h")) {
    QsaRect current{};
    dialog->GetItemRect(item, &current);
    QsaRect rect = QsaGuiItemRect(settings, top, current, units);
    dialog->SetItemRect(item, &rect);
  }
  // Colours are set only when named, because a set colour makes DrawItemText take over the item's
  // painting.
  if (QsaHasProperty(settings, "bgcolor"))
    dialog->SetItemBackColor(item, SettingColor(settings, "bgcolor", "255 255 255", top));
  if (QsaHasProperty(settings, "fgcolor"))
    dialog->SetItemTextColor(item, SettingColor(settings, "fgcolor", "0 0 0", top));
}

}  // namespace

// Loads the settings on first need. A dialog without a subtree named by its decimal id stays
// untouched, which is no error.
QsaStatus QsaApplyDialogLayout(TDialog* dialog, int32_t dialogId) {
  if (!QsaGetGuiSettings()) QsaLoadGuiSettings();
  const QsaPropertyTree* top = QsaGetGuiSettings();
  char name[16];
  std::snprintf(name, sizeof name, "%d", dialogId);
  const QsaPropertyTree* settings = QsaGetSubTree(top, name);
  if (!dialog || !settings) return kQsaOk;
  LONG baseUnits = GetDialogBaseUnits();
  // The dialog's own units go before the top level's, and 0 stands for neither.
  QsaGuiUnits units{QsaGetIntegerProperty(settings, "unitx", QsaGetIntegerProperty(top, "unitx", 0)),
                    QsaGetIntegerProperty(settings, "unity", QsaGetIntegerProperty(top, "unity", 0)),
                    LOWORD(baseUnits), HIWORD(baseUnits)};
  if (QsaHasProperty(settings, "bgcolor")) dialog->SetBackColor(SettingColor(settings, "bgcolor", "255 255 255", top));
  // The picture takes item 99's rectangle as it is now, before the loop can move that item. A
  // failed load does not stop the layout.
  if (QsaHasProperty(settings, "bgimage"))
    dialog->SetBackgroundPicture(99, 0, QsaGetGuiSettingString(settings, "bgimage", "", top), nullptr, false);
  for (int32_t i = 0; i < settings->count; ++i) {
    // Plain values such as "bgcolor" sit among the item lists; their null item makes the loop pass
    // over them. An item named in several lists gets each in turn, the later one winning.
    const QsaPropertyTree* item = QsaGetPropertyTypeAt(settings, i) == kQsaPropertyTree
                                      ? reinterpret_cast<const QsaPropertyTree*>(QsaGetPropertyValueAt(settings, i))
                                      : nullptr;
    QsaForEachListedItem(QsaGetPropertyNameAt(settings, i), [&](int32_t id) {
      if (item) LayOutItem(dialog, id, item, top, units);
    });
  }
  return kQsaOk;
}
