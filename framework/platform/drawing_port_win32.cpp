/*
 * Draws lines, shapes and text with GDI on the device context of one window at a time. The
 * functions share the static DrawingPort: QsaSetDrawingWindow obtains the context, the setters
 * store colours, pen style, raster mode and text style, and the drawing calls read them. Pen and
 * brush are made from the foreground colour in advance and selected by PenScope for a single call;
 * FontScope does the same with fonts. Without a device context the drawing calls return at once.
 */
#include "framework/platform/drawing_port_win32.h"

#include <cstring>
#include <string>

#include "framework/core/utf8_text.h"

namespace {

struct DrawingPort {
  HDC dc = nullptr;
  HWND window = nullptr;
  QsaRGB foreColor{0, 0, 0};
  QsaRGB backColor{255, 255, 255};
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  int rasterMode = R2_COPYPEN;
  int penStyle = PS_SOLID;
  // Width 0 gives a one-pixel pen; the dashed and dotted styles come out broken only at a width of
  // at most one pixel.
  int penWidth = 0;
  HFONT replacedFont = nullptr;
  HFONT selectedFont = nullptr;
  COLORREF replacedTextColor = 0;
  QsaTextStyle textStyle{};
};

DrawingPort& Port() {
  static DrawingPort port;
  return port;
}

void DeleteBrushAndPen(DrawingPort& port) {
  if (port.brush) DeleteObject(port.brush);
  if (port.pen) DeleteObject(port.pen);
  port.brush = nullptr;
  port.pen = nullptr;
}

// Must not run while a PenScope is alive: GDI does not delete a pen or brush that is still
// selected into a device context.
void RemakeBrushAndPen(DrawingPort& port) {
  DeleteBrushAndPen(port);
  COLORREF color = QsaRGBToColorRef(port.foreColor);
  port.brush = CreateSolidBrush(color);
  port.pen = CreatePen(port.penStyle, port.penWidth, color);
}

// Selects the port's pen (and brush when filling) for one call and sets
// the raster mode, which stays set on the device context.
class PenScope {
 public:
  explicit PenScope(bool withBrush) : port_(Port()) {
    oldPen_ = SelectObject(port_.dc, port_.pen);
    if (withBrush) oldBrush_ = SelectObject(port_.dc, port_.brush);
    SetROP2(port_.dc, port_.rasterMode);
  }
  // Putting the old objects back leaves the port's pen and brush unselected, so that the next
  // remake can delete them.
  ~PenScope() {
    SelectObject(port_.dc, oldPen_);
    if (oldBrush_) SelectObject(port_.dc, oldBrush_);
  }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  DrawingPort& port_;
  HGDIOBJ oldPen_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
};

RECT WinRect(const QsaRect* rect) { return RECT{rect->left, rect->top, rect->right, rect->bottom}; }

}  // namespace

void QsaSetDrawingWindow(HWND window) {
  DrawingPort& port = Port();
  // Setting the same window again keeps its context and colours.
  if (window == port.window) return;
  DeleteBrushAndPen(port);
  if (port.window && port.dc) ReleaseDC(port.window, port.dc);
  port.dc = nullptr;
  port.window = window;
  if (!window) return;
  port.dc = GetDC(window);
  RemakeBrushAndPen(port);
  // A new window starts with black on white, while raster mode, pen style and text style carry
  // over from the previous one. QsaSetBackColor ignores calls without a window, so this has to
  // follow the assignment of port.window.
  QsaRGB black{0, 0, 0}, white{255, 255, 255};
  QsaSetForeColor(&black);
  QsaSetBackColor(&white);
}

HDC QsaGetDrawingDC() { return Port().dc; }

void QsaSetForeColor(const QsaRGB* color) {
  Port().foreColor = *color;
  RemakeBrushAndPen(Port());
}

void QsaGetForeColor(QsaRGB* color) { *color = Port().foreColor; }

void QsaSetBackColor(const QsaRGB* color) {
  if (Port().window) Port().backColor = *color;
}

// Without a window the output keeps whatever the caller had in it.
void QsaGetBackColor(QsaRGB* color) {
  if (Port().window) *color = Port().backColor;
}

// A mode that is neither copy nor xor leaves the current one in force.
void QsaSetRasterMode(int mode) {
  if (mode == kQsaRasterCopy) Port().rasterMode = R2_COPYPEN;
  if (mode == kQsaRasterXor) Port().rasterMode = R2_XORPEN;
}

void QsaSetPenStyle(int style) {
  if (style == kQsaPenSolid) Port().penStyle = PS_SOLID;
  if (style == kQsaPenDashed) Port().penStyle = PS_DASH;
  if (style == kQsaPenDotted) Port().penStyle = PS_DOT;
  RemakeBrushAndPen(Port());
}

void QsaSetTextStyle(const QsaTextStyle* style) {
  if (style) {
    Port().textStyle = *style;
  } else {
    // Only the switch is cleared; the other fields stay and are still returned by QsaGetTextStyle.
    Port().textStyle.enabled = 0;
  }
}

void QsaGetTextStyle(QsaTextStyle* style) { *style = Port().textStyle; }

// A negative height asks GDI for the character height, without internal leading. At 96 dots per
// inch 12 points give -16, and 10 points give 960 / 72 = 13 after truncation, so -13.
int QsaTextStyleFontHeight(int16_t pointSize) { return -(pointSize * 96 / 72); }

void QsaMoveTo(QsaPoint point) {
  if (Port().dc) MoveToEx(Port().dc, point.h, point.v, nullptr);
}

// Continues from the context's current position and moves it to the point, unlike QsaDrawLine and
// QsaFrameRect, which put it back.
void QsaLineTo(QsaPoint point) {
  if (!Port().dc) return;
  PenScope scope(false);
  LineTo(Port().dc, point.h, point.v);
}

void QsaDrawLine(QsaPoint from, QsaPoint to) {
  HDC dc = Port().dc;
  if (!dc) return;
  PenScope scope(false);
  POINT previous;
  MoveToEx(dc, from.h, from.v, &previous);
  LineTo(dc, to.h, to.v);
  MoveToEx(dc, previous.x, previous.y, nullptr);
}

void QsaFrameRect(const QsaRect* rect) {
  HDC dc = Port().dc;
  if (!dc) return;
  PenScope scope(false);
  POINT previous;
  // Right and bottom lie outside the frame: a rectangle (0, 0, 10, 5) has its far corner at (9,
  // 4). LineTo omits its end pixel, but each side starts on the pixel the one before left out, so
  // the closed outline has no gap and xor mode does not hit a corner twice.
  MoveToEx(dc, rect->left, rect->top, &previous);
  LineTo(dc, rect->left, rect->bottom - 1);
  LineTo(dc, rect->right - 1, rect->bottom - 1);
  LineTo(dc, rect->right - 1, rect->top);
  LineTo(dc, rect->left, rect->top);
  MoveToEx(dc, previous.x, previous.y, nullptr);
}

void QsaFrameOval(const QsaRect* rect) {
  if (!Port().dc) return;
  PenScope scope(false);
  // Equal start and end points make Arc draw the whole ellipse. Arc does not fill, so no brush is
  // needed.
  int h = rect->left, v = (rect->top + rect->bottom) / 2;
  Arc(Port().dc, rect->left, rect->top, rect->right, rect->bottom, h, v, h, v);
}

void QsaPaintOval(const QsaRect* rect) {
  if (!Port().dc) return;
  PenScope scope(true);
  Ellipse(Port().dc, rect->left, rect->top, rect->right, rect->bottom);
}

// Fills without an outline; FillRect takes the brush as an argument, so nothing has to be
// selected.
void QsaPaintRect(const QsaRect* rect) {
  if (!Port().dc) return;
  SetROP2(Port().dc, Port().rasterMode);
  RECT r = WinRect(rect);
  FillRect(Port().dc, &r, Port().brush);
}

void QsaEraseRect(const QsaRect* rect) {
  if (!Port().dc) return;
  // The port keeps a brush for the foreground colour only, so the background one is made and
  // deleted on each call.
  HBRUSH brush = CreateSolidBrush(QsaRGBToColorRef(Port().backColor));
  RECT r = WinRect(rect);
  FillRect(Port().dc, &r, brush);
  DeleteObject(brush);
}

namespace {

HFONT MakeStyleFont(const QsaTextStyle& style) {
  LOGFONTA font{};
  font.lfHeight = QsaTextStyleFontHeight(style.pointSize);
  // GDI counts these angles in tenths of a degree: an angle of 90 becomes 900.
  font.lfEscapement = font.lfOrientation = style.angle * 10;
  font.lfWeight = (style.styleFlags & kQsaTextBold) ? FW_BOLD : FW_DONTCARE;
  font.lfItalic = (style.styleFlags & kQsaTextItalic) ? 1 : 0;
  font.lfUnderline = (style.styleFlags & kQsaTextUnderline) ? 1 : 0;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEVICE_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  std::memcpy(font.lfFaceName, style.faceName, LF_FACESIZE - 1);  // lfFaceName ends zeroed
  return CreateFontIndirectA(&font);
}

// The font of a font kind; *made tells that the caller must delete it.
HFONT FontOfKind(int kind, bool* made) {
  *made = false;
  const DrawingPort& port = Port();
  if (kind == kQsaFontSystem) return HFONT(GetStockObject(SYSTEM_FONT));
  if (kind == kQsaFontFixed) return HFONT(GetStockObject(ANSI_FIXED_FONT));
  if (kind == kQsaFontDialog) return HFONT(GetStockObject(DEFAULT_GUI_FONT));
  if (kind == kQsaFontTextStyle && port.textStyle.enabled) {
    *made = true;
    return MakeStyleFont(port.textStyle);
  }
  // Also reached for the text-style kind while the style is switched off. The font belongs to the
  // window, so it is not reported as made.
  return HFONT(SendMessageA(port.window, WM_GETFONT, 0, 0));
}

// Selects the font of a kind for one text call and restores afterwards.
class FontScope {
 public:
  // Both handles are kept in the shared port, so a second scope inside this one would overwrite
  // the font to be restored.
  explicit FontScope(int kind) : port_(Port()) {
    port_.selectedFont = FontOfKind(kind, &made_);
    port_.replacedFont = HFONT(SelectObject(port_.dc, port_.selectedFont));
  }
  ~FontScope() {
    // The old font goes back first, because a font still selected into the context must not be
    // deleted.
    SelectObject(port_.dc, port_.replacedFont);
    if (made_) DeleteObject(port_.selectedFont);
    port_.selectedFont = port_.replacedFont = nullptr;
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  DrawingPort& port_;
  bool made_ = false;
};

// The style's own colour applies only when the style is enabled and carries one; otherwise text
// takes the foreground colour.
COLORREF TextColorOfKind(int kind) {
  const QsaTextStyle& style = Port().textStyle;
  if (kind == kQsaFontTextStyle && style.enabled && style.hasColor) return QsaRGBToColorRef(style.color);
  return QsaRGBToColorRef(Port().foreColor);
}

}  // namespace

void QsaDrawText(QsaPoint point, const char* text, int, int backgroundMode, int fontKind, int) {
  DrawingPort& port = Port();
  if (!port.dc || !text) return;
  FontScope font(fontKind);
  // Mode 0 leaves the context's background mode alone. The mode set here stays after the call,
  // while text colour and alignment are restored below.
  if (backgroundMode == 1) SetBkMode(port.dc, OPAQUE);
  if (backgroundMode != 0 && backgroundMode != 1) SetBkMode(port.dc, TRANSPARENT);
  port.replacedTextColor = SetTextColor(port.dc, TextColorOfKind(fontKind));
  // The point is the text's upper left corner, and TA_NOUPDATECP keeps the text from moving the
  // position that QsaLineTo continues from.
  UINT oldAlign = SetTextAlign(port.dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  // The 8-bit call would read the text in the font's code page, not the
  // program's (UTF-8).
  const std::u16string wide = QsaUtf16FromText(text);
  TextOutW(port.dc, point.h, point.v, reinterpret_cast<const wchar_t*>(wide.c_str()), int(wide.size()));
  SetTextAlign(port.dc, oldAlign);
  SetTextColor(port.dc, port.replacedTextColor);
}

void QsaMeasureText(QsaRect* rect, const char* text, int, int fontKind) {
  if (!Port().dc || !text) return;
  FontScope font(fontKind);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT measures without drawing, and DT_NOPREFIX counts an ampersand as an ordinary
  // character. The rectangle starts at the origin, so right and bottom are the width and height.
  DrawTextA(Port().dc, text, -1, &r, DT_CALCRECT | DT_NOPREFIX);
  QsaSetRect(rect, 0, 0, int16_t(r.right), int16_t(r.bottom));
}

void QsaClipToRect(QsaPoint topLeft, QsaPoint bottomRight, int mode) {
  HDC dc = Port().dc;
  if (!dc) return;
  if (mode == kQsaClipIntersect) IntersectClipRect(dc, topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
  if (mode == kQsaClipExclude) ExcludeClipRect(dc, topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
  if (mode == kQsaClipReplace) {
    HRGN region = CreateRectRgn(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
    SelectClipRgn(dc, region);
    // SelectClipRgn works with a copy, so the region can be deleted at once.
    DeleteObject(region);
  }
}

HRGN QsaSaveClipRegion() {
  if (!Port().dc) return nullptr;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn fills an existing region and answers 1 only when the context has a clip region. A
  // null result therefore also stands for an unclipped context.
  if (GetClipRgn(Port().dc, region) == 1) return region;
  DeleteObject(region);
  return nullptr;
}

// Takes over the region from QsaSaveClipRegion and deletes it, even without a device context, so
// the caller must not use the handle again. Null removes the clipping, which matches what the save
// returned for an unclipped context.
void QsaRestoreClipRegion(HRGN region) {
  if (Port().dc) SelectClipRgn(Port().dc, region);
  if (region) DeleteObject(region);
}

// The point is in screen coordinates, not relative to the drawing window.
HWND QsaWindowFromPoint(QsaPoint point) { return WindowFromPoint(POINT{point.h, point.v}); }
