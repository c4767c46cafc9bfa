/*
 * Turns the block's header and EEPROM structures into little-endian images and back, and holds the
 * library's own block and revision text. One visitor per structure lists the fields with their
 * offsets; StoreField or LoadField is passed in to write or read them, so both directions share a
 * single layout. A new or moved field has to be changed in the visitor as well as in the
 * structure.
 */
#include "colorimeter/caldata_block.h"

#include <cstring>

#include "colorimeter/byte_order.h"

namespace {

// Writes or reads one field (or every element of an array field) at its
// offset in an image.
struct StoreField {
  uint8_t* image;
  template <class T>
  void operator()(size_t offset, const T& value) {
    VxsPutLe(image + offset, value);
  }
  // Being the more specialised template, this overload wins for array fields; elements lie
  // sizeof(T) apart, so channelCount[2] at offset 16 lands at 24.
  template <class T, size_t N>
  void operator()(size_t offset, const T (&values)[N]) {
    for (size_t i = 0; i < N; ++i) VxsPutLe(image + offset + i * sizeof(T), values[i]);
  }
};

struct LoadField {
  const uint8_t* image;
  template <class T>
  void operator()(size_t offset, T& value) {
    value = VxsLe<T>(image + offset);
  }
  template <class T, size_t N>
  void operator()(size_t offset, T (&values)[N]) {
    for (size_t i = 0; i < N; ++i) values[i] = VxsLe<T>(image + offset + i * sizeof(T));
  }
};

// Every field of the header with its offset in the image.
template <class Header, class Field>
void VisitCalHeader(Header& h, Field&& f) {
  // Header is deduced as const when storing and as mutable when loading. The offsets include
  // alignment gaps: eepromStatus takes bytes 68 and 69, and the next double starts at 72.
  f(0, h.connection);
  f(4, h.isOpen);
  f(8, h.calibratorType);
  f(12, h.usbDeviceNumber);
  f(16, h.channelCount);
  f(28, h.edgeCount);
  f(40, h.periodCount);
  f(52, h.auxCount);
  f(64, h.integrationTicks);
  f(68, h.eepromStatus);
  f(72, h.refreshFrequency);
  f(80, h.scaledRgb);
  f(104, h.edgeRgb);
  f(128, h.periodRgb);
  f(152, h.periodsPerIntegration);
  f(154, h.refreshFlags);
  f(156, h.formatNumber);
  f(158, h.gammaFormatNumber);
  f(160, h.periodClock);
  f(168, h.integrationClock);
  f(176, h.channelFactor);
  f(192, h.channelTime);
  f(216, h.calibrationMatrix);
  f(288, h.calibrationMatrix2);
  f(360, h.userMatrix);
  f(432, h.activeCalibration);
  f(440, h.luminanceFactor);
  f(448, h.wideRangeFactor);
  f(472, h.wideRangeIndex);
  f(480, h.darkCurrent);
  f(504, h.sigmaByte115);
  f(508, h.sigmaDarkCount);
  f(520, h.averagingCount);
  f(522, h.darkMeasurementCount);
  f(528, h.clockFrequency);
  f(536, h.reserved536);
  f(539, h.periodNumber);
  f(542, h.edgeNumber);
  f(546, h.progressiveEdges);
  // The jump from 552 to 576 passes over reserved552, and reserved580 is passed over below;
  // neither is visited, so both are zero in the image and after a load.
  f(576, h.edgeRepeatCount);
  f(578, h.refreshMeasurementCount);
  f(586, h.wEdgeNumber);
  f(592, h.channelCoefficient);
  f(656, h.timeoutStatus);
  f(659, h.timeoutChannel);
  f(660, h.wRedChannelSelector);
  f(664, h.rowGain);
}

// Every field of the EEPROM image, offsets from the image's start (block
// offset minus 688).
template <class Eeprom, class Field>
void VisitEepromStructure(Eeprom& e, Field&& f) {
  f(0, e.eepromSize);
  f(4, e.serialNumber);
  f(8, e.factoryMatrix1);
  f(44, e.clockPeriodNs);
  f(46, e.referenceTicks);
  f(48, e.channelReference);
  f(56, e.calibrationDate);
  f(60, e.factoryMatrix2);
  f(96, e.secondCalibrationMark);
  f(100, e.eepromPeriodClock);
  f(104, e.eepromWord98);
  f(108, e.eepromByte102);
  f(112, e.eepromDarkCurrent);
  f(124, e.modelLetter);
  f(125, e.eepromBytes122);
  f(129, e.eepromByte115);
  f(130, e.eepromFormat);
  f(132, e.page2Factor);
  // Bytes 144 to 147, reserved832 in the structure, are not visited and stay zero.
  f(148, e.page2Count);
  f(160, e.page2Gain);
}

// Static storage makes every byte zero at load, which is a valid closed block.
CaldataBlock g_default_block;

}  // namespace

void WriteCalHeaderImage(const CalHeader& header, uint8_t* out) {
  // Clearing first gives the gaps between fields a fixed value; without it they would keep
  // whatever the caller's buffer held.
  memset(out, 0, kCalHeaderSize);
  VisitCalHeader(header, StoreField{out});
}

void ReadCalHeaderImage(const uint8_t* image, CalHeader* header) {
  *header = CalHeader{};
  VisitCalHeader(*header, LoadField{image});
}

void WriteEepromStructureImage(const EepromStructure& eeprom, uint8_t* out) {
  memset(out, 0, kEepromStructureSize);
  VisitEepromStructure(eeprom, StoreField{out});
}

void ReadEepromStructureImage(const uint8_t* image, EepromStructure* eeprom) {
  *eeprom = EepromStructure{};
  VisitEepromStructure(*eeprom, LoadField{image});
}

CaldataBlock* VxsDefaultBlock() { return &g_default_block; }

const char* VxsToolkitRevision() { return "Orvix Vxsense colorimeter library 6.5.1.2"; }
