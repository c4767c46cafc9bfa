#pragma once
// The virtual monitor's video card as the suite's gamma-ramp access: a
// program that installs it (QsaInstallGammaRamps) writes its ramps into
// the monitor of "vmonitor.dll", whose light the simulated instruments
// measure, into the shared card file (VMONITOR_CARD, virtual_card_file.h)
// and into the system's card where there is one; reads answer the
// monitor's ramp.  For runs on a desktop without a ramp of its own.
#include "framework/platform/gamma_ramps.h"

class VirtualCardGammaRamps : public QsaGammaRamps {
 public:
  // The monitor starts with the ramp the shared card file holds, if any.
  VirtualCardGammaRamps();
  QsaStatus Read(int screen, uint16_t* ramp) override;
  QsaStatus Write(int screen, const uint16_t* ramp) override;
};

// True when the programs run over the simulated devices
// (ORVIXIO_SIMULATION or ORVIXIO_SIMULATION_FILE set): they then install
// the virtual card as their ramp access.
bool SimulatedDevicesChosen();
