#pragma once
// The USB route of monitors driven through eizmon: VCP codes become
// eizmon items, the capability string is made up from the items it has,
// and the monitor's internal look-up table can be written and read.  The colour
// preset reads as the preset DDC/CI and the monitor's menu know (the
// item's own numbers translated); a mode of no known number does not read.
#include <cstdint>

#include "monitorcontrol/ddc/eizmon_library.h"
#include "monitorcontrol/ddc/monitor_controller.h"

class CEizoUsbController : public CMonitorController {
 public:
  explicit CEizoUsbController(CVesaMonitorBase* owner) : CMonitorController(owner) {}
  ~CEizoUsbController() override = default;

  void SetHandle(EizoHandle handle) { handle_ = handle; }
  EizoHandle GetHandle() const { return handle_; }

  const char* GetName() override { return "Eizo USB Interface"; }
  int16_t SetVcp(MonitorConnection connection, int code, int16_t value) override;
  int16_t GetVcp(MonitorConnection connection, int code, int16_t* maximum, int16_t* current,
                 int16_t* resultCode) override;
  int16_t ReadEdid(MonitorConnection connection, uint8_t block[]) override { return kControllerFailed; }
  int16_t ReadCapabilities(MonitorConnection connection, char* text, int16_t* length) override;
  bool NeedsDefinitionEntry() override { return true; }
  bool SaveCurrentSettings(MonitorConnection connection) override { return handle_ != nullptr; }
  int CheckDdcSupport(MonitorConnection connection) override;
  bool CanLoadLut(MonitorConnection connection) override { return handle_ != nullptr; }
  bool WriteLut(const double red[], const double green[], const double blue[], int count) override;
  bool ReadLutWords(MonitorLutWords* table) override;
  bool WriteLutWords(const MonitorLutWords& table) override;
  bool LutWordsKnown(MonitorLutWords* table) override;
  void ForgetLutWords() override { knownItems_ = 0; }
  unsigned LutWritesTaken() override { return writesTaken_; }
  bool LutWordsAlike(const MonitorLutWords& a, const MonitorLutWords& b) override;
  bool IdentityLutWords(MonitorLutWords* table) override;
  // Only the user's preset: every write of the item selects it.
  bool SelectsColorPreset(int16_t preset) override;

 private:
  bool ReadItem(int code, int item, int16_t* maximum, int16_t* current);
  bool WriteTable(int item, const double* curve, int count, double scale);
  // Sends one table item; the words are kept as known when the monitor takes them.
  bool SendTable(int item, const int16_t* words);
  // The table items of the monitor's channels: the single table, or one per primary.
  int TableItems(int items[3]);

  EizoHandle handle_ = nullptr;
  MonitorLutWords known_ = {};
  int knownItems_ = 0;  // a bit per channel of TableItems known
  unsigned writesTaken_ = 0;
};

// The eizmon item of a VCP code, 0 when it has none.
int EizoItemForVcpCode(int code);
// One look-up-table entry v (0 .. 2^depth - 1) as the monitor takes it.
uint16_t EncodeEizoLutWord(double v, int channels);
// The entry a word of the monitor's table stands for (0 .. 2^depth - 1).
double DecodeEizoLutWord(uint16_t word, int channels);
