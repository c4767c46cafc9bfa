// "direci2c.dll": the graphics card's I2C driver library, answered by the
// virtual monitor on one card.
#include <cstdint>

#include "outside/virtualmonitor/vmonitor_api.h"

extern "C" {

int GetCardInfo(int card, uint8_t* block) { return VmGetCardInfo(card, block); }

int I2CDeviceIoControl(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t* size) {
  return VmI2cDeviceIoControl(port, request, buffer, size);
}

}  // extern "C"
