#include "wizard/core/vx_menus.h"

#include "framework/core/main_object.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"

namespace {

// The Help menu's items in order and their commands.
constexpr int32_t kHelpCommands[] = {10311, 10310, kQsaCommandAbout};
constexpr int32_t kHelpTexts[] = {90031, 90614, 90003};
constexpr const char* kHelpKeys[] = {"", "", "A"};

int32_t HelpCommand(int32_t item) {
  return item >= 1 && item <= 3 ? kHelpCommands[item - 1] : 0;
}

}  // namespace

QsaStatus TVxFileMenu::BuildItems(int16_t, int32_t) {
  QsaStatus status = CreateHandle(QsaGetString(14610));
  if (status != kQsaOk) return status;
  return AppendItem(QsaGetString(14611), "Q", nullptr);
}

void TVxFileMenu::GetItemEvent(int32_t item, TQsaEvent* event) {
  event->Reset();
  if (item == 1) event->SetCommandEvent(nullptr, kQsaCommandQuit, 0);
}

QsaStatus TVxHelpMenu::BuildItems(int16_t, int32_t) {
  QsaStatus status = CreateHandle(QsaGetString(1101));
  for (int i = 0; status == kQsaOk && i < 3; ++i) status = AppendItem(QsaGetString(kHelpTexts[i]), kHelpKeys[i], nullptr);
  return status;
}

void TVxHelpMenu::GetItemEvent(int32_t item, TQsaEvent* event) {
  event->Reset();
  if (int32_t command = HelpCommand(item)) event->SetCommandEvent(TMainObj::GetMainObject(), command, 0);
}

QsaStatus TVxHelpMenu::DoItem(TQsaEvent* event, int32_t item) {
  int32_t command = HelpCommand(item);
  if (!command) return TMenu::DoItem(event, item);
  return QsaSendCommand(TMainObj::GetMainObject(), command, 0);
}
