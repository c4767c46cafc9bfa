/*
 * Keeps one process-wide copy of the driver's two entry points and uses it to list the ports that
 * return an EDID block. Binding comes first: until a complete pair is bound, I2cDriver() gives
 * null and enumeration finds nothing. Enumeration asks card 0 how many cards there are, then
 * probes each card's ports into the caller's table until it is full.
 */
#include "monitorcontrol/ddc/i2c_driver_library.h"

#include <cstring>

namespace {

I2cDriverEntryPoints g_driverEntryPoints;
bool g_driverBound = false;
bool g_biasesReversed = false;

uint32_t CardCount(const I2cDriverEntryPoints& driver) {
  uint8_t info[kCardInfoSize] = {};
  driver.getCardInfo(0, info);
  // Bytes 28 to 31 hold the count, low byte first: 02 00 00 00 gives 2. The top byte is widened to
  // unsigned before its shift, which could overflow an int.
  return static_cast<uint32_t>(info[28] | (info[29] << 8) | (info[30] << 16)) |
         (static_cast<uint32_t>(info[31]) << 24);
}

// Probes the four ports of one card into the table from entry `filled`.
int ProbeCard(const I2cDriverEntryPoints& driver, int card, DirectI2cPort* table, int filled) {
  uint8_t info[kCardInfoSize] = {};
  driver.getCardInfo(card, info);
  for (int p = 0; p < kPortsPerCard && filled < kMaxDirectI2cPorts; ++p) {
    DirectI2cPort& entry = table[filled];
    uint32_t size = 4;
    entry.port = DirectI2cPortId(card, p);
    std::memset(entry.buffer, 0, sizeof entry.buffer);
    // Only a result of 1 keeps the entry; after a failed probe the next port overwrites the same
    // slot, so the filled entries stay contiguous.
    if (driver.deviceIoControl(entry.port, kI2cReadEdid, entry.buffer, &size) == 1) ++filled;
  }
  return filled;
}

}  // namespace

void BindI2cDriverEntryPoints(const I2cDriverEntryPoints* entryPoints) {
  g_driverBound = entryPoints && entryPoints->getCardInfo && entryPoints->deviceIoControl;
  g_driverEntryPoints = g_driverBound ? *entryPoints : I2cDriverEntryPoints{};
}

const I2cDriverEntryPoints* I2cDriver() { return g_driverBound ? &g_driverEntryPoints : nullptr; }

uint32_t DirectI2cPortId(int card, int port) {
  // Card 1, port 2 gives 3 x 65536 + 2 = 196610; adding one to both keeps 0 from being a port's
  // identifier.
  return static_cast<uint32_t>(port + 1) * 65536u + static_cast<uint32_t>(card + 1);
}

int EnumerateDirectI2cPorts(DirectI2cPort table[kMaxDirectI2cPorts]) {
  const I2cDriverEntryPoints* driver = I2cDriver();
  if (!driver) return 0;
  const uint32_t cards = CardCount(*driver);
  if (cards == 0) {
    uint32_t size = 4;
    driver->deviceIoControl(0, kI2cReadEdid, table[0].buffer, &size);
    return 0;
  }
  int filled = 0;
  // More ports than the table holds are not probed.
  for (uint32_t c = 0; c < cards && filled < kMaxDirectI2cPorts; ++c) {
    filled = ProbeCard(*driver, static_cast<int>(c), table, filled);
  }
  return filled;
}

void SetBiasesReversed(bool reversed) { g_biasesReversed = reversed; }

bool AreBiasesReversed() { return g_biasesReversed; }

bool IsBiasCode(int code) { return code == 0x6C || code == 0x6E || code == 0x70; }
