/*
 * Turns a command id into a menu event for the object list, and asks the list's menus whether a
 * command is enabled. Both split the id alike: 307 is item 7 of menu 3.
 */
#include "framework/core/menu_commands.h"

#include "framework/core/menu_handle.h"
#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/tmenu.h"
#include "framework/core/window_services.h"

QsaStatus QsaDispatchMenuCommand(int32_t commandId) {
  TQsaEvent event;
  event.SetKind(kQsaEventMenu);
  event.SetMenu(QsaMenuOfCommand(commandId));
  event.SetItem(QsaItemOfCommand(commandId));
  QsaStatus status = QsaDispatchEvent(&event);
  // Runs after a failure too, and before the error is shown.
  QsaUpdateMenus(true);
  if (status != kQsaOk && status != kQsaCancelled) QsaShowError(status, QsaGetOwnerWindow());
  return status;
}

bool QsaIsMenuCommandEnabled(int32_t commandId) {
  for (TQsaObject* object = QsaGetFirstObject(); object; object = object->GetNext()) {
    auto* menu = dynamic_cast<TMenu*>(object);
    if (menu && menu->GetMenuNumber() == QsaMenuOfCommand(commandId))
      return menu->IsItemEnabled(QsaItemOfCommand(commandId));
  }
  return false;
}
