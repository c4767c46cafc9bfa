#pragma once
// The virtual monitor as the USB monitor-control library shows it: one
// device whose items are the monitor's contrast, colour preset and gains,
// its identity, and its internal look-up tables.
#include <cstdint>

#include "outside/virtualmonitor/virtual_monitor.h"

class VirtualEizoDevice {
 public:
  explicit VirtualEizoDevice(VirtualMonitor* monitor) : monitor_(monitor) {}

  int Create() { return 1; }
  void* Enumerate(int index) { return index == 0 ? this : nullptr; }
  int GetFixData(void* handle, int item, int* minimum, int* maximum, char* flag);
  int GetData(void* handle, int item, int* value);
  int SetData(void* handle, int item, int value);
  // buffer: 20 bytes; item 38 fills 8 characters of the EDID's serial
  // text, then 8 of its model name (a longer text is cut).  The table
  // items fill 256 words (512 bytes) with the table as the monitor holds
  // it, in the words it takes: item 7 the green channel's, 43, 44 and 45
  // the red, green and blue channels'.
  int GetArrayData(void* handle, int item, uint8_t* buffer);
  // words: 256 table entries (items 7, 43, 44, 45).
  int SetArrayData(void* handle, int item, const int16_t* words);

  // The monitor's tables as it holds them: in the words of its table items
  // (a table set in any other precision is rounded to them).
  void RoundTablesToWords();
  // From now on the table items fail: reads where refuseReads, and every
  // write once the next writesTaken have been taken (< 0: none fails).
  void SetTableFault(bool refuseReads, int writesTaken);
  // How many table writes the monitor has taken.
  int TableWritesTaken() const { return tableWritesTaken_; }
  // The item calls made so far (ranges, values and tables, read or
  // written), and from the call after the next `after` calls on, none
  // succeeds: the monitor is silent (after < 0: it answers).
  int Calls() const { return calls_; }
  void SetSilent(int after);

  // Bits of the tables' entries.
  static constexpr int kLutDepth = 10;

 private:
  bool Mine(void* handle) const { return handle == this; }
  // Counts the call; false where the monitor is silent for it.
  bool Answers();
  int ReadTable(int item, uint8_t* buffer) const;
  void WriteTable(int item, const int16_t* words);

  VirtualMonitor* monitor_;
  bool tableReadsRefused_ = false;
  int tableWritesLeft_ = -1;
  int tableWritesTaken_ = 0;
  int calls_ = 0;
  int silentFromCall_ = -1;
};

// Whether the monitor's USB cable is plugged in for the programs that
// share the monitor: VMONITOR_USB set to 1.  Without it the library
// finds no device and the monitor is reached over DDC/CI only.
bool VirtualUsbCableConnected();

// The device behind the library's plain entry points (null: none).
void SetActiveVirtualEizoDevice(VirtualEizoDevice* device);
int VirtualCreateEizoMonitor();
void* VirtualEnumEizoMonitors(int index);
int VirtualGetFixData(void* handle, int item, int* minimum, int* maximum, char* flag);
int VirtualGetDataFromMonitor(void* handle, int item, int* value);
int VirtualSetDataToMonitor(void* handle, int item, int value);
int VirtualGetArrayDataFromMonitor(void* handle, int item, uint8_t* buffer);
int VirtualSetArrayDataToMonitor(void* handle, int item, const int16_t* words);
