#pragma once
// Picture buttons of the wizard program: normal, pressed, disabled and
// hover pictures from the "Screens" folder (one picture, or left, middle
// and right parts), a text label drawn over them, and the state machine
// that chooses among the pictures.  The dialog reports the click, from
// the mouse or from the keyboard: a button's item is a tab stop while the
// button is enabled and shown, and the button marks the focus on it.
#include <cstdint>

#include "wizard/core/vx_static_text_win32.h"

class TVxJpegTextButton : public TVxCustomControl {
 public:
  TVxJpegTextButton() = default;

  // Attaches to the item, makes the label on the inner rectangle (centred,
  // style 2) and loads the pictures of the base name.
  virtual void Create(TDialog* dialog, int16_t item, const char* base, const char* text, int toggle,
                      const QsaRect& margins);
  void CreateButton3(TDialog* dialog, int16_t item, const char* text, const QsaRect& margins);
  void CreateToggleButton(TDialog* dialog, int16_t item, const char* text, int32_t layout, const QsaRect& margins);

  void SetText(const char* text) {
    label_.SetText(text, 0);
    NameItem(text ? text : "");
  }
  void SetFont(const char* face, int16_t size, int bold, int italic, int underline, QsaRGB color) {
    label_.SetFont(face, size, bold, italic, underline, color);
  }
  void SetTextStyle(int32_t number) { label_.SetTextStyle(number); }
  // Toggle mode only, enabled only, and only a change: stores and redraws.
  void SetChecked(int flag);
  int32_t GetPictureWidth() const { return normalPictures_[1].GetWidth(); }
  int32_t GetPictureHeight() const { return normalPictures_[1].GetHeight(); }
  // The height of the tallest of the pictures (a toggle's row: its mark).
  int32_t GetRowHeight() const;

  int UpdateCursor() override;
  int IsMouseOver() override;
  void SetMouseState(int state) override;
  void SetRect(const QsaRect& rect) override;
  void SetEnabled(int flag) override;
  void SetVisible(int flag) override;
  void Draw() override;

  int IsPressed() const { return pressed_; }
  int IsHover() const { return hover_; }
  int IsArmed() const { return armed_; }
  int IsChecked() const { return checked_; }
  const TVxStaticTextControl& GetLabel() const { return label_; }
  // How far the label is drawn from its inner rectangle: a three-part
  // toggle keeps its label clear of the mark in its left (or right) part.
  int16_t GetLabelShift() const;
  // The set of pictures shown now: 0 normal, 1 pressed (also a toggle
  // checked while disabled), 2 disabled, 3 hover.
  int ShownSet() const;

 protected:
  explicit TVxJpegTextButton(int threePart) : threePart_(threePart) {}
  void UpdateState();
  QsaRect InnerRect() const;
  void LoadPictures(const char* base);
  // The dotted frame inside the inner rectangle while the item has the focus.
  void DrawFocusMark() const;
  // Where a toggle's mark is drawn in its left column (the row's middle
  // picture drawn behind it where the row is taller than the mark).
  QsaRect MarkRect(const TVxJpegImage* set, const QsaRect& column) const;

  TVxJpegImage normalPictures_[3], pressedPictures_[3], disabledPictures_[3], hoverPictures_[3];
  TVxStaticTextControl label_;
  int16_t fontSize_ = 12;
  int32_t pressed_ = 0;
  int32_t toggleMode_ = 0;
  int32_t checked_ = 0;
  int32_t hover_ = 0;
  int32_t armed_ = 0;
  int32_t threePart_ = 0;
  QsaRect margins_{};
};

class TVxJpegTextButton3 : public TVxJpegTextButton {
 public:
  TVxJpegTextButton3() : TVxJpegTextButton(1) {}
};

// Three-part buttons whose label turns bold while pressed, checked or hovered.
class TVxToggleButton : public TVxJpegTextButton {
 public:
  TVxToggleButton() : TVxJpegTextButton(1) {}
  void Draw() override;
};

class TVxRadioButton3 : public TVxToggleButton {
 public:
  // "RadioButton" pictures, toggle mode; the label at the offset from the
  // inner rectangle's top-left corner.
  void CreateAtOffset(TDialog* dialog, int16_t item, const char* text, QsaPoint offset, const QsaRect& margins);
  void CreateWithLayout(TDialog* dialog, int16_t item, const char* text, int32_t layout, const QsaRect& margins);
};
