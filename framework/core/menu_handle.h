#pragma once
// Windows menus of a framework program, wrapped in a small record.  The
// command id of item i (1-based, in order of appending) of the menu with
// number n is n * 100 + i; item 0 stands for the menu's own entry.
#include <windows.h>

#include <cstdint>

#include "framework/core/status.h"

struct QsaMenuHandle {
  HMENU menu;
  char* title;     // owned copy, or null
  int16_t number;
};

// Null when memory runs out.
QsaMenuHandle* QsaCreateMenuHandle(int16_t number, const char* title, bool popup);
// Destroys the Windows menu and frees the record with its title.
void QsaDisposeMenuHandle(QsaMenuHandle* record);
QsaMenuHandle* QsaCreateMenuBar();
// Installs the record's menu as the window's menu bar (null: the menu window).
QsaStatus QsaSetMenuBar(HWND window, QsaMenuHandle* record);
QsaStatus QsaDrawMenuBar(HWND window);
int32_t QsaCountMenuItems(const QsaMenuHandle* record);

inline int32_t QsaMenuCommandId(int16_t menu, int32_t item) { return menu * 100 + item; }
inline int16_t QsaMenuOfCommand(int32_t commandId) { return static_cast<int16_t>(commandId / 100); }
inline int16_t QsaItemOfCommand(int32_t commandId) { return static_cast<int16_t>(commandId % 100); }

// Appends an item with a mnemonic; a key text starting with A-Z or 0-9
// adds "\tCtrl+" and the key text.  A null or empty text appends a
// separator.  outCount gets the item count (0 on failure).
QsaStatus QsaAppendMenuItem(QsaMenuHandle* record, const char* text, const char* key, int32_t* outCount);
QsaStatus QsaAppendSubmenu(QsaMenuHandle* record, const QsaMenuHandle* submenu, const char* title);
QsaStatus QsaDeleteMenuItem(QsaMenuHandle* record, int32_t item);
QsaStatus QsaEnableMenuItem(QsaMenuHandle* record, int32_t item, bool enable);
QsaStatus QsaCheckMenuItem(QsaMenuHandle* record, int32_t item, bool check);  // 20001: no such item
QsaStatus QsaSetMenuItemText(QsaMenuHandle* record, int32_t item, const char* text);
// The item's text without '&', at most size characters with the terminator.
QsaStatus QsaGetMenuItemText(QsaMenuHandle* record, int32_t item, char* buffer, int32_t size);
// Shows the record as a popup menu at the point (screen coordinates; null:
// the mouse position); the owner window receives the chosen command.
QsaStatus QsaTrackPopupMenu(QsaMenuHandle* record, const POINT* point, HWND owner);

// Inserts '&' before the first free letter of the text: first at word
// starts, then anywhere; never a lower-case 'g'.  The text buffer holds
// 512 bytes.  20001 when no letter is free; nothing while Japanese tables
// are loaded.
QsaStatus QsaAddMnemonic(const QsaMenuHandle* record, char* text512);
// Position of the first item whose mnemonic is the letter; -1 when none.
int32_t QsaFindMnemonicItem(const QsaMenuHandle* record, char letter);
// Searches the menu (submenus first) for an item whose text shows
// "\t...+<key>"; 1 and the command id when found, else 0.
int32_t QsaFindMenuShortcut(HMENU menu, char key, int32_t* outCommandId);

// Framework key codes: 1 caps lock, 2 shift, 3 control, 4 escape, 5 return,
// 8 and 13 alt, 14-17 arrows left, right, up, down, 18 page up, 19 page
// down, 20 delete, 21 backspace, 22-33 F1-F12, 36 space.
bool QsaIsKeyDown(int32_t code);
bool QsaIsAltKeyDown();
// Whether a key-down message is the first press of a menu shortcut: Ctrl
// down and Alt up as the key went down, not the key's repeat.  Shortcuts
// act on the press, as the system's accelerators do, so a quick chord or
// one whose Ctrl is let go first still counts.  While no window of the
// program's has the keyboard focus the system gives every key to the
// active window as a system key: such a press counts as well.
bool QsaIsShortcutPress(const MSG& message);
