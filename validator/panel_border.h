#pragma once
// Framed panels: a flat fill inside eight border pictures (four corners
// drawn at their size, four edges stretched along the sides), and the
// panel widget that draws one over its whole rectangle.
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

class PanelBorder {
 public:
  // Loads "<prefix>TopLeft.png" ... "<prefix>Right.png" from the image
  // folder; a picture that cannot be loaded is drawn as nothing.
  PanelBorder(const QString& prefix, const QColor& fill);
  void Paint(QPainter& painter, const QRect& rect) const;

 private:
  QImage topLeft_, topRight_, bottomLeft_, bottomRight_, top_, bottom_, left_, right_;
  QColor fill_;
};

class Area : public QFrame {
  Q_OBJECT
 public:
  explicit Area(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PanelBorder border_;
};
