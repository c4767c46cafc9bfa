#pragma once
// The per-instrument state record of the colorimeter driver.  A client may
// allocate further blocks itself (1016 zero bytes) and pass them to the
// multi-device exports, so a block of zeros is a valid, closed block.
//
// The first 688 bytes (CalHeader) and the next 172 bytes (EepromStructure)
// leave the library as byte images; WriteCalHeaderImage and
// WriteEepromStructureImage produce them field by field, little-endian.
#include <cstddef>
#include <cstdint>

constexpr size_t kCaldataBlockSize = 1016;
constexpr size_t kCalHeaderSize = 688;
constexpr size_t kEepromStructureSize = 172;

struct CalHeader {
  int32_t connection;  // 0 serial port, 1 USB driver
  int32_t isOpen;
  int32_t calibratorType;
  int16_t usbDeviceNumber;
  uint32_t channelCount[3];
  uint32_t edgeCount[3];
  uint32_t periodCount[3];
  uint32_t auxCount[3];
  uint32_t integrationTicks;
  int16_t eepromStatus;  // 0 usable, 1 not programmed, 2 factors missing
  double refreshFrequency;
  double scaledRgb[3];
  double edgeRgb[3];
  double periodRgb[3];
  uint16_t periodsPerIntegration;
  uint16_t refreshFlags;
  int16_t formatNumber;
  int16_t gammaFormatNumber;
  double periodClock;
  double integrationClock;
  uint32_t channelFactor[3];
  double channelTime[3];
  double calibrationMatrix[9];
  double calibrationMatrix2[9];
  double userMatrix[9];
  int32_t activeCalibration;  // 0 CRT, 1 LCD, 100 user
  double luminanceFactor;
  double wideRangeFactor[3];
  int32_t wideRangeIndex;
  double darkCurrent[3];
  uint8_t sigmaByte115;
  uint32_t sigmaDarkCount[3];
  int16_t averagingCount;
  int16_t darkMeasurementCount;
  double clockFrequency;
  uint8_t reserved536[3];
  uint8_t periodNumber[3];
  uint8_t edgeNumber[3];
  uint16_t progressiveEdges[3];
  uint8_t reserved552[24];
  int16_t edgeRepeatCount;
  int16_t refreshMeasurementCount;
  uint8_t reserved580[6];
  uint16_t wEdgeNumber[3];
  double channelCoefficient[8];
  uint8_t timeoutStatus[3];
  uint8_t timeoutChannel;
  int32_t wRedChannelSelector;
  double rowGain[3];
};

struct EepromStructure {
  uint16_t eepromSize;
  uint32_t serialNumber;
  float factoryMatrix1[9];
  uint16_t clockPeriodNs;
  uint16_t referenceTicks;
  uint16_t channelReference[3];
  uint32_t calibrationDate;
  float factoryMatrix2[9];
  uint32_t secondCalibrationMark;
  float eepromPeriodClock;
  uint32_t eepromWord98;
  uint8_t eepromByte102;
  float eepromDarkCurrent[3];
  uint8_t modelLetter;
  uint8_t eepromBytes122[4];
  uint8_t eepromByte115;
  uint16_t eepromFormat;  // 0xFFFF when not programmed
  float page2Factor[3];
  uint8_t reserved832[4];
  uint32_t page2Count[3];
  float page2Gain[3];
};

// The serial port's time-outs, in milliseconds, as the platform keeps them.
struct SerialTimeouts {
  uint32_t readInterval;
  uint32_t readTotalMultiplier;
  uint32_t readTotalConstant;
  uint32_t writeTotalMultiplier;
  uint32_t writeTotalConstant;
};

// Transport state; no byte image of it leaves the library.  Handles are the
// platform's handle values, 0 when none is held.
struct TransportState {
  uintptr_t serialHandle;
  char portName[32];
  SerialTimeouts timeouts;
  uintptr_t usbHandle;
  uint8_t timeoutSync;  // 1: apply the read time-out before the next transfer
  uint32_t timeoutSeconds;
  uint32_t appliedTimeoutSeconds;
};

struct CaldataBlock {
  CalHeader header;
  EepromStructure eeprom;
  uint8_t reserved[52];
  TransportState transport;
  uint8_t spare[kCaldataBlockSize - kCalHeaderSize - kEepromStructureSize - 52 - sizeof(TransportState)];
};

static_assert(sizeof(CalHeader) == kCalHeaderSize, "CalHeader spans 688 bytes");
static_assert(sizeof(EepromStructure) == kEepromStructureSize, "EepromStructure spans 172 bytes");
static_assert(sizeof(CaldataBlock) == kCaldataBlockSize, "a block is 1016 bytes");
static_assert(offsetof(CaldataBlock, eeprom) == kCalHeaderSize, "EepromStructure follows CalHeader");
static_assert(offsetof(CalHeader, refreshFrequency) == 72 && offsetof(CalHeader, periodClock) == 160 &&
                  offsetof(CalHeader, calibrationMatrix) == 216 && offsetof(CalHeader, clockFrequency) == 528 &&
                  offsetof(CalHeader, edgeRepeatCount) == 576 && offsetof(CalHeader, wEdgeNumber) == 586 &&
                  offsetof(CalHeader, rowGain) == 664,
              "CalHeader fields sit where its image puts them");
static_assert(offsetof(EepromStructure, clockPeriodNs) == 732 - kCalHeaderSize &&
                  offsetof(EepromStructure, modelLetter) == 812 - kCalHeaderSize &&
                  offsetof(EepromStructure, eepromFormat) == 818 - kCalHeaderSize &&
                  offsetof(EepromStructure, page2Count) == 836 - kCalHeaderSize,
              "EepromStructure fields sit where its image puts them");

// Byte images, little-endian, written and read field by field.
void WriteCalHeaderImage(const CalHeader& header, uint8_t* out);  // 688 bytes
void ReadCalHeaderImage(const uint8_t* image, CalHeader* header);
void WriteEepromStructureImage(const EepromStructure& eeprom, uint8_t* out);  // 172 bytes
void ReadEepromStructureImage(const uint8_t* image, EepromStructure* eeprom);

// The library's own block, all zero at load.
CaldataBlock* VxsDefaultBlock();

// The revision text, zero-terminated.
const char* VxsToolkitRevision();
