// "vmonitor.dll": the one virtual monitor of a process, shared by the
// stand-in I2C driver library and the stand-in USB monitor library, with
// the calls a test uses to read its light and move its clock.  Its video
// card answers the system's gamma-ramp calls for the programs that bind
// them from here (QSA_GAMMA_RAMP_LIBRARY = vmonitor.dll).
#include <windows.h>

#include <cstdint>

#include "outside/virtualmonitor/virtual_card_file.h"
#include "outside/virtualmonitor/virtual_ddc_bus.h"
#include "outside/virtualmonitor/virtual_eizo_device.h"
#include "outside/virtualmonitor/virtual_settings_file.h"
#include "outside/virtualmonitor/vmonitor_api.h"

namespace {

// Real time until a caller asks for the manual clock.
class SwitchableClock : public VirtualClock {
 public:
  int64_t NowMs() const override { return manual_on_ ? manual.NowMs() : steady_.NowMs() - start_; }
  void UseManual(bool on) { manual_on_ = on; }
  ManualClock manual;

 private:
  SteadyClock steady_;
  int64_t start_ = steady_.NowMs();
  bool manual_on_ = false;
};

struct Simulation {
  SwitchableClock clock;
  VirtualMonitor monitor{&clock, VirtualPanelChosen()};
  VirtualDdcBus bus{&monitor};
  VirtualEizoDevice eizo{&monitor};
  // The settings the monitor kept from the program before (VMONITOR_SETTINGS):
  // read when the first program call reaches the monitor, written when the
  // library is unloaded if this program changed them.
  SharedMonitorSettings settings{&monitor};
  Simulation() {
    SetActiveVirtualDdcBus(&bus);
    SetActiveVirtualEizoDevice(&eizo);
    // The card keeps the ramp the program before loaded (VMONITOR_CARD).
    uint16_t ramp[3 * 256];
    if (ReadSharedCardRamp(ramp)) monitor.SetCardRamp(ramp, ramp + 256, ramp + 512);
  }
  ~Simulation() { settings.WriteIfChanged(); }
};

Simulation& Sim() {
  static Simulation simulation;
  return simulation;
}

}  // namespace

extern "C" {

int VmGetCardInfo(int card, uint8_t* block) {
  Sim();
  return VirtualGetCardInfo(card, block);
}

int VmI2cDeviceIoControl(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t* size) {
  Sim();
  return VirtualI2cDeviceIoControl(port, request, buffer, size);
}

void VmSetDdcFault(int fault, int count, int after) {
  Sim().bus.SetFault(static_cast<VirtualDdcFault>(fault), count, after);
}

int VmCreateEizoMonitor() { return Sim().eizo.Create(); }
void* VmEnumEizoMonitors(int index) { return VirtualUsbCableConnected() ? Sim().eizo.Enumerate(index) : nullptr; }
int VmGetFixData(void* handle, int item, int* minimum, int* maximum, char* flag) {
  return Sim().eizo.GetFixData(handle, item, minimum, maximum, flag);
}
int VmGetDataFromMonitor(void* handle, int item, int* value) { return Sim().eizo.GetData(handle, item, value); }
int VmSetDataToMonitor(void* handle, int item, int value) { return Sim().eizo.SetData(handle, item, value); }
int VmGetArrayDataFromMonitor(void* handle, int item, uint8_t* buffer) {
  return Sim().eizo.GetArrayData(handle, item, buffer);
}
int VmSetArrayDataToMonitor(void* handle, int item, const int16_t* words) {
  return Sim().eizo.SetArrayData(handle, item, words);
}

void VmUseManualClock(int on) { Sim().clock.UseManual(on != 0); }
void VmAdvanceClock(uint32_t milliseconds) { Sim().clock.manual.Advance(milliseconds); }
int VmSetVcp(int code, int value) { return Sim().monitor.SetVcp(code, value) ? 1 : 0; }

void VmMeasure(double r, double g, double b, double* yxy) {
  const VirtualYxy m = Sim().monitor.Measure(r, g, b);
  yxy[0] = m.Y;
  yxy[1] = m.x;
  yxy[2] = m.y;
}

int VmRestoreKeptSettings(const char* path) { return Sim().settings.RestoreFrom(path) ? 1 : 0; }

void VmSetCardRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
  Sim().monitor.SetCardRamp(red, green, blue);
}

void VmGetCardRamp(uint16_t* red, uint16_t* green, uint16_t* blue) { Sim().monitor.CardRamp(red, green, blue); }

void VmEdid(uint8_t* block) { Sim().monitor.Edid(block); }

// The system's calls (exported under their names): one screen, one card.
BOOL WINAPI VmGetDeviceGammaRamp(HDC dc, LPVOID ramp) {
  if (!dc || !ramp) return FALSE;
  uint16_t* words = static_cast<uint16_t*>(ramp);
  Sim().monitor.CardRamp(words, words + 256, words + 512);
  return TRUE;
}

// The monitor shows the ramp and the shared card file keeps it for the
// next program.
BOOL WINAPI VmSetDeviceGammaRamp(HDC dc, LPVOID ramp) {
  if (!dc || !ramp) return FALSE;
  const uint16_t* words = static_cast<const uint16_t*>(ramp);
  Sim().monitor.SetCardRamp(words, words + 256, words + 512);
  WriteSharedCardRamp(words);
  return TRUE;
}

}  // extern "C"
