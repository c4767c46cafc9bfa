#pragma once
// Framework controls: objects that stand for one item of a dialog and
// give it behaviour.  They live in the object list; a dialog finds its
// controls there by its window and forwards mouse events, drawing and
// scroll messages to them.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/qsa_object.h"
#include "framework/platform/geometry.h"

class TDialog;

class TControl : public TQsaObject {
 public:
  // True for a null or this control's dialog window and item 0 or its item.
  virtual bool IsItem(HWND window, int32_t item) const;
  // Names the control, binds it to the item and registers the item with
  // the dialog's tooltips; 20003 for a null dialog.
  virtual QsaStatus Attach(TDialog* dialog, int16_t item);
  virtual int16_t GetItemId() const { return itemId_; }
  // Now: draws at once; else the item is invalidated.
  virtual void Redraw(bool now);
  virtual void SetWindowless(bool flag) { windowless_ = flag ? 1 : 0; }
  virtual bool IsWindowless() const { return windowless_ != 0; }
  // Hiding keeps the item's rectangle and sets it to zero; showing restores it.
  virtual void Show(bool flag);
  virtual bool IsVisible() const { return visible_ != 0; }
  virtual bool IsEnabled();
  virtual void Enable(bool flag);
  // The control's own tooltip text, which the dialog shows whole; empty
  // for none (the dialog's text for the item is shown then).
  virtual std::string GetOwnToolTip() const { return {}; }
  TDialog* GetOwner() const { return owner_; }

 protected:
  HWND ItemWindow() const { return GetDlgItem(dialogWindow_, itemId_); }
  // The item's own window is only a placeholder: hidden, so that it does
  // not paint over what the dialog draws for a windowless control.
  void HidePlaceholderWindow() { ShowWindow(ItemWindow(), SW_HIDE); }
  LRESULT SendToItem(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessageA(dialogWindow_, itemId_, message, wParam, lParam);
  }

  TDialog* owner_ = nullptr;
  HWND dialogWindow_ = nullptr;
  int16_t itemId_ = 0;
  int32_t windowless_ = 0;
  int32_t visible_ = 1;
  QsaRect savedRect_{};
};

// A plain placeholder object for an item.
class TDummyControl : public TControl {};

// A combo box with entries numbered from 1 (0 = none) and entries marked
// disabled in bit 0 of their item data.  The box keeps the place the
// dialog gives it; its list, when dropped, is as wide as its widest entry
// needs (at most the screen's width), and an entry chosen that is too wide
// for the field beside the arrow, which grows with the screen's scale,
// is the box's tooltip.
class TChooser : public TControl {
 public:
  QsaStatus Attach(TDialog* dialog, int16_t item) override;
  virtual QsaStatus Clear();
  virtual int32_t GetCount() const;
  // Entry heights from the dialog's font; the list emptied and sized.
  virtual void ResetList();
  // A null or empty text appends a disabled separator.
  virtual QsaStatus AddItem(const char* text);
  virtual void ReplaceItem(int32_t index, const char* text);
  virtual void EnableItem(int32_t index, bool flag);
  virtual void Select(int32_t index);
  virtual int32_t GetSelection() const;
  // Selects the entry whose text equals the text exactly; 20002 when none
  // does (the previous selection stays).
  virtual QsaStatus SelectByText(const char* text);
  virtual QsaStatus GetItemText(int32_t index, char* buffer, size_t size) const;
  virtual QsaStatus GetSelectedText(char* buffer, size_t size) const;
  virtual int32_t FindItem(const char* text) const;
  void SetDropDownSizing(bool flag) { dropDownSizing_ = flag ? 1 : 0; }
  // The entry chosen, when the field beside the arrow cuts it.
  std::string GetOwnToolTip() const override;

 private:
  // The box's height with its list dropped, as the chooser sizes it for
  // entries of the height.
  int32_t DroppedHeight(int32_t entryHeight) const;
  // The width of the widest entry, separators left out, in the box's font.
  void MeasureEntries();
  // The dropped list as wide as the widest entry needs, the box's own
  // width at least.
  void FitListToEntries();

  int32_t dropDownSizing_ = 1;
  int32_t widestEntry_ = 0;
};

// A bar drawn by the framework into its item: highlight up to the fraction.
class TProgressBar : public TControl {
 public:
  // The dialog draws the bar: the item's own window is hidden, so that it
  // neither covers the bar nor paints over it.
  QsaStatus Attach(TDialog* dialog, int16_t item) override;
  // The bar as last drawn, again (the dialog's drawing pass).
  QsaStatus OnDraw(TQsaEvent* event) override;
  virtual void SetMaximum(uint32_t value) { maximum_ = value; }
  // Draws when the step exceeds a thousandth of the maximum or when forced.
  virtual void SetPosition(uint32_t value, bool force);
  virtual uint32_t GetMaximum() const { return maximum_; }
  virtual uint32_t GetPosition() const { return positionDrawn_; }
  virtual void SetUserValue(int32_t value) { userValue_ = value; }

 private:
  void DrawBar(uint32_t value);

  uint32_t maximum_ = 65535;
  uint32_t positionDrawn_ = 0;
  int32_t userValue_ = 0;
  int32_t inset_ = 1;
};

// A scroll bar item with range, position and page end (position + page).
class TScrollBar : public TControl {
 public:
  // A scroll event (kind 28) moves the thumb by line, page or to the track
  // position, kept within minimum .. maximum - page + 1.
  virtual QsaStatus HandleScroll(TQsaEvent* event, int32_t item);
  // How far an arrow moves the thumb (1 unless set; at least 1).
  void SetLineStep(int32_t step) { lineStep_ = step > 1 ? step : 1; }
  virtual void ApplyScrollInfo();
  virtual void SetRange(int32_t minimum, int32_t maximum);
  virtual void SetPosition(int32_t position, int32_t pageEnd);
  virtual void GetRange(int32_t* minimum, int32_t* maximum) const;
  // Reads the thumb and moves the page end with it.
  virtual void ReadPosition(int32_t* position, int32_t* pageEnd);

 private:
  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  int32_t position_ = 0;
  int32_t pageEnd_ = 10;
  int32_t lineStep_ = 1;
};

// A control without a window of its own, drawn by the dialog: a panel in
// its background colour, whose colour the labels, buttons and sliders on
// it take.
class TLightweightControl : public TControl {
 public:
  TLightweightControl() { windowless_ = 1; }
  QsaStatus Attach(TDialog* dialog, int16_t item) override { return AttachAndColor(dialog, item, 1); }
  QsaStatus OnDraw(TQsaEvent* event) override;
  virtual QsaStatus AttachAndColor(TDialog* dialog, int16_t item, int32_t flag);
  virtual void SetBackgroundColor(QsaRGB color) { backColor_ = color; }
  virtual QsaRGB GetBackgroundColor() const { return backColor_; }
  virtual QsaRGB GetParentBackgroundColor() const;

 protected:
  // Every other button, static or trackbar item entirely inside this
  // control's item takes the control's background colour.
  void ColorItemsInside();


 private:
  QsaRGB backColor_{212, 208, 200};
};

// The first control of the object list for which IsItem(window, item) holds.
TControl* QsaFindControl(HWND window, int32_t item);
