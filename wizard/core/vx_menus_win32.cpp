/*
 * Builds the menu bar's menus and turns a chosen item into a command or a stored setting. The
 * order of the AppendItem calls in each BuildItems gives the items their numbers from 1, and
 * GetItemEvent and DoItem go by these numbers, so both sides must change together. The File, Edit
 * and Help menus end in commands, while the language menu reads and writes its preference itself.
 */
#include "wizard/core/vx_menus.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {

// The Help menu's items in order and their commands.
constexpr int32_t kHelpCommands[] = {10311, 10310, kQsaCommandAbout};
constexpr int32_t kHelpTexts[] = {90031, 90614, 90003};
constexpr const char* kHelpKeys[] = {"", "", "A"};
constexpr int32_t kPreferencesCommand = 314;
constexpr size_t kLanguageListSize = 2048;
constexpr size_t kLanguageNameSize = 128;

// Items count from 1 and the table from 0, so item 2 gives kHelpCommands[1], which is 10310. The
// result 0 means no command, and both callers test for it.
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

QsaStatus TVxEditMenu::BuildItems(int16_t, int32_t) {
  QsaStatus status = CreateHandle(QsaGetString(14620));
  if (status != kQsaOk) return status;
  return AppendItem((std::string(QsaGetString(91303)) + "...").c_str(), "", nullptr);
}

void TVxEditMenu::GetItemEvent(int32_t item, TQsaEvent* event) {
  event->Reset();
  if (item == 1) event->SetCommandEvent(TMainObj::GetMainObject(), kPreferencesCommand, 0);
}

QsaStatus TVxLanguageMenu::BuildItems(int16_t, int32_t) {
  QsaStatus status = CreateHandle("Language");
  if (status != kQsaOk) return status;
  std::vector<char> names(kLanguageListSize);
  QsaListLanguages(names.data(), names.size());
  // The names lie one after another, each ended by a null, and an empty name ends the list; the
  // step is the name's length plus its null.
  for (const char* name = names.data(); *name && status == kQsaOk; name += std::strlen(name) + 1)
    status = AppendItem(name, "", nullptr);
  return status;
}

QsaStatus TVxLanguageMenu::AttachToHandle(QsaMenuHandle* parent) {
  QsaStatus status = TMenu::AttachToHandle(parent);
  const std::string current = QsaGetStringProperty(VxGetPreferences(), "Language", "English");
  for (int32_t item = 1; item <= GetItemCount(); ++item) {
    char text[kLanguageNameSize] = {};
    GetItemText(item, text, sizeof text);
    // Sets every item, checked or not, so that attaching again after a change of the preference
    // also clears the old mark.
    CheckItem(item, current == text);
  }
  return status;
}

QsaStatus TVxLanguageMenu::DoItem(TQsaEvent*, int32_t item) {
  if (item < 1 || item > GetItemCount()) return kQsaCancelled;
  char text[kLanguageNameSize] = {};
  GetItemText(item, text, sizeof text);
  QsaPropertyTree* preferences = VxGetPreferences();
  // Choosing the stored language again ends here, without a write and without the message.
  if (std::string(QsaGetStringProperty(preferences, "Language", "")) == text) return kQsaOk;
  QsaSetStringProperty(preferences, "Language", text);
  QsaMessageBox(kVxLanguageRestartText, kQsaBoxInformation, nullptr, nullptr, 0);
  return kQsaOk;
}

QsaStatus TVxHelpMenu::BuildItems(int16_t, int32_t) {
  QsaStatus status = CreateHandle(QsaGetString(1101));
  // A failed CreateHandle skips the loop altogether, and the first failed item ends it; either
  // status is returned.
  for (int i = 0; status == kQsaOk && i < 3; ++i) status = AppendItem(QsaGetString(kHelpTexts[i]), kHelpKeys[i], nullptr);
  return status;
}

void TVxHelpMenu::GetItemEvent(int32_t item, TQsaEvent* event) {
  event->Reset();
  if (int32_t command = HelpCommand(item)) event->SetCommandEvent(TMainObj::GetMainObject(), command, 0);
}

QsaStatus TVxHelpMenu::DoItem(TQsaEvent* event, int32_t item) {
  int32_t command = HelpCommand(item);
  // Items outside 1 to 3 are left to the base class.
  if (!command) return TMenu::DoItem(event, item);
  return QsaSendCommand(TMainObj::GetMainObject(), command, 0);
}
