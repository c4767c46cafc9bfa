/*
 * Keeps one settings tree for the process and turns its texts into colours, strings, numbers, item
 * ids and pixel rectangles. Lookups that take a top tree pass through Indirect, which can move the
 * search from an item to a shared top-level entry; QsaGuiItemRect finds an item's position that
 * way.
 */
#include "framework/dialogs/gui_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/core/property_text.h"

namespace {

QsaPropertyTree* gGuiSettings;
constexpr size_t kItemListSize = 2048;
// Dialog item ids are 16-bit: a range is cut there, so that a settings
// file cannot make a walk over billions of ids.
constexpr int32_t kLastItemId = 65535;

// The top-level item a non-empty string value names, else the tree's own.
const QsaPropertyTree* Indirect(const QsaPropertyTree* tree, const char** name, const QsaPropertyTree* top) {
  // With "bgcolor" holding "Plate" and a top-level "Plate" present, the lookup goes on as "Plate"
  // in top. Only one step is followed: that entry's own text is not looked up again.
  if (QsaGetPropertyType(tree, *name) != kQsaPropertyString) return tree;
  const char* text = QsaGetStringProperty(tree, *name, "");
  if (text[0] == '\0' || !top || !QsaHasProperty(top, text)) return tree;
  *name = text;
  return top;
}

int16_t Scaled(int32_t value, int32_t baseUnit, int32_t unit) {
  // With 3 settings units to a base unit of 8, 30 becomes 30 * 8 / 3 = 80.
  return int16_t(unit > 0 ? int16_t(value) * baseUnit / unit : value);
}

}  // namespace

QsaPropertyTree* QsaGetGuiSettings() { return gGuiSettings; }

QsaStatus QsaLoadGuiSettings() {
  if (!gGuiSettings) gGuiSettings = QsaNewPropertyTree();
  if (!gGuiSettings) return kQsaOk;
  return QsaReadPropertyTreeFromFile(gGuiSettings, "GUISettings.txt");
}

bool QsaParseGuiColor(const char* text, QsaRGB* out) {
  int red = 0, green = 0, blue = 0;
  if (!text || std::sscanf(text, "%d %d %d", &red, &green, &blue) != 3) return false;
  *out = QsaRGB{uint8_t(red & 0xFF), uint8_t(green & 0xFF), uint8_t(blue & 0xFF)};
  return true;
}

void QsaGetGuiSettingColor(QsaRGB* out, const char* name, QsaRGB fallback) {
  if (!QsaParseGuiColor(QsaGetStringProperty(gGuiSettings, name, ""), out)) *out = fallback;
}

const char* QsaGetGuiSettingString(const QsaPropertyTree* tree, const char* name, const char* fallback,
                                   const QsaPropertyTree* top) {
  const QsaPropertyTree* from = Indirect(tree, &name, top);
  return QsaGetStringProperty(from, name, fallback);
}

int32_t QsaGetGuiSettingInteger(const QsaPropertyTree* tree, const char* name, int32_t fallback,
                                const QsaPropertyTree* top) {
  const QsaPropertyTree* from = Indirect(tree, &name, top);
  return QsaGetIntegerProperty(from, name, fallback);
}

void QsaForEachListedItem(const char* list, const std::function<void(int32_t)>& visit) {
  char text[kItemListSize];
  // The loop writes a terminator over each comma, so it works on a copy; text beyond 2047
  // characters is dropped.
  std::snprintf(text, sizeof text, "%s", list ? list : "");
  for (char* term = text; term;) {
    char* next = std::strchr(term, ',');
    if (next) *next++ = '\0';
    int32_t first = std::atoi(term);
    // The search starts at the second character, so a leading minus is a sign and not a range. An
    // empty term reads as 0 and ends the list: "3,,5" visits only 3.
    const char* dash = term[0] ? std::strchr(term + 1, '-') : nullptr;
    int32_t last = term[0] && dash ? std::atoi(dash + 1) : first;
    if (first < 1 || last < 1) return;
    for (int32_t id = first; id <= last && id <= kLastItemId; ++id) visit(id);
    term = next;
  }
}

QsaRect QsaGuiItemRect(const QsaPropertyTree* item, const QsaPropertyTree* top, QsaRect current,
                       const QsaGuiUnits& units) {
  int32_t x = QsaGetGuiSettingInteger(item, "x", current.left, top);
  int32_t y = QsaGetGuiSettingInteger(item, "y", current.top, top);
  int32_t w = QsaGetIntegerProperty(item, "w", current.right - current.left);
  int32_t h = QsaGetIntegerProperty(item, "h", current.bottom - current.top);
  QsaRect rect{int16_t(y), int16_t(x), int16_t(y + h), int16_t(x + w)};
  // Edges are scaled rather than sizes, so items that share an edge in settings units still share
  // it in pixels.
  rect.left = Scaled(rect.left, units.baseX, units.unitx);
  rect.right = Scaled(rect.right, units.baseX, units.unitx);
  rect.top = Scaled(rect.top, units.baseY, units.unity);
  rect.bottom = Scaled(rect.bottom, units.baseY, units.unity);
  return rect;
}
