#pragma once
// The time a simulated device lives in: the steady system clock, or a
// manual clock that a test (or the protocol pauses) moves on; and the wall
// clock, the one time that every program of the computer shares.
#include <cstdint>

class VirtualClock {
 public:
  virtual ~VirtualClock() = default;
  virtual int64_t NowMs() const = 0;
};

class SteadyClock : public VirtualClock {
 public:
  int64_t NowMs() const override;
};

// Milliseconds since 1970, natively and under Wine alike.
class WallClock : public VirtualClock {
 public:
  int64_t NowMs() const override;
};

// The computer's wall clock.
const VirtualClock& TheWallClock();

class ManualClock : public VirtualClock {
 public:
  int64_t NowMs() const override { return now_; }
  void Advance(int64_t ms) { now_ += ms; }

 private:
  int64_t now_ = 0;
};
