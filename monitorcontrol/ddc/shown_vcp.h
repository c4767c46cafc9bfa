#pragma once
// What a monitor shows of its VCP controls as far as its route knows it:
// the value it answered when it was last read, or the one it took since.
// A write it takes may move another control: a gain written while the
// monitor is in a factory colour preset leaves that preset for the user's
// on most monitors, the user's preset it was last seen in (where it was
// seen in none, the preset is not known until it is read again).
#include <cstdint>

#include "monitorcontrol/ddc/monitor_controller.h"

class CShownVcp {
 public:
  void Read(int code, int16_t value);
  // A write the monitor took; selected: for the colour preset, whether the
  // route's write puts the monitor into the preset written.
  void Taken(int code, int16_t value, bool selected);
  // False where the value is not known.
  bool Value(int code, int16_t* value) const;
  // Whether a reply read needs no second read: nothing the monitor took
  // since the code was last read may have moved it, or the reply is the
  // value it took (a monitor answers a read that follows a write with the
  // old value often enough).
  bool Settled(int code, int16_t reply) const;

 private:
  enum class From { kNothing, kRead, kTaken, kMoved };
  struct Shown {
    From from = From::kNothing;
    int16_t value = 0;
  };
  void Shows(int code, Shown shown);

  Shown shown_[kVcpCodeCount];
  int16_t userPreset_ = -1;
};
