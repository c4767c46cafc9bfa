#include "validator/measure_area.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "validator/path_handler.h"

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

bool ShowsOnly(const QImage& shown, const QColor& colour, int tolerance) {
  const QImage pixels = shown.convertToFormat(QImage::Format_RGB32);
  const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (!near(qRed(line[x]), colour.red()) || !near(qGreen(line[x]), colour.green()) ||
          !near(qBlue(line[x]), colour.blue()))
        return false;
  }
  return true;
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
// too.  Only the part of the patch on the window's screen is read.
bool MeasureArea::screenShowsColor() const {
  const QWindow* native = window()->windowHandle();
  QScreen* screen = native ? native->screen() : nullptr;
  if (!screen) return false;
  const QRect patch = clear_.isNull() ? rect() : clear_ & rect();
  const QRect shown = QRect(mapToGlobal(patch.topLeft()), patch.size()) & screen->geometry();
  if (shown.isEmpty()) return false;
  const QPoint inWindow = window()->mapFromGlobal(shown.topLeft());
  const QPixmap pixels =
      screen->grabWindow(window()->winId(), inWindow.x(), inWindow.y(), shown.width(), shown.height());
  return pixels.isNull() || ShowsOnly(pixels.toImage(), color_, ReadBackTolerance(*screen));
}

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
