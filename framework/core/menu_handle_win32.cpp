/*
 * Builds and changes Windows menus through records that hold the menu, its number and an owned
 * title. Appending numbers an item by its place, picks a mnemonic no other item of that menu uses
 * and adds the shortcut text; later calls find the item again by the command id made from the same
 * number. The shortcut search reads the displayed text back from Windows, so no separate key table
 * is kept. The key functions at the end decide whether a message is a shortcut press at all.
 */
#include "framework/core/menu_handle.h"

#include <cctype>
#include <cstring>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/text_utils.h"

namespace {

UINT CommandId(const QsaMenuHandle* record, int32_t item) {
  return static_cast<UINT>(QsaMenuCommandId(record->number, item));
}

bool LetterIsFree(const QsaMenuHandle* record, char c) {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The test for 'g' looks at the letter as written, so a capital G may still become a mnemonic.
  return lower >= 'a' && lower <= 'z' && c != 'g' && QsaFindMnemonicItem(record, lower) == -1;
}

}  // namespace

QsaMenuHandle* QsaCreateMenuHandle(int16_t number, const char* title, bool popup) {
  auto* record = static_cast<QsaMenuHandle*>(QsaAllocMemory(sizeof(QsaMenuHandle)));
  if (!record) return nullptr;
  record->number = number;
  record->title = QsaDuplicateText(title);
  // A null title is allowed; only a title that could not be copied counts as failure and gives the
  // record back.
  if (title && !record->title) {
    QsaFreeMemory(record);
    return nullptr;
  }
  record->menu = popup ? CreatePopupMenu() : CreateMenu();
  if (!record->menu) {
    QsaFreeMemory(record->title);
    QsaFreeMemory(record);
    return nullptr;
  }
  return record;
}

void QsaDisposeMenuHandle(QsaMenuHandle* record) {
  if (!record) return;
  // DestroyMenu also destroys submenus attached to this menu, but their records and titles stay
  // allocated.
  if (record->menu) DestroyMenu(record->menu);
  QsaFreeMemory(record->title);
  QsaFreeMemory(record);
}

QsaMenuHandle* QsaCreateMenuBar() { return QsaCreateMenuHandle(0, nullptr, false); }

QsaStatus QsaSetMenuBar(HWND window, QsaMenuHandle* record) {
  if (!record) return kQsaOk;
  return QsaLastErrorStatus(SetMenu(window ? window : QsaGetMenuWindow(), record->menu) != 0);
}

QsaStatus QsaDrawMenuBar(HWND window) { return QsaLastErrorStatus(DrawMenuBar(window) != 0); }

int32_t QsaCountMenuItems(const QsaMenuHandle* record) {
  if (!record) return 0;
  int count = GetMenuItemCount(record->menu);
  // Windows answers -1 for an invalid menu; as 0 it cannot disturb the numbering of new items.
  return count < 0 ? 0 : count;
}

QsaStatus QsaAppendMenuItem(QsaMenuHandle* record, const char* text, const char* key, int32_t* outCount) {
  if (outCount) *outCount = 0;
  if (!record) return kQsaOk;
  // Counted before appending, and separators count as well: in menu 3, after two items and a
  // separator, the next item gets 304.
  UINT id = CommandId(record, QsaCountMenuItems(record) + 1);
  BOOL ok;
  if (!text || !*text) {
    ok = AppendMenuA(record->menu, MF_SEPARATOR, 0, nullptr);
  } else {
    char item[512];
    lstrcpynA(item, text, sizeof item);
    // Must come before the shortcut text is added, or a letter of "Ctrl" could be taken as the
    // mnemonic.
    QsaAddMnemonic(record, item);
    if (key && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
      size_t used = std::strlen(item);
      std::strncat(item, "\tCtrl+", sizeof item - used - 1);
      std::strncat(item, key, sizeof item - std::strlen(item) - 1);
    }
    ok = AppendMenuA(record->menu, MF_STRING, id, item);
  }
  // Taken before the items are counted again, as a further system call may replace the last error.
  QsaStatus status = QsaLastErrorStatus(ok != 0);
  if (ok && outCount) *outCount = QsaCountMenuItems(record);
  return status;
}

QsaStatus QsaAppendSubmenu(QsaMenuHandle* record, const QsaMenuHandle* submenu, const char* title) {
  if (!record || !submenu) return kQsaOk;
  char text[512];
  // The caller's title goes first, then the submenu's own, then an empty text.
  lstrcpynA(text, title ? title : (submenu->title ? submenu->title : ""), sizeof text);
  QsaAddMnemonic(record, text);
  return QsaLastErrorStatus(
      AppendMenuA(record->menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu->menu), text) != 0);
}

QsaStatus QsaDeleteMenuItem(QsaMenuHandle* record, int32_t item) {
  if (!record) return kQsaOk;
  // Items count from 1 and positions from 0, so item 1 is position 0.
  return QsaLastErrorStatus(DeleteMenu(record->menu, static_cast<UINT>(item - 1), MF_BYPOSITION) != 0);
}

QsaStatus QsaEnableMenuItem(QsaMenuHandle* record, int32_t item, bool enable) {
  if (!record) return kQsaOk;
  UINT flags = MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED);
  // EnableMenuItem returns the previous state, where 0 means enabled; only -1 tells that the item
  // does not exist.
  return QsaLastErrorStatus(EnableMenuItem(record->menu, CommandId(record, item), flags) != static_cast<BOOL>(-1));
}

QsaStatus QsaCheckMenuItem(QsaMenuHandle* record, int32_t item, bool check) {
  if (!record) return kQsaOk;
  DWORD previous = CheckMenuItem(record->menu, CommandId(record, item),
                                 MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
  return previous == static_cast<DWORD>(-1) ? kQsaAnsweredNo : kQsaOk;
}

QsaStatus QsaSetMenuItemText(QsaMenuHandle* record, int32_t item, const char* text) {
  if (!record) return kQsaOk;
  UINT id = CommandId(record, item);
  // The id is passed a second time as the new id, so the item keeps its command. The text is set
  // as given, without a mnemonic being chosen.
  return QsaLastErrorStatus(ModifyMenuA(record->menu, id, MF_BYCOMMAND | MF_STRING, id, text) != 0);
}

QsaStatus QsaGetMenuItemText(QsaMenuHandle* record, int32_t item, char* buffer, int32_t size) {
  if (!record || !buffer || size <= 0) return kQsaOk;
  int n = GetMenuStringA(record->menu, CommandId(record, item), buffer, size, MF_BYCOMMAND);
  QsaStatus status = QsaLastErrorStatus(n > 0);
  if (n <= 0) buffer[0] = '\0';
  // Strips in place: "&Open" becomes "Open". The write position never overtakes the read position.
  char* out = buffer;
  for (const char* in = buffer; *in; ++in)
    if (*in != '&') *out++ = *in;
  *out = '\0';
  return status;
}

QsaStatus QsaTrackPopupMenu(QsaMenuHandle* record, const POINT* point, HWND owner) {
  if (!record) return kQsaOk;
  POINT at{};
  if (point) at = *point;
  else GetCursorPos(&at);
  // Must live until TrackPopupMenu returns: that call runs its own message loop, and a quit asked
  // meanwhile has to wait for the program's loop.
  const QsaNestedLoop menuLoop;
  QsaNoteWindowInFront();
  TrackPopupMenu(record->menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
  return kQsaOk;
}

QsaStatus QsaAddMnemonic(const QsaMenuHandle* record, char* text) {
  if (QsaIsLanguageLoaded("Japanese")) return kQsaOk;
  size_t length = std::strlen(text);
  // The first pass tries word starts only, the second every letter. With 's' taken, "Save As"
  // becomes "Save &As" in the first pass.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < length; ++i) {
      if (pass == 0 && i > 0 && text[i - 1] != ' ') continue;
      if (!LetterIsFree(record, text[i])) continue;
      // The '&' needs one more byte beside the terminator, so 510 characters is the longest text
      // that still fits.
      if (length + 1 >= 512) return kQsaAnsweredNo;
      // The extra byte moves the terminator along.
      std::memmove(text + i + 1, text + i, length - i + 1);
      text[i] = '&';
      return kQsaOk;
    }
  }
  return kQsaAnsweredNo;
}

// The letter must be lower case, since only the menu's side is lowered before comparing.
int32_t QsaFindMnemonicItem(const QsaMenuHandle* record, char letter) {
  if (!record || QsaIsLanguageLoaded("Japanese")) return -1;
  int count = GetMenuItemCount(record->menu);
  for (int i = 0; i < count; ++i) {
    char text[512] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    if (!GetMenuItemInfoA(record->menu, static_cast<UINT>(i), TRUE, &info)) continue;
    // Bitmap and owner-drawn items have no text to search, and a separator is treated as empty.
    if (info.fType & MFT_SEPARATOR) text[0] = '\0';
    else if (info.fType & (MFT_BITMAP | MFT_OWNERDRAW)) continue;
    for (const char* p = std::strchr(text, '&'); p; p = std::strchr(p + 1, '&'))
      if (p[1] && std::tolower(static_cast<unsigned char>(p[1])) == letter) return i;
  }
  return -1;
}

int32_t QsaFindMenuShortcut(HMENU menu, char key, int32_t* outCommandId) {
  if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return 0;
  for (UINT i = 0;; ++i) {
    char text[100] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
    info.dwTypeData = text;
    info.cch = sizeof text;
    // The loop has no count of its own; the failing call past the last position ends the search.
    if (!GetMenuItemInfoA(menu, i, TRUE, &info)) return 0;
    if (info.hSubMenu && QsaFindMenuShortcut(info.hSubMenu, key, outCommandId)) return 1;
    if (info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) continue;
    const char* tab = std::strchr(text, '\t');
    const char* plus = tab ? std::strchr(tab, '+') : nullptr;
    // "Save\tCtrl+S" matches 'S': the character after the first plus sign behind the tab decides.
    // The comparison is exact, and a lower-case key has already been turned away above.
    if (plus && plus[1] == key) {
      if (outCommandId) *outCommandId = static_cast<int32_t>(info.wID);
      return 1;
    }
  }
}

bool QsaIsKeyDown(int32_t code) {
  int virtualKey = 0;
  switch (code) {
    // Caps lock counts while switched on (low bit) or while held down (high bit); the other keys
    // count only while held.
    case 1: return (GetKeyState(VK_CAPITAL) & 1) || (GetKeyState(VK_CAPITAL) & 0x8000);
    case 2: virtualKey = VK_SHIFT; break;
    case 3: virtualKey = VK_CONTROL; break;
    case 4: virtualKey = VK_ESCAPE; break;
    case 5: virtualKey = VK_RETURN; break;
    case 8:
    case 13: virtualKey = VK_MENU; break;
    case 14: virtualKey = VK_LEFT; break;
    case 15: virtualKey = VK_RIGHT; break;
    case 16: virtualKey = VK_UP; break;
    case 17: virtualKey = VK_DOWN; break;
    case 18: virtualKey = VK_PRIOR; break;
    case 19: virtualKey = VK_NEXT; break;
    case 20: virtualKey = VK_DELETE; break;
    case 21: virtualKey = VK_BACK; break;
    case 36: virtualKey = VK_SPACE; break;
    default:
      // Code 22 is F1 and 33 is F12, which relies on the system's function key codes being
      // consecutive.
      if (code >= 22 && code <= 33) virtualKey = VK_F1 + (code - 22);
      break;
  }
  // GetKeyState tells the state as of the message last taken from the queue, not of this moment.
  // An unknown code left virtualKey at 0 and answers false.
  return virtualKey != 0 && (GetKeyState(virtualKey) & 0x8000) != 0;
}

bool QsaIsAltKeyDown() { return (GetKeyState(VK_MENU) & 0x8000) != 0; }

bool QsaIsShortcutPress(const MSG& message) {
  constexpr LPARAM kRepeat = LPARAM(1) << 30;  // the key was down already
  const bool press = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  // AltGr arrives as Ctrl with Alt on many keyboard layouts, so the Alt test keeps characters
  // typed with it from acting as shortcuts.
  return press && !(message.lParam & kRepeat) && QsaIsKeyDown(3) && !QsaIsAltKeyDown();
}
