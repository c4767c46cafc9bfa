#pragma once
// The window system's word of the desktop's other windows.  A desktop that
// composes its windows tells a window nothing (no expose) when another
// window comes over it and leaves again; the window system tells every
// client that asks of each top-level window mapped, moved, resized or
// restacked.
#include <QAbstractNativeEventFilter>
#include <QRect>
#include <cstdint>
#include <functional>

class QWidget;

// While armed, tells (once) of any change that may have brought something
// over a place of a window on the screen or taken the place off it:
// another top-level window mapped, moved, resized, raised or restacked
// where it meets the place (or where that cannot be told), the window's
// own frame unmapped, rolled up or lowered under a window that meets the
// place.  Where the window system gives no such word, it tells nothing.
class WindowChanges : public QAbstractNativeEventFilter {
 public:
  explicit WindowChanges(std::function<void()> covered);
  ~WindowChanges() override;
  WindowChanges(const WindowChanges&) = delete;
  WindowChanges& operator=(const WindowChanges&) = delete;
  // The place in the screen's logical pixels.
  void Arm(const QWidget& window, const QRect& place);
  void Disarm();
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  void Tell();

  std::function<void()> covered_;
  bool armed_ = false;
  uint32_t frame_ = 0;  // the window's own top-level window (its frame, where a window manager gives one)
  QRect place_;         // in the window system's pixels
};
