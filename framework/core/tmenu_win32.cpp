/*
 * Ties a menu handle to the event system. A menu event comes in through OnMenuCommand, which
 * checks number and state; DoItem then asks GetItemEvent for the item's own event and dispatches
 * that. The same event decides in IsItemEnabled whether the item is usable, so derived classes
 * describe an item in one place. Items count from 1, and UpdateItems switches item 0 apart from
 * them.
 */
#include "framework/core/tmenu.h"

#include "framework/core/main_object.h"
#include "framework/core/object_list.h"

// The derived part is already gone here, so this runs TMenu's own DestroyHandle even where a class
// overrides it.
TMenu::~TMenu() { DestroyHandle(); }

QsaStatus TMenu::HandleCommand(TQsaEvent*, int32_t command) {
  if (command == kQsaCommandUpdateMenus) UpdateItems();
  return kQsaOk;
}

bool TMenu::IsTarget(const void* key) {
  // The handle counts only while there is one, so a null key never matches through it.
  return TQsaObject::IsTarget(key) || (handle_ && key == handle_);
}

QsaStatus TMenu::OnMenuCommand(TQsaEvent* event) {
  if (!event || event->GetMenu() != GetMenuNumber() || !IsItemEnabled(event->GetItem())) return kQsaOk;
  return DoItem(event, event->GetItem());
}

QsaStatus TMenu::CreateHandle(const char* title) {
  // The old handle goes first; when creation fails the menu has none, and Build tries again.
  DestroyHandle();
  handle_ = QsaCreateMenuHandle(number_, title, (flags_ & kPopup) != 0);
  return handle_ ? QsaStatus{kQsaOk} : QsaStatus{kQsaOutOfMemory};
}

QsaStatus TMenu::Build() { return handle_ ? QsaStatus{kQsaOk} : BuildItems(number_, flags_); }

void TMenu::DestroyHandle() {
  if (!(flags_ & kNotOwned)) QsaDisposeMenuHandle(handle_);
  handle_ = nullptr;
}

int32_t TMenu::GetItemCount() { return QsaCountMenuItems(handle_); }

bool TMenu::IsItemEnabled(int32_t item) {
  TQsaEvent event;
  GetItemEvent(item, &event);
  // Only an item that sends a command can be found disabled; one with any other event counts as
  // enabled.
  if (event.GetKind() == kQsaEventCommand && event.GetCommand() != 0) return QsaIsCommandEnabledAnywhere(&event);
  return true;
}

void TMenu::UpdateItems() {
  EnableItem(0, true);
  bool any = false;
  int32_t count = GetItemCount();
  for (int32_t item = 1; item <= count; ++item) {
    bool enabled = IsItemEnabled(item);
    EnableItem(item, enabled);
    any = any || enabled;
  }
  // Item 0 ends up disabled when no item is enabled, which includes a menu without items.
  if (!any) EnableItem(0, false);
}

QsaStatus TMenu::DoItem(TQsaEvent*, int32_t item) {
  TQsaEvent event;
  GetItemEvent(item, &event);
  return QsaDispatchEvent(&event);
}

QsaStatus TMenu::EnableItem(int32_t item, bool enable) { return QsaEnableMenuItem(handle_, item, enable); }

QsaStatus TMenu::AppendItem(const char* text, const char* key, int32_t* outCount) {
  return QsaAppendMenuItem(handle_, text, (flags_ & kPopup) ? "" : key, outCount);
}

QsaStatus TMenu::AppendSubmenu(const char* title, TMenu* menu) {
  return QsaAppendSubmenu(handle_, menu ? menu->handle_ : nullptr, title);
}

QsaStatus TMenu::DeleteItem(int32_t item) { return QsaDeleteMenuItem(handle_, item); }

QsaStatus TMenu::SetItemText(int32_t item, const char* text) { return QsaSetMenuItemText(handle_, item, text); }

QsaStatus TMenu::GetItemText(int32_t item, char* buffer, int32_t size) {
  return QsaGetMenuItemText(handle_, item, buffer, size);
}

QsaStatus TMenu::CheckItem(int32_t item, bool check) { return QsaCheckMenuItem(handle_, item, check); }

QsaStatus TMenu::AttachToHandle(QsaMenuHandle* parent) {
  if (!handle_) {
    // When Build fails, the parent is left as it was.
    QsaStatus status = Build();
    if (status != kQsaOk) return status;
  }
  QsaAppendSubmenu(parent, handle_, nullptr);
  return kQsaOk;
}

QsaStatus TMenu::AttachTo(TMenu* parent) { return AttachToHandle(parent ? parent->handle_ : nullptr); }

QsaStatus TMenu::TrackPopup(const POINT* point, HWND window) {
  // The states are brought up to date just before the menu shows.
  UpdateItems();
  return QsaTrackPopupMenu(handle_, point, window);
}
