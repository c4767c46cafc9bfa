#pragma once
// The windowless text control of the wizard program: captions,
// instructions and button labels, on one line or wrapped to the width,
// aligned by its layout flags, over a background picture or colour, with
// hover highlighting and an optional vertical scroll bar.
#include <cstdint>
#include <string>

#include "framework/dialogs/controls_win32.h"
#include "wizard/core/vx_control_win32.h"
#include "wizard/core/vx_text_layout.h"

class TVxStaticTextControl : public TVxCustomControl {
 public:
  TVxStaticTextControl();

  // On a placeholder item (registered in a wizard dialog).
  void Create(TDialog* dialog, int16_t item, const char* text, int32_t flags, int transparent, const char* picture);
  // On an explicit rectangle: not registered, drawn by its owner.
  void CreateAt(TDialog* dialog, const QsaRect& rect, const char* text, int32_t flags, int transparent,
                const char* picture);
  // Stores and redraws a changed text (line breaks normalised); the same
  // text redraws only when forced.
  void SetText(const char* text, int force);
  const std::string& GetText() const { return text_; }
  void SetBackgroundImage(const char* name);
  int HasBackgroundImage() const { return hasPictures_; }
  void SetBold(int flag);
  void SetFontSize(int16_t size) { style_.pointSize = size; }
  void SetTextColor(QsaRGB color) { style_.color = color; }
  void SetBackColor(QsaRGB color) { backColor_ = color; }
  void SetFont(const char* face, int16_t size, int bold, int italic, int underline, QsaRGB color);
  void SetTextStyle(int32_t number);
  const QsaTextStyle& GetStyle() const { return style_; }
  int32_t SetLayout(int32_t flags);
  int32_t GetLayout() const { return layout_; }
  void SetLayoutFlags(int32_t flags) { layout_ = flags; }
  void SetTextPosition(int16_t h, int16_t v, int centre);
  void SetDrawOffset(int16_t h, int16_t v);
  void SetScrollBarItems(int16_t first, int16_t second);
  // The first scroll bar's position becomes the first visible line.
  void OnScroll();
  void SetHoverTracking(int flag) { hoverTracking_ = flag; }
  int32_t MeasureLines(const std::string& text, QsaRect* out) const;
  // Whether the text, laid out as the control lays out its own, lies whole
  // within the control's rectangle.
  bool ShowsWhole(const std::string& text);
  virtual std::string WrapText(const std::string& text, const QsaRect& rect);
  const std::string& GetWrappedText() const { return wrapped_; }
  int IsScrollBarShown() const { return scrollBarShown_; }

  void Draw() override;
  int UpdateCursor() override;
  int NeedsRedraw() override { return IsInUpdateRect() ? 1 : 0; }

 private:
  void Setup(const char* text, int32_t flags, int transparent, const char* picture);
  VxTextMeasure Measure() const;
  void DecideScrollBar();
  void ShowScrollBar(bool show);
  void DrawBackground();
  void DrawLines();

  TVxJpegImage picture_;
  TVxJpegImage disabledPicture_;
  TVxJpegImage hoverPicture_;
  int32_t hasPictures_ = 0;
  std::string text_;
  std::string wrapped_;
  int32_t hover_ = 0;
  QsaTextStyle style_{};
  QsaRGB backColor_{255, 0, 255};
  int32_t transparent_ = 0;
  QsaRect initialRect_{};
  int32_t layout_ = kVxTextLeft | kVxTextTop;
  int32_t wrappedValid_ = 0;
  int16_t positionV_ = 0, positionH_ = 0;
  int16_t offsetV_ = 0, offsetH_ = 0;
  int16_t scrollItem_ = 0, secondScrollItem_ = 0;
  TScrollBar scrollBar_, secondScrollBar_;
  int32_t scrollBarShown_ = 0;
  int32_t firstLine_ = 0;
  int32_t hoverTracking_ = 0;
};
