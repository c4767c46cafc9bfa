// "eizmon.dll": the USB monitor-control library, its seven functions
// exported by ordinal and answered by the virtual monitor.
#include <cstdint>

#include "outside/virtualmonitor/vmonitor_api.h"

extern "C" {

int CreateEizoMonitor() { return VmCreateEizoMonitor(); }

void* EnumEizoMonitors(int index) { return VmEnumEizoMonitors(index); }

int GetFixData(void* handle, int item, int* minimum, int* maximum, char* flag) {
  return VmGetFixData(handle, item, minimum, maximum, flag);
}

int GetDataFromMonitor(void* handle, int item, int* value) { return VmGetDataFromMonitor(handle, item, value); }

int SetDataToMonitor(void* handle, int item, int value) { return VmSetDataToMonitor(handle, item, value); }

int GetArrayDataFromMonitor(void* handle, int item, uint8_t* buffer) {
  return VmGetArrayDataFromMonitor(handle, item, buffer);
}

int SetArrayDataToMonitor(void* handle, int item, const int16_t* words) {
  return VmSetArrayDataToMonitor(handle, item, words);
}

}  // extern "C"
