#include "validator/measure_area.h"

#include <QPainter>

#include "validator/path_handler.h"

MeasureArea::MeasureArea(QWidget* parent)
    : QFrame(parent),
      overlay_(PathHandler::GetImagePath("MeasureArea.png")),
      target_(PathHandler::GetImagePath("MeasureAreaTarget.png")) {}

void MeasureArea::setColor(const QColor& color) {
  color_ = color;
  colorSet_ = true;
  repaint();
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
