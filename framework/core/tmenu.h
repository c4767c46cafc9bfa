#pragma once
// A menu of the object list: wraps one Windows menu.  A chosen item
// arrives as a menu event (kind 27) naming menu and item; the menu with
// that number turns the item into an ordinary event and dispatches it.
// Before showing, items are enabled when some object accepts their
// command.  Programs derive their menus and fill them in BuildItems.
#include "framework/core/menu_handle.h"
#include "framework/core/qsa_object.h"

class TMenu : public TQsaObject {
 public:
  enum : int32_t {
    kPopup = 0x2,     // a popup menu: items show no shortcut text
    kNotOwned = 0x4,  // the handle belongs to someone else
  };

  TMenu() = default;
  ~TMenu() override;

  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  bool IsTarget(const void* key) override;
  QsaStatus OnMenuCommand(TQsaEvent* event) override;

  // Replaces the handle by a new one with the title; 21002 on failure.
  virtual QsaStatus CreateHandle(const char* title);
  virtual QsaStatus Build();
  virtual QsaStatus BuildItems(int16_t number, int32_t flags) { return kQsaNotImplemented; }
  virtual void DestroyHandle();
  virtual int32_t GetItemCount();
  virtual bool IsItemEnabled(int32_t item);
  virtual void UpdateItems();
  // The event the item sends; the base sends a reset event.
  virtual void GetItemEvent(int32_t item, TQsaEvent* event) { event->Reset(); }
  virtual QsaStatus DoItem(TQsaEvent* event, int32_t item);
  virtual QsaStatus EnableItem(int32_t item, bool enable);
  virtual QsaStatus AppendItem(const char* text, const char* key, int32_t* outCount);
  virtual QsaStatus AppendSubmenu(const char* title, TMenu* menu);
  virtual QsaStatus DeleteItem(int32_t item);
  virtual QsaStatus SetItemText(int32_t item, const char* text);
  virtual QsaStatus GetItemText(int32_t item, char* buffer, int32_t size);
  virtual QsaStatus CheckItem(int32_t item, bool check);
  // Builds the menu when needed and appends it to the parent as a submenu.
  virtual QsaStatus AttachToHandle(QsaMenuHandle* parent);
  virtual QsaStatus AttachTo(TMenu* parent);
  virtual QsaStatus TrackPopup(const POINT* point, HWND window);
  virtual int16_t GetMenuNumber() { return number_; }

  QsaMenuHandle* GetHandle() const { return handle_; }

 protected:
  void SetMenuNumber(int16_t number) { number_ = number; }
  void SetFlags(int32_t flags) { flags_ = flags; }

 private:
  QsaMenuHandle* handle_ = nullptr;
  int16_t number_ = 0;
  int32_t flags_ = 0;
};
