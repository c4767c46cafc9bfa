#include "outside/virtualmonitor/virtual_card_ramps_win32.h"

#include "outside/orvixio/simulation_settings.h"
#include "outside/virtualmonitor/virtual_card_file.h"
#include "outside/virtualmonitor/vmonitor_api.h"

VirtualCardGammaRamps::VirtualCardGammaRamps() {
  uint16_t ramp[3 * 256];
  if (ReadSharedCardRamp(ramp)) VmSetCardRamp(ramp, ramp + 256, ramp + 512);
}

QsaStatus VirtualCardGammaRamps::Read(int, uint16_t* ramp) {
  if (!ramp) return kQsaBadArgument;
  VmGetCardRamp(ramp, ramp + 256, ramp + 512);
  return kQsaOk;
}

// The system's card follows where it can, so that a reader of the
// system's ramp sees the same ramp as the monitor.
QsaStatus VirtualCardGammaRamps::Write(int screen, const uint16_t* ramp) {
  if (!ramp) return kQsaBadArgument;
  QsaSystemGammaRamps().Write(screen, ramp);
  VmSetCardRamp(ramp, ramp + 256, ramp + 512);
  WriteSharedCardRamp(ramp);
  return kQsaOk;
}

SimulatedCardInstallation::SimulatedCardInstallation() {
  if (!OrvixIOSimulationChosen()) return;
  card_ = std::make_unique<VirtualCardGammaRamps>();
  QsaInstallGammaRamps(card_.get());
}

SimulatedCardInstallation::~SimulatedCardInstallation() {
  if (card_) QsaInstallGammaRamps(nullptr);
}
