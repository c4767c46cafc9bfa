// The dialog's item texts, colours and fonts, number lists in items,
// items that follow the window size, and the check that item texts fit.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/main_object.h"
#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/property_tree.h"
#include "framework/core/system_services.h"
#include "framework/core/utf8_text.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/picture_services_win32.h"
#include "framework/platform/c_files.h"
#include "framework/platform/text_utils.h"

namespace {
// Bounds check for the per-item arrays of colours, fonts and their flags. An item outside them can
// still have text and a rectangle, but it keeps no settings and DrawItemText leaves it alone.
bool InItemSlots(int32_t item) { return item >= 0 && item < kQsaDialogItemSlots; }

// Without a main object every preference counts as off.
bool Preference(const char* name) {
  TMainObj* main = TMainObj::GetMainObject();
  return main && QsaGetBoolProperty(main->GetPreferences(), name, 0) != 0;
}

std::string LanguageName() {
  TMainObj* main = TMainObj::GetMainObject();
  return main ? QsaGetStringProperty(main->GetPreferences(), "Language", "English") : "English";
}

// The text's width and the item's text height in the item's own context;
// false when the measurement fails.
bool MeasureInItem(HWND itemWindow, const std::string& text, SIZE* extent) {
  HDC dc = GetDC(itemWindow);
  if (!dc) return false;
  // A fresh context holds the system font, so the item's own must be selected or the width would
  // be wrong. An item that never got a font answers null; the selection then fails, the system
  // font stays, and there is nothing to restore.
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(itemWindow, WM_GETFONT, 0, 0)));
  // Measured as drawn: in UTF-16, not in the font's code page.
  const std::u16string wide = QsaUtf16FromText(text.empty() ? " " : text.c_str());
  BOOL ok = GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(wide.c_str()), int(wide.size()), extent);
  if (old) SelectObject(dc, old);
  ReleaseDC(itemWindow, dc);
  return ok != 0;
}
}  // namespace

// The text is set and drawn first and only then checked, so the status is that of CheckTextLength
// and tells nothing about the setting itself.
QsaStatus TDialog::SetItemText(int32_t item, const char* text, int32_t) {
  // An edit control reports its change to the dialog before the set call returns, so the guard
  // must be up around it. It is a count, not a flag, so that a nested call does not lower it too
  // early.
  ++textChangeGuard_;
  SetItemTextRaw(item, text);
  --textChangeGuard_;
  DrawItemText(item, false);
  return CheckTextLength(item, text);
}

// A negative size stands for a buffer of kUnsizedItemText bytes.
void TDialog::GetItemText(int32_t item, char* buffer, int32_t size) {
  GetItemTextRaw(item, buffer, size < 0 ? kUnsizedItemText : size_t(size));
}

// Only stores the colour; it shows the next time DrawItemText runs for the item. The separate flag
// is needed because every colour, black included, is a valid choice.
int32_t TDialog::SetItemTextColor(int32_t item, QsaRGB color) {
  if (InItemSlots(item)) {
    itemTextColor_[item] = color;
    itemTextColorSet_[item] = 1;
  }
  return item;
}

void TDialog::ValidateItem(int32_t item) {
  QsaRect rect{};
  GetItemRect(item, &rect);
  ValidateRect(&rect);
}

void TDialog::SetTitle(const char* text) {
  SetText(text);
  QsaMarkMenusForUpdate();
}

void TDialog::GetTitle(char* buffer1024) { GetText(buffer1024, 1024); }

// The array must have room for count numbers. Whatever the scan's failure, the caller sees
// kQsaCancelled.
QsaStatus TDialog::GetItemNumbers(int32_t item, int count, double* values) {
  char text[256];
  GetItemTextRaw(item, text, sizeof text);
  return QsaScanFloats(text, count, values) == kQsaOk ? kQsaOk : kQsaCancelled;
}

// Goes through SetItemText, so the guard, the drawing and the length check apply to numbers too;
// the check's status is dropped.
QsaStatus TDialog::SetItemNumbers(int32_t item, int count, const double* values, const char* format) {
  char text[256];
  QsaFormatNumbers(count, values, format, text, sizeof text);
  SetItemText(item, text, 0);
  return kQsaOk;
}

QsaStatus TDialog::SetItemBackColor(int32_t item, QsaRGB color) {
  if (InItemSlots(item)) {
    itemBackColor_[item] = color;
    itemBackColorSet_[item] = 1;
  }
  return kQsaOk;
}

void TDialog::SetBackColor(QsaRGB color) {
  backColor_ = color;
  backColorSet_ = 1;
}

// An item without its own colour gives the dialog's.
void TDialog::GetItemBackColor(QsaRGB* out, int32_t item) {
  if (InItemSlots(item) && itemBackColorSet_[item])
    *out = itemBackColor_[item];
  else
    GetBackColor(out);
}

void TDialog::GetBackColor(QsaRGB* out) { *out = backColorSet_ ? backColor_ : kQsaDefaultDialogColor; }

// The minus sign asks GDI for a character height instead of a cell height. With 72 points to the
// inch, 9 points at 96 pixels per inch give -12.
int32_t TDialog::PointsToFontHeight(int32_t points) { return -MulDiv(points, LayoutPixelsPerInch(), 72); }

// The cache keeps ownership of the font, so callers must not delete it. Null means that the cache
// is full or the font could not be created; DrawItemText then stays with the dialog's font.
HFONT TDialog::GetCachedFont(LOGFONTA* font) {
  size_t length = strnlen(font->lfFaceName, LF_FACESIZE);
  // Entries are compared byte by byte, so leftovers behind the name's end would make equal fonts
  // look different. This changes the caller's structure.
  std::memset(font->lfFaceName + length, 0, LF_FACESIZE - length);
  for (CachedFont& entry : fontCache_) {
    // Entries fill from the front, so the first empty one proves that the font is not cached yet.
    // If creation fails, the entry stays empty and is tried again next time.
    if (!entry.font) {
      entry.logFont = *font;
      entry.font = CreateFontIndirectA(font);
      return entry.font;
    }
    if (std::memcmp(&entry.logFont, font, sizeof *font) == 0) return entry.font;
  }
  return nullptr;
}

// Items without any colour or font setting are left to their own painting;
// an item with only a text colour or font is filled in the dialog's colour.
void TDialog::DrawItemText(int32_t item, bool ellipsis) {
  if (!window_ || !InItemSlots(item)) return;
  if (!itemBackColorSet_[item] && !itemTextColorSet_[item] && !itemBold_[item] && !itemSizeSet_[item]) return;
  HDC dc = GetDC(window_);
  HFONT font = HFONT(SendMessageA(window_, WM_GETFONT, 0, 0));
  LOGFONTA logFont{};
  if ((itemBold_[item] || itemSizeSet_[item]) && GetObjectA(font, sizeof logFont, &logFont)) {
    if (itemBold_[item])
      logFont.lfWeight = FW_BOLD;
    else
      logFont.lfHeight = PointsToFontHeight(itemPointSize_[item]);
    if (HFONT cached = GetCachedFont(&logFont)) font = cached;
  }
  char text[256];
  GetItemText(item, text, sizeof text);
  HGDIOBJ old = SelectObject(dc, font);
  QsaRect itemRect{};
  GetItemRect(item, &itemRect);
  RECT rect = QsaRectToRECT(itemRect);
  QsaRGB back;
  GetItemBackColor(&back, item);
  // The whole rectangle is filled first, since a shorter text would leave parts of the previous
  // one standing.
  FillRect(dc, &rect, QsaGetSolidBrush(QsaRGBToColorRef(back)));
  if (itemTextColorSet_[item]) SetTextColor(dc, QsaRGBToColorRef(itemTextColor_[item]));
  // Text is drawn with an opaque background by default, so this colour must match the fill or
  // boxes would show behind the letters.
  SetBkColor(dc, QsaRGBToColorRef(back));
  DrawTextA(dc, text, -1, &rect, DT_EDITCONTROL | DT_EXPANDTABS | DT_WORDBREAK | (ellipsis ? DT_END_ELLIPSIS : 0));
  SelectObject(dc, old);
  SetTextColor(dc, RGB(0, 0, 0));
  ReleaseDC(window_, dc);
  // The item has just been painted; validating it keeps a pending paint from going over it again.
  ValidateItem(item);
}

// Bit 0 of directions moves sideways, bit 1 downwards. The shift is added to the item's present
// rectangle, so that rectangle must belong to the window size in initialWindowRect_. A window
// grown from 400 to 450 wide moves the item 50 to the right; a shrunken one moves it back.
void TDialog::MoveItem(int32_t item, int32_t directions) {
  QsaRect now{}, rect{};
  TSysDialog::GetWindowRect(&now);
  GetItemRect(item, &rect);
  int16_t dh = (directions & 1) ? int16_t((now.right - now.left) - (initialWindowRect_.right - initialWindowRect_.left)) : 0;
  int16_t dv = (directions & 2) ? int16_t((now.bottom - now.top) - (initialWindowRect_.bottom - initialWindowRect_.top)) : 0;
  QsaOffsetRect(&rect, dh, dv);
  SetItemRect(item, &rect);
}

// Takes the same direction bits as MoveItem, but the top left corner stays and only the right and
// bottom edges follow the window.
void TDialog::StretchItem(int32_t item, int32_t directions) {
  QsaRect now{}, rect{};
  TSysDialog::GetWindowRect(&now);
  GetItemRect(item, &rect);
  QsaPoint topLeft{rect.top, rect.left}, bottomRight{rect.bottom, rect.right};
  QsaPoint initialTopLeft{initialWindowRect_.top, initialWindowRect_.left};
  QsaPoint initialBottomRight{initialWindowRect_.bottom, initialWindowRect_.right};
  ClientToScreen(&topLeft);
  ClientToScreen(&bottomRight);
  ClientToScreen(&initialTopLeft);
  ClientToScreen(&initialBottomRight);
  if (directions & 1) {
    int32_t growth = (now.right - now.left) - (initialWindowRect_.right - initialWindowRect_.left);
    // An item that starts beyond the window's right edge grows only by what is left after that
    // distance: with a growth of 60 and a start 20 past the edge, it grows by 40.
    if (growth > 0 && topLeft.h > now.right) growth -= topLeft.h - now.right;
    int32_t right = bottomRight.h + growth;
    // Shrinking stops at width zero, so the rectangle never turns inside out: left 100, right 130
    // and a growth of -50 give 80, which becomes 100.
    bottomRight.h = int16_t(right < topLeft.h ? topLeft.h : right);
  }
  if (directions & 2) {
    int32_t growth = (now.bottom - now.top) - (initialWindowRect_.bottom - initialWindowRect_.top);
    if (growth > 0 && topLeft.v > initialBottomRight.v) growth -= topLeft.v - initialBottomRight.v;
    int32_t bottom = bottomRight.v + growth;
    bottomRight.v = int16_t(bottom < topLeft.v ? topLeft.v : bottom);
  }
  ScreenToClient(&topLeft);
  ScreenToClient(&bottomRight);
  QsaSetRectFromPoints(&rect, topLeft, bottomRight);
  SetItemRect(item, &rect);
}

bool TDialog::IsPointInItem(int32_t item, QsaPoint point) {
  QsaRect rect{};
  GetItemRect(item, &rect);
  return QsaPointInRect(point, &rect);
}

// The excess is the text's width spread over the item's lines beyond the
// item's width; shown and logged for translators when asked for.
QsaStatus TDialog::CheckTextLength(int32_t item, const char* text) {
  if (!text) return kQsaBadArgument;
  if (!*text) return kQsaOk;
  bool show = Preference("ShowTextLengthWarning");
  bool log = Preference("LogTextLengthWarning");
  if (!show && !log) return kQsaOk;
  std::string trimmed = text;
  // Trailing blanks take no visible room. For a text of blanks alone the search gives npos, npos +
  // 1 is 0 and everything is erased; MeasureInItem then measures a single space.
  trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
  HWND itemWindow = GetItemWindow(item);
  SIZE extent{};
  if (!itemWindow || !MeasureInItem(itemWindow, trimmed, &extent)) return kQsaOk;
  RECT rect{};
  ::GetWindowRect(itemWindow, &rect);
  // An item 40 high with text 16 high has 2 lines; a text 500 wide in a width of 200 then exceeds
  // it by 500 / 2 - 200 = 50. Word breaks are not considered, so this is an estimate.
  int32_t lines = extent.cy > 0 ? (rect.bottom - rect.top) / extent.cy : 1;
  // An item lower than one line of text counts as one line, which also avoids a division by zero
  // below.
  if (lines == 0) lines = 1;
  int16_t excess = int16_t(extent.cx / lines - (rect.right - rect.left));
  if (excess <= 0) return kQsaOk;
  std::string language = LanguageName();
  if (show) {
    char message[2048];
    std::snprintf(message, sizeof message,
                  "To long string in dialog %d, item %d, String \"%s\", differenz = %d, language: %s.", dialogId_,
                  item, text, excess, language.c_str());
    QsaMessageBox(message, kQsaBoxInformation, nullptr, window_, 0);
  }
  if (log) {
    char title[1001];
    GetText(title, sizeof title);
    char line[4096];
    std::snprintf(line, sizeof line, "dlg %3d, item %2d, diff = %3d, str \"%s\", dialog title \"%s\"\n", dialogId_, item,
                  excess, text, title);
    // Each language and dialog gets its own file: for English and dialog 128 the name ends in
    // "English128StringLength.log".
    std::string path = std::string(QsaGetApplicationCaption()) + language + std::to_string(dialogId_) + "StringLength.log";
    FILE* file = nullptr;
    if (QsaOpenFile(path.c_str(), kQsaFileAppendRead, &file) == kQsaOk) {
      long written = 0;
      QsaWriteFile(file, long(std::strlen(line)), &written, line);
      QsaCloseFile(file);
    }
  }
  return kQsaOk;
}

namespace {
const QsaPictureServices* gPictureServices;
}  // namespace

// Only the pointer is kept, so the services must outlive their use. Until they are set,
// SetBackgroundPicture answers kQsaNotImplemented.
void QsaSetPictureServices(const QsaPictureServices* services) { gPictureServices = services; }
const QsaPictureServices* QsaGetPictureServices() { return gPictureServices; }

QsaStatus TDialog::SetBackgroundPicture(int32_t item, int32_t number, const char* name, HMODULE module,
                                        bool keepAspect) {
  if (!gPictureServices) return kQsaNotImplemented;
  QsaRect target{};
  if (item >= 1) {
    GetItemRect(item, &target);
  } else {
    GetClientRect(&target);
  }
  HBITMAP picture = nullptr;
  QsaStatus status = gPictureServices->loadBitmap(number, name, window_, &picture, module);
  if (status != kQsaOk || !picture) return status != kQsaOk ? status : kQsaAnsweredNo;
  // The old picture goes only after the new one has loaded, so a failure leaves the background as
  // it was. From here the dialog owns the bitmap.
  DeleteBackgroundPicture();
  backgroundPicture_ = picture;
  backgroundRect_ = target;
  BITMAP info{};
  if (keepAspect && item >= 1 && GetObjectA(picture, sizeof info, &info) && info.bmWidth > 0) {
    // The width stays and the height follows the picture: 200 wide with a 400 by 300 bitmap gives
    // 150. The item is resized to match.
    backgroundRect_.bottom = int16_t(target.top + (target.right - target.left) * info.bmHeight / info.bmWidth);
    SetItemRect(item, &backgroundRect_);
  }
  return kQsaOk;
}

void TDialog::DeleteBackgroundPicture() {
  if (backgroundPicture_) DeleteObject(backgroundPicture_);
  backgroundPicture_ = nullptr;
}
