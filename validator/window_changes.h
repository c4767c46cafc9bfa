#pragma once
// The window system's word of the desktop's other windows.  A desktop that
// composes its windows tells a window nothing (no expose) when another
// window comes over it and leaves again; the window system tells every
// client that asks of each top-level window mapped, moved, resized or
// restacked.
#include <QRect>
#include <cstdint>
#include <functional>
#include <unordered_map>

class QWidget;

// What the window system told: a window that shows something now lies
// over the place, above the window; or the window's own frame was
// unmapped, moved, shrunk off the place (rolled up) or lowered.
enum class WindowChange { Covered, FrameHidden, FrameMoved, FrameRolledUp };

// What the window manager says of the window: minimised, on a desktop
// that is not shown, rolled up to its title bar.
struct FrameState {
  bool minimised = false;
  bool otherDesktop = false;
  bool rolledUp = false;
};

// The window watched, as the window system knows it: its own top-level
// window (its frame, where a window manager gives one), where that lay
// when armed, and the place watched, in the window system's pixels; and
// where the window system last placed the root window's children that it
// told of since the window first listened.
struct WatchedPlace {
  uint32_t frame = 0;
  QRect frameAt;
  QRect place;
  std::unordered_map<uint32_t, QRect> placed;
};

// While armed, tells of each change that brought something over a
// place of a window on the screen or took the place off it: another
// top-level window mapped, moved, resized, raised or restacked so that it
// lies over the place above the window, viewable, able to show pixels
// (not input-only) and with a shape that meets the place (a window gone
// before it is asked about is judged by where the window system last
// placed it: one that was never over the place covers nothing); the
// window's own frame unmapped, moved, rolled up or lowered under a window
// that covers the place.  Where the window system gives no such word, it
// tells nothing.  Every watch hears that word through one filter of the
// toolkit's own connection, which keeps from the toolkit what it did not
// ask for itself.
class WindowChanges {
 public:
  explicit WindowChanges(std::function<void(WindowChange)> changed);
  ~WindowChanges();
  WindowChanges(const WindowChanges&) = delete;
  WindowChanges& operator=(const WindowChanges&) = delete;
  // The place in the screen's logical pixels; without covers, only the
  // window's own frame is told of (where another judge sees what other
  // windows do to the place).
  void Arm(const QWidget& window, const QRect& place, bool covers = true);
  void Disarm();
  // Whether a window now covers the place given when armed last.
  bool CoveredNow() const;
  FrameState State(const QWidget& window) const;
  // The window system's word of a child of the root window (an xcb event).
  void Hear(const void* message);

 private:
  void Tell(WindowChange change);

  std::function<void(WindowChange)> changed_;
  bool armed_ = false;
  bool covers_ = true;
  WatchedPlace watched_;
};
