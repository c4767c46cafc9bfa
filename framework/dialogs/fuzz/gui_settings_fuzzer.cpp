// The GUI settings of "GUISettings.txt": any text read as the settings,
// then every key of every dialog sub-tree taken as an item list and every
// item sub-tree laid out in settings units, and the colour and remembered
// rectangle texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/core/property_text.h"
#include "framework/dialogs/gui_settings.h"
#include "framework/dialogs/window_position.h"

namespace {

void LayOut(const QsaPropertyTree* dialog, const QsaPropertyTree* top) {
  const QsaGuiUnits units{QsaGetIntegerProperty(dialog, "unitx", 3), QsaGetIntegerProperty(dialog, "unity", 7), 8, 16};
  for (int32_t i = 0; i < dialog->count; ++i) {
    if (QsaGetPropertyTypeAt(dialog, i) != kQsaPropertyTree) continue;
    auto* item = reinterpret_cast<const QsaPropertyTree*>(QsaGetPropertyValueAt(dialog, i));
    int32_t listed = 0;
    QsaForEachListedItem(QsaGetPropertyNameAt(dialog, i), [&](int32_t) { ++listed; });
    QsaRect rect = QsaGuiItemRect(item, top, QsaRect{1, 2, 30, 40}, units);
    QsaRGB color{};
    QsaParseGuiColor(QsaGetGuiSettingString(item, "bgcolor", "255 255 255", top), &color);
    (void)rect;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QsaPropertyTree* top = QsaNewPropertyTree();
  if (!top) return 0;
  QsaReadPropertyTreeFromMemory(top, data, size);
  for (int32_t i = 0; i < top->count; ++i) {
    if (QsaGetPropertyTypeAt(top, i) == kQsaPropertyTree)
      LayOut(reinterpret_cast<const QsaPropertyTree*>(QsaGetPropertyValueAt(top, i)), top);
  }
  QsaDisposePropertyTree(top, true);
  std::string text(reinterpret_cast<const char*>(data), size);
  QsaRect rect{};
  if (QsaParseWindowRect(text.c_str(), &rect)) {
    char back[64];
    QsaFormatWindowRect(rect, back, sizeof back);
  }
  QsaForEachListedItem(text.c_str(), [](int32_t) {});
  return 0;
}
