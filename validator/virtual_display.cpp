#include "validator/virtual_display.h"

#include <QCoreApplication>
#include <QEvent>

#include "outside/orvix/orvix_simulation.h"
#include "validator/measure_area.h"

VirtualDisplay::VirtualDisplay(QObject* parent) : QObject(parent) {
  OrvixSimulationAttach(kOrvixAttachDisplay);
  QCoreApplication::instance()->installEventFilter(this);
}

VirtualDisplay::~VirtualDisplay() { QCoreApplication::instance()->removeEventFilter(this); }

// A measure area paints its colour at once when it is set; the screen in
// front of the colorimeter shows it from then on.
bool VirtualDisplay::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    if (auto* area = qobject_cast<MeasureArea*>(watched); area && area->isColorSet()) {
      const QColor c = area->color();
      OrvixSimulationShowColor(c.red(), c.green(), c.blue());
    }
  }
  return QObject::eventFilter(watched, event);
}
