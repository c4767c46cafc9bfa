// A dialog of a pixel design at any screen scale: the dialog manager lays
// a template out in units of its font, which it makes for the screen's
// pixels an inch, so at 144 pixels an inch every item lies half as far
// again from the corner and is half as large again; the pictures, the
// windowless controls and the frame of a pixel design do not grow with it.
// Such a dialog takes the layout the template has at 96 pixels an inch,
// and the template's font made for that, for its items.
#include <vector>

#include "framework/dialogs/dialog_win32.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A dialog unit's size in the font, as the dialog manager takes it: an
// average letter's width across (rounded) and the font's height down.
SIZE BaseUnits(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  SIZE letters{};
  GetTextMetricsA(dc, &metrics);
  GetTextExtentPoint32A(dc, kAlphabet, int(sizeof kAlphabet - 1), &letters);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

RECT InPixels(int32_t x, int32_t y, int32_t width, int32_t height, SIZE units) {
  const int32_t left = MulDiv(x, units.cx, 4), top = MulDiv(y, units.cy, 8);
  return RECT{left, top, left + MulDiv(width, units.cx, 4), top + MulDiv(height, units.cy, 8)};
}

std::vector<HWND> ChildWindows(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// The window the dialog manager made of the item: the first of the
// children, in the order they were made, with the item's id not taken yet.
HWND TakeItemWindow(const std::vector<HWND>& children, std::vector<bool>* taken, uint32_t id) {
  for (size_t i = 0; i < children.size(); ++i)
    if (!(*taken)[i] && uint32_t(GetDlgCtrlID(children[i])) == id) {
      (*taken)[i] = true;
      return children[i];
    }
  return nullptr;
}

void MoveWindowTo(HWND window, const RECT& rect) {
  SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int32_t TDialog::LayoutPixelsPerInch() {
  if (pixelDesign_) return kQsaDesignPixelsPerInch;
  HDC dc = GetDC(window_);
  const int32_t pixels = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(window_, dc);
  return pixels;
}

bool TDialog::LayOutAtDesignScale() {
  const int16_t points = designLayout_.points;
  if (!pixelDesign_ || !window_ || points <= 0 || points == 0x7FFF) return false;  // 0x7FFF: the message font
  LOGFONTA font{};
  if (!GetObjectA(HFONT(SendMessageA(window_, WM_GETFONT, 0, 0)), sizeof font, &font)) return false;
  font.lfHeight = -MulDiv(points, kQsaDesignPixelsPerInch, 72);
  font.lfWidth = 0;
  designFont_ = GetCachedFont(&font);
  if (!designFont_) return false;
  const SIZE units = BaseUnits(window_, designFont_);

  RECT outer = InPixels(0, 0, designLayout_.width, designLayout_.height, units);
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongA(window_, GWL_STYLE)), GetMenu(window_) != nullptr,
                     DWORD(GetWindowLongA(window_, GWL_EXSTYLE)));
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The font first: a list box rounds its height to whole entries of it.
  const std::vector<HWND> children = ChildWindows(window_);
  for (HWND child : children) SendMessageA(child, WM_SETFONT, WPARAM(designFont_), FALSE);
  std::vector<bool> taken(children.size(), false);
  for (const QsaTemplateItem& item : designLayout_.items)
    if (HWND window = TakeItemWindow(children, &taken, item.id))
      MoveWindowTo(window, InPixels(item.x, item.y, item.width, item.height, units));
  return true;
}
