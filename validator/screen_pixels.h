#pragma once
// The screen's own pixels, read straight from the window system where it
// lets a program read them cheaply: one request for a rectangle of the
// screen, compared where it arrives, with no picture made of it.
#include <QColor>
#include <QRect>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Whether every device pixel of the part of the top-level window (in its
// device pixels) shows the colour on the screen now, whatever window lies
// in front; empty where the window system or its screen's pixel format
// does not let it be told so (the caller reads the screen otherwise).
// Arrived is called once the pixels are here, before they are compared.
std::optional<bool> ScreenShowsOnly(quintptr window, const QRect& part, const QColor& colour,
                                    const std::function<void()>& arrived);

// Two looks at the screen that found the colour vouch for it between
// them where they lay no further apart than this, from the start of one
// to the reading of the next's pixels: no cover that long passes unseen
// between them however long a look takes (a reading of 0.5 s changes by
// 5 % at most under a shorter one, the shortest a display shows at all
// takes a refresh, 17 ms).
constexpr std::chrono::milliseconds kLargestGap(25);

// The looks at the screen while a colour is read: how many, and the
// largest time from the start of one until the next one's pixels were read,
// up to the reading's end (looks after it, while the reading is confirmed,
// leave no gap in it; the time from the last look begun before it does).
class LookGaps {
 public:
  using Clock = std::chrono::steady_clock;
  // The look that found the colour shown, begun then, begins the reading's looks.
  void Begin(Clock::time_point start) {
    looks_.assign(1, Look{start, start});
    end_ = Clock::time_point::max();
  }
  void Looked(Clock::time_point start, Clock::time_point read) { looks_.push_back(Look{start, read}); }
  void Ended(Clock::time_point end) { end_ = end; }
  Clock::duration Largest() const {
    Clock::duration largest = Clock::duration::zero();
    for (size_t i = 0; i < looks_.size() && looks_[i].start < end_; ++i) {
      const Clock::time_point seen = i + 1 < looks_.size() ? std::min(looks_[i + 1].read, end_) : end_;
      if (seen != Clock::time_point::max()) largest = std::max(largest, seen - looks_[i].start);
    }
    return largest;
  }
  int Looks() const { return int(looks_.size()); }

 private:
  struct Look {
    Clock::time_point start, read;
  };
  std::vector<Look> looks_;
  Clock::time_point end_ = Clock::time_point::max();
};

// What a watch of a part of the screen found so far: only the colour;
// something drawn over it, or a window lying over it; or, where the X
// server reports each drawing there, drawing whose result it could not
// tell (two drawings came before a look at the first).
enum class WatchFinding { Shown, DrawnOver, Covered, Unsure };

// Who watches the part: nobody on this platform (the caller looks
// itself); a thread of the watch's own looking at it at an interval
// (where the window system reports no drawing); the X server, reporting
// each drawing there, with a look at the part after each; or nobody yet,
// the watch's own first look not having found the colour.
enum class WatchedBy { Caller, Looks, Server, NotShown };

// Watches a part of the screen from a thread of its own, over a connection
// of its own to the window system: neither the window's own work nor the
// program's other looks hold it up.
class ScreenWatch {
 public:
  ScreenWatch();
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;
  // Starts watching whether the part of the top-level window (in its
  // device pixels) shows only the colour: where the X server reports its
  // drawing, from the watch's own first look; else by looks at the
  // interval, counted from the look begun at first.
  WatchedBy Start(quintptr window, const QRect& part, const QColor& colour, std::chrono::milliseconds interval,
                  LookGaps::Clock::time_point first);
  // What the watch found since the start; for any thread.
  WatchFinding Found() const;
  // The server's watch ends with its reports up to a round trip from now,
  // after which it has told all (Told); a watch by looks has told all at
  // any time.
  void End();
  bool Told() const;
  // Stops watching: the looks made at the interval since the start.
  LookGaps Stop();

 private:
  struct Looking;
  std::unique_ptr<Looking> looking_;
};
