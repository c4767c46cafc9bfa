/*
 * Keeps the current screen's index in step with the stored preference. The constructor reads the
 * preference and SelectScreen writes it, so a choice made through one handler reaches those built
 * later, but not those already alive. The free functions read the main object's preferences and
 * have a fallback for when there are none.
 */
#include "wizard/core/vx_multi_screen_handler.h"

#include "framework/core/main_object.h"

#include <cstring>

namespace {
constexpr const char* kCurrentScreenKey = "CurrentScreen";
}  // namespace

QsaPropertyTree* VxGetPreferences() {
  TMainObj* mainObject = TMainObj::GetMainObject();
  return mainObject ? mainObject->GetPreferences() : nullptr;
}

TVxMultiScreenHandler::TVxMultiScreenHandler() {
  QsaPropertyTree* preferences = VxGetPreferences();
  if (!preferences) return;
  int32_t index = QsaGetIntegerProperty(preferences, kCurrentScreenKey, 0);
  if (index < 0 || index >= QsaGetScreenCount()) {
    index = 0;
    QsaSetIntegerProperty(preferences, kCurrentScreenKey, index);
  }
  currentScreen_ = index;
}

int32_t TVxMultiScreenHandler::SelectScreen(int32_t i) {
  if (i < 0 || i >= QsaGetScreenCount()) return 0;
  currentScreen_ = i;
  if (QsaPropertyTree* preferences = VxGetPreferences()) QsaSetIntegerProperty(preferences, kCurrentScreenKey, i);
  return 1;
}

QsaRect TVxMultiScreenHandler::CenterRect(int32_t width, int32_t height, int32_t screen) const {
  QsaRect bounds{};
  GetScreenRect(&bounds, screen == -1 ? currentScreen_ : screen);
  // On a screen from 1920 to 3840 a width of 800 gives 1920 + (1920 - 800) / 2 = 2480. A width
  // beyond the screen's makes the offset negative, so the rectangle sticks out on both sides.
  int32_t left = bounds.left + (bounds.right - bounds.left - width) / 2;
  int32_t top = bounds.top + (bounds.bottom - bounds.top - height) / 2;
  // The fields of QsaRect come in the order top, left, bottom, right.
  return QsaRect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + height),
                 static_cast<int16_t>(left + width)};
}

void TVxMultiScreenHandler::SelectScreenOfDevice(const char* deviceName) {
  for (int32_t i = 0; deviceName && i < QsaGetScreenCount(); ++i)
    if (std::strcmp(QsaGetScreenInfo(i)->deviceName.CStr(), deviceName) == 0) {
      SelectScreen(i);
      return;
    }
}

int32_t VxGetICCProfileVersion() {
  QsaPropertyTree* preferences = VxGetPreferences();
  return preferences ? QsaGetIntegerProperty(preferences, "ICCProfileVersion", kVxIccVersion2) : kVxIccVersion2;
}

int32_t VxGetMonitorProfileSize() {
  QsaPropertyTree* preferences = VxGetPreferences();
  return preferences ? QsaGetIntegerProperty(preferences, "MonitorProfileSize", 0) : 0;
}
