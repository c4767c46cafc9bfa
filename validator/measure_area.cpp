#include "validator/measure_area.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "validator/path_handler.h"
#include "validator/screen_pixels.h"

namespace {

// The bounding rectangle of the picture's fully clear pixels.
QRect ClearMiddle(const QImage& picture) {
  int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) == 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// How far a channel read back from the screen may lie from the colour
// painted: not at all with 8 bits a channel or more; fewer bits round it.
int ReadBackTolerance(const QScreen& screen) {
  const int bits = screen.depth() / 3;
  return bits >= 8 ? 0 : 1 << (8 - bits);
}

// Whether every pixel of the part of the picture is the colour; a look at
// a large patch on a scaled screen reads a million pixels, compared whole
// where the screen has 8 bits a channel.
bool ShowsOnly(const QImage& shown, const QRect& part, const QColor& colour, int tolerance) {
  const QImage pixels = shown.convertToFormat(QImage::Format_RGB32);
  const QRgb exact = colour.rgb();
  const auto near = [&](QRgb p) {
    return std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance &&
           std::abs(qBlue(p) - colour.blue()) <= tolerance;
  };
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y)) + part.left();
    const auto* end = line + part.width();
    if (tolerance == 0 ? std::find_if(line, end, [exact](QRgb p) { return p != exact; }) != end
                       : !std::all_of(line, end, near))
      return false;
  }
  return true;
}

// The device pixels that a rectangle of logical pixels covers whole, on a
// screen of that ratio of device to logical pixels: at 150 % the 441
// pixels from 15 cover 661.5 device pixels from 22.5, whole only the 661
// from 23.  (The slack takes in ratios such as 1.1 that are not exact.)
QRect WholeDevicePixels(const QRect& logical, qreal ratio) {
  constexpr double kSlack = 1e-6;
  const auto inFrom = [&](int at) { return int(std::ceil(at * ratio - kSlack)); };
  const auto inTo = [&](int end) { return int(std::floor(end * ratio + kSlack)); };
  return QRect(QPoint(inFrom(logical.left()), inFrom(logical.top())),
               QPoint(inTo(logical.left() + logical.width()) - 1, inTo(logical.top() + logical.height()) - 1));
}

}  // namespace

MeasureArea::MeasureArea(QWidget* parent)
    : QFrame(parent),
      overlay_(PathHandler::GetImagePath("MeasureArea.png")),
      target_(PathHandler::GetImagePath("MeasureAreaTarget.png")),
      clear_(ClearMiddle(overlay_)) {}

void MeasureArea::setColor(const QColor& color) {
  color_ = color;
  colorSet_ = true;
  repaint();
}

// A window's grab is of the screen over it: any window in front is read
// too.  Only the part of the patch on the window's screen is read, and of
// it only the device pixels that the patch covers whole: on a scaled
// screen a pixel at its edge is partly the frame's.  Where the window
// system gives those pixels cheaply they are compared as they come (a
// look is then a few milliseconds at any scale); else Qt places a grab at
// its logical place times the ratio, rounded, and makes it the size
// rounded: that takes in every whole pixel, which are then cut out.
bool MeasureArea::screenShowsColor(const std::function<void()>& read) const {
  const QRect inWindow = patchOnScreen();
  const QRect wholeThere = patchDevicePixels();
  if (inWindow.isEmpty() || wholeThere.isEmpty()) return false;
  const QWidget* top = window();
  if (const std::optional<bool> shows = ScreenShowsOnly(top->winId(), wholeThere, color_, read)) return *shows;
  QScreen* screen = top->windowHandle()->screen();
  const QPixmap pixels =
      screen->grabWindow(top->winId(), inWindow.x(), inWindow.y(), inWindow.width(), inWindow.height());
  if (read) read();
  if (pixels.isNull()) return true;
  const qreal ratio = pixels.devicePixelRatio();
  const QRect whole = WholeDevicePixels(inWindow, ratio);
  if (whole.isEmpty()) return false;
  const QRect cut = whole.translated(-(QPointF(inWindow.topLeft()) * ratio).toPoint());
  const QImage grabbed = pixels.toImage();
  return grabbed.rect().contains(cut) && ShowsOnly(grabbed, cut, color_, ReadBackTolerance(*screen));
}

// The part of the patch on the window's screen, in the top-level window's
// logical pixels; empty without a screen.
QRect MeasureArea::patchOnScreen() const {
  const QWidget* top = window();
  const QWindow* native = top->windowHandle();
  QScreen* screen = native ? native->screen() : nullptr;
  if (!screen) return QRect();
  const QRect patch = patchRect();
  const QRect shown = QRect(mapToGlobal(patch.topLeft()), patch.size()) & screen->geometry();
  return shown.isEmpty() ? QRect() : QRect(top->mapFromGlobal(shown.topLeft()), shown.size());
}

QRect MeasureArea::patchDevicePixels() const {
  const QRect inWindow = patchOnScreen();
  return inWindow.isEmpty() ? QRect() : WholeDevicePixels(inWindow, window()->windowHandle()->devicePixelRatio());
}

QRect MeasureArea::patchRect() const { return clear_.isNull() ? rect() : clear_ & rect(); }

void MeasureArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (colorSet_) {
    painter.setPen(color_);
    painter.setBrush(QBrush(color_, Qt::SolidPattern));
    painter.fillRect(rect(), color_);
  } else {
    painter.drawImage(0, 0, target_);
  }
  painter.drawImage(0, 0, overlay_);
}
