// The program's screen through Qt, read on its GUI thread.  The offscreen
// platform composes no windows, so the sensor sees the first window that
// covers it, those kept on top before the others, as a window system
// would show them.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSemaphore>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "outside/orvix/screen_under_sensor.h"

namespace {

bool KeptOnTop(const QWindow* window) { return window->flags() & Qt::WindowStaysOnTopHint; }

QPixmap Composed(QScreen* screen, const QRect& rect) {
  QList<QWindow*> windows = QGuiApplication::topLevelWindows();
  std::stable_sort(windows.begin(), windows.end(),
                   [](const QWindow* a, const QWindow* b) { return KeptOnTop(a) && !KeptOnTop(b); });
  for (QWindow* window : windows) {
    if (!window->isExposed() || !window->geometry().contains(rect)) continue;
    const QRect local = rect.translated(-window->geometry().topLeft());
    return screen->grabWindow(window->winId(), local.x(), local.y(), local.width(), local.height());
  }
  return QPixmap();
}

bool ReadScreen(const int sensor[4], double rgb[3]) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QRect all = screen->geometry();
  const QRect rect(sensor[0] >= 0 ? sensor[0] : all.left() + (all.width() - sensor[2]) / 2,
                   sensor[1] >= 0 ? sensor[1] : all.top() + (all.height() - sensor[3]) / 2, sensor[2], sensor[3]);
  const QPixmap pixels = QGuiApplication::platformName() == "offscreen"
                             ? Composed(screen, rect)
                             : screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height());
  const QImage image = pixels.toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || image.width() * image.height() == 0) return false;
  double sum[3] = {0, 0, 0};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      sum[0] += qRed(p);
      sum[1] += qGreen(p);
      sum[2] += qBlue(p);
    }
  for (int k = 0; k < 3; ++k) rgb[k] = sum[k] / (image.width() * image.height());
  return true;
}

}  // namespace

// From another thread the GUI thread reads it; a GUI thread that does not
// come to it within a few seconds (one held up by the caller) shows none.
bool OrvixScreenUnderSensor(const int sensor[4], double rgb[3], const std::function<void()>& beforeLook) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!qobject_cast<QGuiApplication*>(application)) return false;
  if (QThread::currentThread() == application->thread()) {
    if (beforeLook) beforeLook();
    return ReadScreen(sensor, rgb);
  }
  struct Reading {
    int sensor[4];
    double rgb[3] = {0, 0, 0};
    bool read = false;
    QSemaphore done;
  };
  auto reading = std::make_shared<Reading>();
  std::copy(sensor, sensor + 4, reading->sensor);
  QMetaObject::invokeMethod(application, [reading, beforeLook] {
    if (beforeLook) beforeLook();
    reading->read = ReadScreen(reading->sensor, reading->rgb);
    reading->done.release();
  });
  if (!reading->done.tryAcquire(1, 5000) || !reading->read) return false;
  std::copy(reading->rgb, reading->rgb + 3, rgb);
  return true;
}
