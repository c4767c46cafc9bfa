#pragma once
// The graphics card's I2C driver library ("direci2c.dll" in the system
// folder's "drivers" subfolder): its binding, the enumeration of its ports
// with the EDID block each returns, and the process-wide biases-reversed
// rule.
#include <cstdint>

// GetCardInfo(card index, 32-byte information block).
using GetCardInfoProc = int (*)(int card, uint8_t* block);
// I2CDeviceIoControl(port identifier, request code, buffer, in/out size).
using I2cDeviceIoControlProc = int (*)(uint32_t port, uint32_t request, uint8_t* buffer,
                                       uint32_t* size);

struct I2cDriverEntryPoints {
  GetCardInfoProc getCardInfo;
  I2cDeviceIoControlProc deviceIoControl;
};

enum : uint32_t {
  kI2cWriteFrame = 0x222018,
  kI2cReadReply = 0x222000,
  kI2cReadEdid = 0x222005,
};

constexpr int kCardInfoSize = 32;
constexpr int kMaxDirectI2cPorts = 8;  // two cards of four ports
constexpr int kPortsPerCard = 4;

struct DirectI2cPort {
  uint32_t port;        // (port + 1) x 65536 + card + 1
  uint8_t buffer[256];  // the first 128 bytes are the port's EDID block
};

// Binds the library once (the system folder's "\drivers\direci2c.dll";
// nothing to load in the native tree); the module, or null when it or one
// of its two entry points is missing.
void* LoadI2cDriverLibrary();
void FreeI2cDriverLibrary();
// Binds entry points directly; a null table unbinds.
void BindI2cDriverEntryPoints(const I2cDriverEntryPoints* entryPoints);
// The bound entry points, or null.
const I2cDriverEntryPoints* I2cDriver();

uint32_t DirectI2cPortId(int card, int port);
// Fills up to kMaxDirectI2cPorts entries; the number filled (0 without a library).
int EnumerateDirectI2cPorts(DirectI2cPort table[kMaxDirectI2cPorts]);

void SetBiasesReversed(bool reversed);
bool AreBiasesReversed();
// The bias controls 0x6C, 0x6E and 0x70, which the reversal concerns.
bool IsBiasCode(int code);
