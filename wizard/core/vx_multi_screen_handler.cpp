#include "wizard/core/vx_multi_screen_handler.h"

#include "framework/core/main_object.h"

namespace {
constexpr const char* kCurrentScreenKey = "CurrentScreen";
}

TVxMultiScreenHandler::TVxMultiScreenHandler() {
  TMainObj* mainObject = TMainObj::GetMainObject();
  QsaPropertyTree* preferences = mainObject ? mainObject->GetPreferences() : nullptr;
  if (!preferences) return;
  int32_t index = QsaGetIntegerProperty(preferences, kCurrentScreenKey, 0);
  if (index < 0 || index >= QsaGetScreenCount()) {
    index = 0;
    QsaSetIntegerProperty(preferences, kCurrentScreenKey, index);
  }
  currentScreen_ = index;
}
