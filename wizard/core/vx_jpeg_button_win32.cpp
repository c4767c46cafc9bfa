/*
 * Draws a picture button with a text label and tracks the mouse over it. The Create methods attach
 * the dialog item, make the label and load one picture set per look. Mouse events and cursor
 * updates then change hover_, pressed_ and armed_, while SetChecked changes checked_. ShownSet
 * turns these flags into a set number, and Draw paints that set, the label and the focus mark. A
 * click is not reported here: the flags only decide how the button looks.
 */
#include "wizard/core/vx_jpeg_button_win32.h"

#include <algorithm>
#include <string>

#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/drawing_port_win32.h"
#include "wizard/core/vx_dialog_win32.h"

namespace {
enum { kLeft = 0, kMiddle = 1, kRight = 2 };
const char* const kParts[] = {"Left", "Middle", "Right"};
// The order is that of the set numbers ShownSet returns and of the sets arrays in LoadPictures and
// Draw: normal, pressed, disabled, hover. A change in one place must be made in all of them.
const char* const kSuffixes[] = {"", "Pr", "Dis", "Hov"};
}  // namespace

QsaRect TVxJpegTextButton::InnerRect() const {
  return QsaRect{int16_t(rect_.top + margins_.top), int16_t(rect_.left + margins_.left),
                 int16_t(rect_.bottom - margins_.bottom), int16_t(rect_.right - margins_.right)};
}

// A three-part button joins base, part and suffix: "Button3" gives "Button3LeftPr" for the pressed
// left part, and "Button3Left" stands in when that cannot be loaded. A one-part button keeps its
// single picture in the middle slot, which is also where GetPictureWidth and GetPictureHeight
// look.
void TVxJpegTextButton::LoadPictures(const char* base) {
  TVxJpegImage* sets[] = {normalPictures_, pressedPictures_, disabledPictures_, hoverPictures_};
  const std::string name = base ? base : "";
  if (!threePart_) {
    normalPictures_[kMiddle].Load(name.c_str(), dialog_);
    for (int s = 1; s < 4; ++s) sets[s][kMiddle].LoadVariant(name.c_str(), kSuffixes[s], dialog_);
    return;
  }
  for (int part = 0; part < 3; ++part)
    for (int s = 0; s < 4; ++s) sets[s][part].LoadVariant((name + kParts[part]).c_str(), kSuffixes[s], dialog_);
}

void TVxJpegTextButton::Create(TDialog* dialog, int16_t item, const char* base, const char* text, int toggle,
                               const QsaRect& margins) {
  Attach(dialog, item);
  if (!dialog) return;
  VxMakeItemFocusable(dialog, item);
  // Must be stored before the label is made, because InnerRect subtracts these margins.
  margins_ = margins;
  label_.CreateAt(dialog, InnerRect(), text, kVxTextCentred | kVxTextMiddle, 1, "");
  label_.SetTextStyle(2);
  NameItem(text ? text : "");
  LoadPictures(base);
  toggleMode_ = toggle;
}

void TVxJpegTextButton::CreateButton3(TDialog* dialog, int16_t item, const char* text, const QsaRect& margins) {
  Create(dialog, item, "Button3", text, 0, margins);
}

void TVxJpegTextButton::CreateToggleButton(TDialog* dialog, int16_t item, const char* text, int32_t layout,
                                           const QsaRect& margins) {
  Create(dialog, item, "ToggleButton", text, 1, margins);
  // Create has already given the label its centred layout and style 2, so the toggle's own layout
  // and style have to be set after it.
  label_.SetLayoutFlags(layout);
  label_.SetTextStyle(6);
}

void TVxRadioButton3::CreateAtOffset(TDialog* dialog, int16_t item, const char* text, QsaPoint offset,
                                     const QsaRect& margins) {
  Create(dialog, item, "RadioButton", text, 1, margins);
  label_.SetTextPosition(offset.h, offset.v, 0);
}

void TVxRadioButton3::CreateWithLayout(TDialog* dialog, int16_t item, const char* text, int32_t layout,
                                       const QsaRect& margins) {
  CreateAtOffset(dialog, item, text, QsaPoint{0, 0}, margins);
  label_.SetLayoutFlags(layout);
  label_.SetTextStyle(6);
}

// Flags are compared as numbers, so changing from 1 to 2 counts as a change and redraws.
void TVxJpegTextButton::SetChecked(int flag) {
  if (!toggleMode_ || !enabled_ || checked_ == flag) return;
  checked_ = flag;
  Redraw();
}

void TVxJpegTextButton::SetRect(const QsaRect& rect) {
  TVxControl::SetRect(rect);
  label_.SetRect(InnerRect());
}

void TVxJpegTextButton::SetEnabled(int flag) {
  TVxControl::SetEnabled(flag);
  VxShowFocusableItem(dialog_, GetItemId(), enabled_ != 0, visible_ != 0);
}

void TVxJpegTextButton::SetVisible(int flag) {
  TVxControl::SetVisible(flag);
  VxShowFocusableItem(dialog_, GetItemId(), enabled_ != 0, visible_ != 0);
}

// Answers 0 for a hidden, disabled or unattached button. The rectangle is read from the item again
// first, so that a moved item is tested where it is now. QsaPoint takes the vertical coordinate
// first, hence y before x.
int TVxJpegTextButton::IsMouseOver() {
  if (!visible_ || !enabled_ || !dialog_ || itemId_ <= 0) return 0;
  UpdateRectFromItem();
  const QsaRect inner = InnerRect();
  const POINT point = MousePoint();
  return QsaPointInRect(QsaPoint{int16_t(point.y), int16_t(point.x)}, &inner);
}

// Makes at most one flag change per call, and redraws only after a change. A button that is
// disabled or hidden keeps its flags as they are.
void TVxJpegTextButton::UpdateState() {
  if (!enabled_ || !visible_) return;
  bool changed = false;
  if (IsMouseOver()) {
    // Hover starts only with the mouse button up and no press begun here, so dragging across from
    // elsewhere does not light the button.
    if (!hover_ && !IsMouseButtonDown() && !armed_) {
      hover_ = 1;
      changed = true;
    } else if (!pressed_ && IsMouseButtonDown() && armed_) {
      pressed_ = 1;  // pressed here, left and came back
      Redraw();
      return;
    }
  } else if (hover_) {
    hover_ = 0;
    changed = true;
  } else if (pressed_ && !toggleMode_) {
    pressed_ = 0;
    changed = true;
  } else if (toggleMode_ && pressed_ && !checked_) {
    // Off the button, an unchecked toggle loses its pressed look. A checked one keeps pressed_
    // until the release, which shows no difference since checked_ selects the same pictures.
    pressed_ = 0;
    Redraw();
    return;
  }
  if (changed) Redraw();
}

// Any state other than 0 and a move is treated as a press or a release, decided by the mouse
// button's actual position and the pointer.
void TVxJpegTextButton::SetMouseState(int state) {
  if (!dialog_ || state == 0) return;
  if (state == kVxMouseMoved) {
    if (view_ && registered_) UpdateState();
    return;
  }
  if (enabled_ && IsMouseButtonDown() && IsMouseOver()) {
    if (!pressed_) {
      // armed_ remembers that the press began here and lasts until the release, while pressed_ may
      // drop and return as the pointer leaves and comes back.
      pressed_ = armed_ = 1;
      Redraw();
      UpdateCursor();
      UpdateState();
    }
    return;
  }
  armed_ = 0;
  if (pressed_) {
    pressed_ = 0;
    Redraw();
  }
}

// Without a view that passes on mouse moves, this call is what keeps the hover state current.
int TVxJpegTextButton::UpdateCursor() {
  if (!(view_ && registered_)) UpdateState();
  return hover_ || armed_ ? TVxControl::UpdateCursor() : 0;
}

// A greyed tick box keeps its tick: a toggle checked while disabled shows
// its pressed pictures (its label greyed).
int TVxJpegTextButton::ShownSet() const {
  // Disabled is tested first, then pressed or checked, then hover, so a checked toggle does not
  // change its pictures under the pointer.
  if (!enabled_) return toggleMode_ && checked_ ? 1 : 2;
  if (pressed_ || checked_) return 1;
  return hover_ ? 3 : 0;
}

void TVxJpegTextButton::Draw() {
  if (!dialog_ || !visible_) return;
  UpdateRectFromItem();
  const TVxJpegImage* sets[] = {normalPictures_, pressedPictures_, disabledPictures_, hoverPictures_};
  const int shown = ShownSet();
  const TVxJpegImage* set = sets[shown];
  // The column widths come from the normal set whatever set is shown, so the parts stay in place
  // when the state changes.
  const int16_t leftWidth = int16_t(normalPictures_[kLeft].GetWidth()), rightWidth = int16_t(normalPictures_[kRight].GetWidth());
  if (!threePart_) {
    set[kMiddle].Draw(dialog_, rect_);
  } else {
    QsaRect left = rect_, middle = rect_, right = rect_;
    // With the button from 10 to 110 and side pictures 20 and 15 wide, the left part covers 10 to
    // 30, the middle 30 to 95 and the right 95 to 110.
    left.right = middle.left = int16_t(rect_.left + leftWidth);
    right.left = middle.right = int16_t(rect_.right - rightWidth);
    if (toggleMode_) left = MarkRect(set, left);
    set[kLeft].Draw(dialog_, left);
    set[kMiddle].Draw(dialog_, middle);
    set[kRight].Draw(dialog_, right);
  }
  // A pressed push button draws its label at offset -1, 1 to look pushed in. A toggle keeps its
  // label still, at the shift that clears its mark.
  const bool pressedLook = shown == 1 && !toggleMode_;
  const int16_t h = pressedLook ? int16_t(-1) : GetLabelShift(), v = pressedLook ? 1 : 0;
  label_.TVxControl::SetRect(InnerRect());
  if (label_.IsEnabled() != enabled_) label_.SetEnabled(enabled_);
  label_.SetDrawOffset(h, v);
  label_.Update(1);
  // The offset belongs to this drawing only and is taken back, leaving the label at its plain
  // rectangle.
  label_.SetDrawOffset(0, 0);
  DrawFocusMark();
}

// Black and white dots, seen on light and dark pictures alike; drawn
// over, not inverted, so that a second drawing of the button (the main
// window draws its Back and Next once more) keeps it.
void TVxJpegTextButton::DrawFocusMark() const {
  if (!VxItemHasFocus(dialog_, GetItemId())) return;
  const QsaRect inner = InnerRect();
  // The frame lies 2 pixels inside each edge, so a rectangle of 4 pixels or less has no room for
  // it.
  if (inner.right - inner.left <= 4 || inner.bottom - inner.top <= 4) return;
  TVxPortScope port(dialog_->GetHWND());
  HDC dc = QsaGetDrawingDC();
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Opaque mode fills the gaps of the dotted pen with the background colour, which gives the white
  // dots between the black ones.
  const int oldMode = SetBkMode(dc, OPAQUE);
  const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
  Rectangle(dc, inner.left + 2, inner.top + 2, inner.right - 2, inner.bottom - 2);
  SetBkColor(dc, oldBack);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldBrush);
  // The old pen goes back first, because a pen must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// A toggle's mark keeps the height of its picture in a taller row, centred
// on the row, whose middle picture lies behind it: a tick box stays square.
QsaRect TVxJpegTextButton::MarkRect(const TVxJpegImage* set, const QsaRect& column) const {
  const int16_t height = int16_t(set[kLeft].GetHeight());
  if (height <= 0 || column.bottom - column.top <= height) return column;
  set[kMiddle].Draw(dialog_, column);
  QsaRect mark = column;
  // A 20-pixel mark in a row from 10 to 50 gets top 10 + (40 - 20) / 2 = 20 and bottom 40.
  mark.top = int16_t(column.top + (column.bottom - column.top - height) / 2);
  mark.bottom = int16_t(mark.top + height);
  return mark;
}

int32_t TVxJpegTextButton::GetRowHeight() const {
  int32_t height = 0;
  for (const TVxJpegImage& part : normalPictures_) height = std::max(height, part.GetHeight());
  return height;
}

// Positive for a left-aligned label, negative for a right-aligned one, by the width of the side
// picture there. Left wins if both flags are set.
int16_t TVxJpegTextButton::GetLabelShift() const {
  if (!threePart_ || !toggleMode_) return 0;
  if (label_.GetLayout() & kVxTextLeft) return int16_t(normalPictures_[kLeft].GetWidth());
  if (label_.GetLayout() & kVxTextRight) return int16_t(-normalPictures_[kRight].GetWidth());
  return 0;
}

void TVxToggleButton::Draw() {
  // The weight has to be set before the base class draws, since that call paints the label.
  label_.SetBold(pressed_ || checked_ || hover_);
  TVxJpegTextButton::Draw();
}
