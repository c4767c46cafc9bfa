#pragma once
// The patch area of the measure window: a target picture until the first
// colour arrives, then the plain colour, always under an overlay picture.
#include <QColor>
#include <QFrame>
#include <QImage>

class MeasureArea : public QFrame {
  Q_OBJECT
 public:
  explicit MeasureArea(QWidget* parent = nullptr);
  // Stores the colour and repaints at once (not deferred to the event loop),
  // so the colour is on the screen when this returns.
  void setColor(const QColor& color);
  QColor color() const { return color_; }
  bool isColorSet() const { return colorSet_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage overlay_;
  QImage target_;
  QColor color_{Qt::black};
  bool colorSet_ = false;  // once set, the target picture never returns
};
