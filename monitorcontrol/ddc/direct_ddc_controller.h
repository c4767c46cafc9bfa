#pragma once
// DDC/CI over the graphics card's I2C driver library: VCP get and set,
// the capability string in fragments, the EDID block and saving the
// monitor's settings.
#include "monitorcontrol/ddc/monitor_controller.h"

constexpr int kCapabilityBufferSize = 32768;

class CDirectDdcController : public CMonitorController {
 public:
  explicit CDirectDdcController(CVesaMonitorBase* owner) : CMonitorController(owner) {}
  const char* GetName() override { return "Vxtune Interface"; }
  // 0 when the library took the frame (sent up to three times), -1 otherwise.
  int16_t SetVcp(MonitorConnection connection, int code, int16_t value) override;
  // 0 with the reply's values; -1 when in three requests the frame was
  // refused or no reply came whose length, opcode, code and checksum hold.
  int16_t GetVcp(MonitorConnection connection, int code, int16_t* maximum, int16_t* current,
                 int16_t* resultCode) override;
  // 0 with the text and its length (data + 2); -1 on a failed or malformed
  // fragment (length, opcode, offset or checksum; the monitor reads the
  // whole string again); kControllerAnswerTooLong when the string outgrows
  // the buffer.
  int16_t ReadCapabilities(MonitorConnection connection, char* text, int16_t* length) override;
  // 0 with a block whose header and checksum hold (three tries); -1 with
  // a zeroed block otherwise.
  int16_t ReadEdid(MonitorConnection connection, uint8_t block[]) override;
  bool NeedsDefinitionEntry() override { return true; }
  bool SaveCurrentSettings(MonitorConnection connection) override;
  int CheckDdcSupport(MonitorConnection connection) override;
};
