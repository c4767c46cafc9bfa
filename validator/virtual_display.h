#pragma once
// Vxcheck on the virtual display: the simulated display colorimeter of the
// instrument stand-in is attached, and whatever colour a measure area
// paints is what the virtual monitor in front of the colorimeter shows.
#include <QObject>

class VirtualDisplay : public QObject {
  Q_OBJECT
 public:
  // Attaches the simulated colorimeter and watches every measure area of
  // the application.
  explicit VirtualDisplay(QObject* parent = nullptr);
  ~VirtualDisplay() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
