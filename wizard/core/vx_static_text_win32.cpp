/*
 * Lays out and paints a block of text inside a dialog rectangle. Setup stores the normalised text,
 * the layout flags and the untouched rectangle. Draw then follows a fixed order: refresh the
 * rectangle, decide on the scroll bar, refresh again, clip, paint the background, paint the lines.
 * The wrapped text is cached behind wrappedValid_: SetText drops the cache, DrawLines rebuilds it,
 * and DecideScrollBar acts only while it is invalid. Measuring and drawing share one style rule,
 * so a width that was measured is the width that gets drawn.
 */
#include "wizard/core/vx_static_text_win32.h"

#include <algorithm>
#include <vector>

#include "framework/core/string_tables.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/drawing_port_win32.h"
#include "wizard/core/vx_text_styles.h"

namespace {

constexpr QsaRGB kDisabledText{196, 196, 196};

// The style a text is drawn in: the control's, or the default interface
// font at 12 points when it is not enabled.
QsaTextStyle DrawnStyle(const QsaTextStyle& style) {
  if (style.enabled) return style;
  QsaTextStyle plain = VxMakeTextStyle(VxDefaultGuiFontFace(), 12, 0, 0, 0, QsaRGB{0, 0, 0});
  plain.hasColor = 0;
  return plain;
}

// Measures with whatever font the current port has, so a TVxPortScope with the wanted style must
// be open around the call.
VxTextSize MeasureInPort(const std::string& line) {
  QsaRect r{};
  QsaMeasureText(&r, line.c_str(), 0, kQsaFontTextStyle);
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

TVxStaticTextControl::TVxStaticTextControl() : style_(VxGetTextStyle(1)) {}

void TVxStaticTextControl::Setup(const char* text, int32_t flags, int transparent, const char* picture) {
  // Kept as the full-width rectangle from before any scroll bar narrows the control; ShowScrollBar
  // goes back to it. Attaching must come first, since that is what fills rect_.
  initialRect_ = rect_;
  text_ = VxNormaliseLineBreaks(text ? text : "");
  NameItem(text_);
  layout_ = flags;
  transparent_ = transparent;
  SetBackgroundImage(picture);
}

void TVxStaticTextControl::Create(TDialog* dialog, int16_t item, const char* text, int32_t flags, int transparent,
                                  const char* picture) {
  Attach(dialog, item);
  if (IsAttached()) Setup(text, flags, transparent, picture);
}

void TVxStaticTextControl::CreateAt(TDialog* dialog, const QsaRect& rect, const char* text, int32_t flags,
                                    int transparent, const char* picture) {
  AttachToDialog(dialog, rect);
  if (IsAttached()) Setup(text, flags, transparent, picture);
}

void TVxStaticTextControl::SetText(const char* text, int force) {
  std::string normalised = VxNormaliseLineBreaks(text ? text : "");
  // Compared after normalising, because text_ holds the normalised form; a raw comparison could
  // take the same text for a new one and wrap it again.
  if (normalised != text_) {
    text_ = normalised;
    NameItem(text_);
    wrappedValid_ = 0;
    Redraw();
  } else if (force) {
    Redraw();
  }
}

void TVxStaticTextControl::SetBackgroundImage(const char* name) {
  if (!name || !*name) {
    hasPictures_ = 0;
    return;
  }
  hasPictures_ = picture_.Load(name, dialog_) == kQsaOk;
  for (auto [picture, suffix] : {std::pair{&disabledPicture_, "Dis"}, std::pair{&hoverPicture_, "Hov"}})
    picture->LoadVariant(name, suffix, dialog_);
}

void TVxStaticTextControl::SetBold(int flag) {
  style_.styleFlags = int16_t(flag ? (style_.styleFlags | kQsaTextBold) : (style_.styleFlags & ~kQsaTextBold));
}

void TVxStaticTextControl::SetFont(const char* face, int16_t size, int bold, int italic, int underline,
                                   QsaRGB color) {
  style_ = VxMakeTextStyle(face, size, bold, italic, underline, color);
}

void TVxStaticTextControl::SetTextStyle(int32_t number) { style_ = VxGetTextStyle(number); }

int32_t TVxStaticTextControl::SetLayout(int32_t flags) {
  int32_t previous = layout_;
  layout_ = flags;
  return previous;
}

void TVxStaticTextControl::SetTextPosition(int16_t h, int16_t v, int centre) {
  positionV_ = v;
  positionH_ = h;
  // Replaces the low six layout bits, so an earlier alignment cannot compete with the explicit
  // position; higher bits stay as they were.
  layout_ = (layout_ & ~0x3F) | kVxTextAtPosition | (centre == 1 ? kVxTextCentred : 0);
}

void TVxStaticTextControl::SetDrawOffset(int16_t h, int16_t v) {
  offsetH_ = h;
  offsetV_ = v;
}

void TVxStaticTextControl::SetScrollBarItems(int16_t first, int16_t second) {
  scrollItem_ = first;
  secondScrollItem_ = second;
  if (first > 0 && dialog_) scrollBar_.Attach(dialog_, first);
  if (second > 0 && dialog_) secondScrollBar_.Attach(dialog_, second);
}

void TVxStaticTextControl::OnScroll() {
  int32_t position = 0, pageEnd = 0;
  scrollBar_.ReadPosition(&position, &pageEnd);
  firstLine_ = position;
  Redraw();
}

VxTextMeasure TVxStaticTextControl::Measure() const {
  QsaTextStyle style = DrawnStyle(style_);
  HWND window = dialog_ ? dialog_->GetHWND() : nullptr;
  // The style and window are captured by value and each call opens its own port, so the result
  // also works outside Draw. DrawLines has a port open already and passes MeasureInPort directly.
  return [style, window](const std::string& line) {
    TVxPortScope scope(window, &style);
    return MeasureInPort(line);
  };
}

int32_t TVxStaticTextControl::MeasureLines(const std::string& text, QsaRect* out) const {
  return VxMeasureLines(text, Measure(), out);
}

// Treats the text as DrawLines would, wrapped or with line breaks turned into blanks, but stores
// nothing. In a control 200 wide, a line measuring 210 gives false.
bool TVxStaticTextControl::ShowsWhole(const std::string& text) {
  QsaRect rect{}, used{};
  GetRect(&rect);
  std::string shown = VxNormaliseLineBreaks(text);
  if (layout_ & kVxTextWrap)
    shown = WrapText(shown, rect);
  else
    std::replace(shown.begin(), shown.end(), '\n', ' ');
  MeasureLines(shown, &used);
  return used.right <= rect.right - rect.left && used.bottom <= rect.bottom - rect.top;
}

std::string TVxStaticTextControl::WrapText(const std::string& text, const QsaRect& rect) {
  return VxWrapText(text, rect.right - rect.left, Measure(), QsaIsAsianLanguageLoaded());
}

int TVxStaticTextControl::UpdateCursor() {
  if (!hoverTracking_) return 0;
  if (enabled_) {
    int over = IsMouseOver();
    // Only a change of the hover state invalidates the control, so moving the mouse within it
    // causes no repainting.
    if (over != hover_) {
      hover_ = over;
      if (dialog_) dialog_->InvalidateRect(&rect_);
    }
  }
  return TVxControl::UpdateCursor();
}

void TVxStaticTextControl::ShowScrollBar(bool show) {
  if (show && !scrollBarShown_ && (layout_ & kVxTextWrap) && scrollItem_ > 0) {
    // Narrowed from the initial rectangle, not the current one, so showing the bar repeatedly
    // cannot shrink the text further each time.
    QsaRect narrowed = VxNarrowedForScrollBar(initialRect_);
    SetRect(narrowed);
    QsaRect bar = VxScrollBarRect(narrowed);
    dialog_->SetItemRect(scrollItem_, &bar);
    dialog_->ShowItem(scrollItem_, true);
    scrollBarShown_ = 1;
  } else if (!show && scrollBarShown_) {
    SetRect(initialRect_);
    dialog_->ShowItem(scrollItem_, false);
    scrollBarShown_ = 0;
  }
}

void TVxStaticTextControl::DecideScrollBar() {
  if (wrappedValid_ || scrollItem_ <= 0) return;
  QsaRect measured{};
  // Measured at the full width, so the answer does not depend on whether the bar is shown now.
  // Text 120 high in a control 100 high brings the bar up; text 90 high removes it.
  MeasureLines(WrapText(text_, initialRect_), &measured);
  ShowScrollBar(measured.bottom > initialRect_.bottom - initialRect_.top);
}

void TVxStaticTextControl::DrawBackground() {
  if (transparent_) return;
  if (hasPictures_) {
    const TVxJpegImage& shown = !enabled_ ? disabledPicture_ : hover_ ? hoverPicture_ : picture_;
    shown.Draw(dialog_, rect_);
    return;
  }
  QsaRGB saved{};
  // The fill uses the port's foreground colour, so that colour is borrowed and put back for
  // whatever is drawn next.
  QsaGetForeColor(&saved);
  QsaSetForeColor(&backColor_);
  QsaPaintRect(&rect_);
  QsaSetForeColor(&saved);
}

void TVxStaticTextControl::DrawLines() {
  const bool wrap = (layout_ & kVxTextWrap) != 0;
  if (wrap && !wrappedValid_) {
    // New wrapping makes the old scroll position meaningless, so drawing starts at the first line
    // again.
    firstLine_ = 0;
    wrapped_ = WrapText(text_, rect_);
    wrappedValid_ = 1;
    if (scrollBarShown_) {
      QsaRect measured{};
      int32_t n = MeasureLines(wrapped_, &measured);
      scrollBar_.SetRange(0, n - 1);
      // The page is the share of lines that fits: 20 lines measuring 300 in a control 120 high
      // give 20 * 120 / 300 = 8. A measured height of 0 makes every line fit and avoids dividing
      // by zero.
      scrollBar_.SetPosition(0, measured.bottom > 0 ? n * (rect_.bottom - rect_.top) / measured.bottom : n);
    }
  }
  std::string shown = wrap ? wrapped_ : text_;
  if (!wrap)
    for (char& c : shown)
      if (c == '\n') c = ' ';
  QsaTextStyle style = DrawnStyle(style_);
  if (!enabled_) {
    style.color = kDisabledText;
    // Needed as well as the colour, because the default style from DrawnStyle comes with hasColor
    // cleared.
    style.hasColor = 1;
  }
  TVxPortScope scope(dialog_->GetHWND(), &style);
  if (!wrap && (layout_ & kVxTextElideMiddle)) shown = VxElideMiddle(shown, rect_.right - rect_.left, MeasureInPort);
  const int32_t h = MeasureInPort("A").height;
  const std::vector<std::string> lines = VxSplitLines(shown);
  int32_t v = VxTextTop(rect_, layout_, wrap ? int32_t(lines.size()) : 1, h, positionV_);
  // Only wrapped text starts at the scrolled line; v still begins at the top position, so the
  // first visible line moves up into it.
  for (size_t i = wrap ? size_t(firstLine_) : 0; i < lines.size(); ++i) {
    int32_t left = VxLineLeft(rect_, layout_, MeasureInPort(lines[i]).width, positionH_);
    QsaDrawText(QsaPoint{int16_t(v + offsetV_), int16_t(left + offsetH_)}, lines[i].c_str(), 0, 2,
                kQsaFontTextStyle, 0);
    v += h + 2;
  }
}

void TVxStaticTextControl::Draw() {
  if (!visible_ || !dialog_ || !dialog_->GetHWND()) return;
  UpdateRectFromItem();
  DecideScrollBar();
  // Read again because DecideScrollBar may have narrowed or widened the control, and clipping and
  // wrapping must use the new width.
  UpdateRectFromItem();
  const QsaTextStyle drawn = DrawnStyle(style_);
  TVxPortScope port(dialog_->GetHWND(), &drawn);
  HRGN saved = QsaSaveClipRegion();
  QsaClipToRect(QsaPoint{rect_.top, rect_.left}, QsaPoint{rect_.bottom, rect_.right}, kQsaClipIntersect);
  DrawBackground();
  DrawLines();
  QsaRestoreClipRegion(saved);
}
