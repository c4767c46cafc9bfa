#pragma once
// The patch area of the measure window: a target picture until the first
// colour arrives, then the plain colour, always under an overlay picture.
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QRect>
#include <functional>

class MeasureArea : public QFrame {
  Q_OBJECT
 public:
  explicit MeasureArea(QWidget* parent = nullptr);
  // Stores the colour and repaints at once (not deferred to the event loop),
  // so the colour is on the screen when this returns.
  void setColor(const QColor& color);
  QColor color() const { return color_; }
  bool isColorSet() const { return colorSet_; }
  // Whether the screen shows the colour all over the patch (the overlay's
  // clear middle, where the instrument rests) where the area lies now, in
  // every device pixel the patch covers whole, at any scale of the screen.
  // The screen's own pixels are read, those of any window over the patch
  // included, not the area's buffer (the offscreen platform, which has no
  // screen, gives the window's own); where the platform gives no one the
  // screen's pixels, the window system's word that the window is exposed
  // has to do (true).  Read is called once the pixels are read, before
  // they are compared.
  bool screenShowsColor(const std::function<void()>& read = {}) const;
  // Where the colour shows through the overlay, in the area's pixels.
  QRect patchRect() const;
  // The device pixels that the part of the patch on the screen covers
  // whole, in the top-level window's device pixels; empty off the screen.
  QRect patchDevicePixels() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect patchOnScreen() const;
  QImage overlay_;
  QImage target_;
  QRect clear_;  // the overlay's clear middle
  QColor color_{Qt::black};
  bool colorSet_ = false;  // once set, the target picture never returns
};
