#pragma once
// Where gamma ramps are read and written.  By default the video card of
// each screen; a program or a test may install another access (a recorded
// virtual ramp, for instance).
#include <cstdint>

#include "framework/core/status.h"

class QsaGammaRamps {
 public:
  virtual ~QsaGammaRamps() = default;
  // ramp holds 3 x 256 entries: red, green, blue.
  virtual QsaStatus Read(int screen, uint16_t* ramp) = 0;
  virtual QsaStatus Write(int screen, const uint16_t* ramp) = 0;
};

// The system's ramps: the screens' video cards (20005 where there are none).
QsaGammaRamps& QsaSystemGammaRamps();
// Makes ramps the access used from now on (null: the system's again);
// answers the one used before.
QsaGammaRamps* QsaInstallGammaRamps(QsaGammaRamps* ramps);
QsaGammaRamps& QsaCurrentGammaRamps();
