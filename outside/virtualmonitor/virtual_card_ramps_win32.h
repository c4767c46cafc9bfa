#pragma once
// The virtual monitor's video card as the suite's gamma-ramp access: a
// program that installs it (QsaInstallGammaRamps) writes its ramps into
// the monitor of "vmonitor.dll", whose light the simulated instruments
// measure, and into the system's card where there is one; reads answer
// the monitor's ramp.  For runs on a desktop without a ramp of its own.
#include "framework/platform/gamma_ramps.h"

class VirtualCardGammaRamps : public QsaGammaRamps {
 public:
  QsaStatus Read(int screen, uint16_t* ramp) override;
  QsaStatus Write(int screen, const uint16_t* ramp) override;
};
