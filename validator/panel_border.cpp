/*
 * Paints a panel from pictures loaded once, when a PanelBorder is built. Paint lays them out anew
 * for the rectangle it is given: fill first, corners over it, then edges stretched between the
 * corners. Area owns one border and hands it its own rectangle at each paint event.
 */
#include "validator/panel_border.h"

#include <QPainter>

#include "validator/path_handler.h"
#include "validator/ui_colors.h"

namespace {

QImage Load(const QString& prefix, const char* part) {
  // A picture that fails to load is a null image of width and height 0, and these zeros enter the
  // layout in Paint.
  return QImage(PathHandler::GetImagePath(prefix + part));
}

}  // namespace

PanelBorder::PanelBorder(const QString& prefix, const QColor& fill)
    : topLeft_(Load(prefix, "TopLeft.png")),
      topRight_(Load(prefix, "TopRight.png")),
      bottomLeft_(Load(prefix, "BottomLeft.png")),
      bottomRight_(Load(prefix, "BottomRight.png")),
      top_(Load(prefix, "Top.png")),
      bottom_(Load(prefix, "Bottom.png")),
      left_(Load(prefix, "Left.png")),
      right_(Load(prefix, "Right.png")),
      fill_(fill) {}

// The fill reaches one pixel under each corner picture so that no gap shows.
void PanelBorder::Paint(QPainter& painter, const QRect& rect) const {
  const int w = rect.width(), h = rect.height();
  // Saved and restored so that the moved origin, the pen and the brush do not stay with the
  // caller's painter.
  painter.save();
  painter.translate(rect.topLeft());
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(fill_);
  painter.setBrush(QBrush(fill_, Qt::SolidPattern));
  // In a 100 by 60 rectangle with 10 by 10 corners the fill is 82 by 42 from (9, 9), so it ends at
  // x 90 and y 50, the first column and row of the bottom right corner.
  painter.fillRect(QRect(topLeft_.width() - 1, topLeft_.height() - 1, w - topLeft_.width() - bottomRight_.width() + 2,
                         h - topLeft_.height() - bottomRight_.height() + 2),
                   fill_);
  painter.drawImage(0, 0, topLeft_);
  painter.drawImage(w - topRight_.width(), 0, topRight_);
  painter.drawImage(0, h - bottomLeft_.height(), bottomLeft_);
  painter.drawImage(w - bottomRight_.width(), h - bottomRight_.height(), bottomRight_);
  painter.drawImage(QRect(topLeft_.width(), 0, w - topLeft_.width() - topRight_.width(), top_.height()), top_);
  painter.drawImage(QRect(bottomLeft_.width(), h - bottom_.height(), w - bottomLeft_.width() - bottomRight_.width(),
                          bottomLeft_.height()),
                    bottom_);
  painter.drawImage(QRect(0, topLeft_.height(), left_.width(), h - topLeft_.height() - bottomLeft_.height()), left_);
  painter.drawImage(QRect(w - right_.width(), topRight_.height(), right_.width(),
                          h - topRight_.height() - bottomRight_.height()),
                    right_);
  painter.restore();
}

Area::Area(QWidget* parent) : QFrame(parent), border_("Area", UiColors::PanelGrey()) {}

void Area::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  border_.Paint(painter, rect());
}
