#pragma once
// One Windows dialog window as a framework object: the window handle, the
// template number, visibility, and the operations on the window and on
// its items (child windows addressed by item id).  Every operation does
// nothing, or gives 0 or an empty result, while the dialog has no window.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "framework/core/qsa_object.h"
#include "framework/platform/geometry.h"

// Item classes of TSysDialog::GetItemClass.
enum : int32_t {
  kQsaItemUnknown = 0,
  kQsaItemButton = 1,
  kQsaItemListBox = 2,
  kQsaItemComboBox = 3,
  kQsaItemStatic = 4,
  kQsaItemEdit = 5,
  kQsaItemTrackbar = 6,
};

// The system's rectangle as a framework rectangle and back.
QsaRect QsaRectFromRECT(const RECT& rect);
RECT QsaRectToRECT(const QsaRect& rect);

class TSysDialog : public TQsaObject {
 public:
  TSysDialog() = default;

  virtual HWND GetHWND() const { return window_; }
  virtual void SetHWND(HWND window) { window_ = window; }
  virtual int16_t GetDialogId() const { return dialogId_; }
  // Attaches the drawing port to the window while visible, else detaches it.
  virtual void AttachDrawingPort();
  virtual void Show();
  // Moves the window to (0, 0) with the size of the desktop work area.
  virtual void FillWorkArea();
  virtual void Hide();
  virtual void GetWindowRect(QsaRect* out);
  virtual void GetClientRect(QsaRect* out);
  // Moves and sizes the window; the system error when that fails.
  virtual QsaStatus SetWindowRect(const QsaRect* rect);
  // Resizes (h = width, v = height) without moving or activating.
  virtual QsaStatus SetWindowSize(QsaPoint size);
  virtual void Invalidate();

  void SetText(const char* text);
  void GetText(char* buffer, size_t size);
  void InvalidateRect(const QsaRect* rect);
  void ValidateRect(const QsaRect* rect);
  void InvalidateItem(int32_t item);
  void FocusItem(int32_t item);
  HWND GetItemWindow(int32_t item) const;
  HWND GetToolTipWindow() const { return tooltipWindow_; }
  // The item's rectangle in client coordinates; zero without a window,
  // the output unchanged for a missing item.
  void GetItemRect(int32_t item, QsaRect* out) const;
  void SetItemRect(int32_t item, const QsaRect* rect);
  void SetItemTextRaw(int32_t item, const char* text);
  void GetItemTextRaw(int32_t item, char* buffer, size_t size) const;
  bool IsItemEnabledRaw(int32_t item) const;
  void EnableItemRaw(int32_t item, bool flag);
  void ShowItemRaw(int32_t item, bool flag);
  int32_t GetItemClass(int32_t item) const;
  // Buttons: check state; list boxes: selection; combo boxes: selection + 1
  // (0 none); trackbars: position, for a vertical one maximum - position;
  // others -1.
  int32_t GetItemValue(int32_t item) const;
  // The reverse of GetItemValue; for other items nothing is sent and the
  // result is the item class - 1.
  int32_t SetItemValue(int32_t item, int32_t value);
  int32_t SetRadioValue(int32_t item, int32_t value) { return SetItemValue(item, value == item ? 1 : 0); }
  int32_t GetItemRangeMax(int32_t item) const;
  void SetItemRangeMin(int32_t item, int32_t minimum);
  void SetItemRangeMax(int32_t item, int32_t maximum);
  void ScreenToClient(QsaPoint* point) const;
  void ClientToScreen(QsaPoint* point) const;
  // The highest item id from 98 down to 1 (cached once found); -1 when none.
  int32_t GetItemCount();
  // The item among 0 to the highest id that has the keyboard focus; else 0.
  int32_t GetFocusItem();

  void SetTopMost(bool flag) { topmostRequest_ = flag ? 1 : 0; }
  // The index of the screen list entry that holds the window's centre; 0 when none.
  int32_t GetMonitorIndex() const;
  int16_t GetPlaceholderItem() const { return placeholderItem_; }
  void BringToFront();

 protected:
  int32_t topmostRequest_ = 0;
  HWND window_ = nullptr;
  int16_t dialogId_ = 0;
  int16_t helpId_ = 0;
  int32_t visible_ = 0;
  HWND parentWindow_ = nullptr;
  int16_t placeholderItem_ = 0;
  HWND tooltipWindow_ = nullptr;
  int32_t highestItemId_ = -1;
  int32_t positionMode_ = 0;
};
