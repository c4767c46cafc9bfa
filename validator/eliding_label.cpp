/*
 * Shortens the text only while painting, so that each repaint fits the current width and a widened
 * label shows more of it again.
 */
#include "validator/eliding_label.h"

#include <QPainter>

// A plain setText() would leave the old tool tip standing.
void ElidingLabel::setWholeText(const QString& text) {
  setText(text);
  setToolTip(text);
}

QSize ElidingLabel::minimumSizeHint() const {
  return {fontMetrics().horizontalAdvance(QStringLiteral("M...M")), QLabel::minimumSizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}
