#pragma once
// The virtual monitor's video card as the suite's gamma-ramp access: a
// program that installs it (QsaInstallGammaRamps) writes its ramps into
// the monitor of "vmonitor.dll", whose light the simulated instruments
// measure, into the shared card file (VMONITOR_CARD, virtual_card_file.h)
// and into the system's card where there is one; reads answer the
// monitor's ramp.  For runs on a desktop without a ramp of its own.
#include <memory>

#include "framework/platform/gamma_ramps.h"

class VirtualCardGammaRamps : public QsaGammaRamps {
 public:
  // The monitor starts with the ramp the shared card file holds, if any.
  VirtualCardGammaRamps();
  QsaStatus Read(int screen, uint16_t* ramp) override;
  QsaStatus Write(int screen, const uint16_t* ramp) override;
};

// A program's ramp access for its run: when the programs run over the
// simulated devices (OrvixIOSimulationChosen) the virtual card is made
// and installed for the lifetime of this object; otherwise the system's
// access stays and the card file is not read.
class SimulatedCardInstallation {
 public:
  SimulatedCardInstallation();
  ~SimulatedCardInstallation();

 private:
  std::unique_ptr<VirtualCardGammaRamps> card_;
};
