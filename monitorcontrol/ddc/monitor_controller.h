#pragma once
// A monitor's digital route: the abstract controller with its per-code
// value offsets and code mappings, the control table element, and the
// controller used when a monitor cannot be driven digitally.
#include <cstdint>

class CVesaMonitorBase;
class CMonitorController;

constexpr int kVcpCodeCount = 256;
constexpr int kMonitorLutSize = 256;

// A monitor's own look-up table as its route reads and writes it: 256
// words per channel in the encoding the monitor takes (a monitor of one
// table has it in all three).
struct MonitorLutWords {
  int16_t words[3][kMonitorLutSize];
};

enum : uint32_t {
  kConnectionNone = 0,
  kConnectionDirectI2c = 3,
  kConnectionEizoUsb = 4,
  kConnectionNoDefinition = 5,
};

// Answers of CheckDdcSupport.
enum : int {
  kDdcNotSupported = 0,
  kDdcEnabled = 1,
  kDdcGetRangeFailed = 4,
};

enum : int16_t {
  kControllerOk = 0,
  kControllerFailed = -1,
  kControllerAnswerTooLong = -2,  // the monitor sent more than the buffers hold
  kControllerNotImplemented = 1,
};

struct MonitorConnection {
  uint32_t port;            // I2C port identifier, 0 when not on a direct port
  uint32_t connectionType;  // kConnection*
  CMonitorController* controller;
};

// One element of a monitor's control table, in the order of the VCP code table.
struct VcpControl {
  int32_t code;
  uint8_t present;  // known to exist; cleared when the monitor answers that it lacks the code
  int16_t minimum;
  int16_t maximum;
  int16_t sControlValue;
  int16_t perMille;
  double scale;     // 1000 / maximum after a successful read, else 0
};

class CMonitorController {
 public:
  explicit CMonitorController(CVesaMonitorBase* owner);
  virtual ~CMonitorController() = default;

  virtual const char* GetName();
  virtual bool Open(MonitorConnection* connection, int flags);
  virtual bool Close(MonitorConnection* connection, int flags);
  virtual int16_t SetVcp(MonitorConnection connection, int code, int16_t value);
  virtual int16_t GetVcp(MonitorConnection connection, int code, int16_t* maximum, int16_t* current,
                         int16_t* resultCode);
  virtual bool ReadControlGroup1(MonitorConnection connection, VcpControl table[]);
  virtual int16_t ReadEdid(MonitorConnection connection, uint8_t block[]);
  // text must hold 32768 bytes.
  virtual int16_t ReadCapabilities(MonitorConnection connection, char* text, int16_t* length);
  virtual bool IsDigital();
  virtual void ResetTables();
  virtual bool DoReadControlGroup1(MonitorConnection connection, VcpControl table[]);
  virtual bool ReadControl(MonitorConnection connection, CMonitorController* controller, int code,
                           VcpControl* control);
  virtual bool NeedsDefinitionEntry();
  virtual void SetValueOffset(int code, int16_t offset);
  virtual int16_t GetValueOffset(int code);
  virtual int GetCodeMapping(int code);
  virtual void SetCodeMapping(int code, int mapped);
  virtual bool SaveCurrentSettings(MonitorConnection connection);
  virtual bool CanAdjustBrightness();
  virtual bool CanAdjustContrast();
  virtual void SetLutDepth(int depth);
  virtual void SetLutChannels(int channels);
  virtual int GetLutDepth();
  virtual int GetLutChannels();
  virtual int CheckDdcSupport(MonitorConnection connection);
  virtual bool CanLoadLut(MonitorConnection connection);
  virtual bool WriteLut(const double red[], const double green[], const double blue[], int count);
  // The table the monitor holds, and that table written back as it was
  // read; false where the route cannot.
  virtual bool ReadLutWords(MonitorLutWords* table);
  virtual bool WriteLutWords(const MonitorLutWords& table);
  // The table the monitor holds as far as this route knows it: as last
  // read from it, each channel as last sent where the monitor took it
  // since; false where a channel is not known.  Forgetting it makes every
  // channel unknown (another program or the monitor's menu may have set
  // the table since).
  virtual bool LutWordsKnown(MonitorLutWords* table);
  virtual void ForgetLutWords();
  // How many table writes (a channel's table each) the monitor has taken
  // from this route: a load it refused whole leaves the count as it was.
  virtual unsigned LutWritesTaken();
  // Whether two tables in the monitor's words hold the same entries, to
  // within one step of the table's depth (the monitor may hold a table
  // sent to it in words of its own).
  virtual bool LutWordsAlike(const MonitorLutWords& a, const MonitorLutWords& b);
  // The identity table in the words the monitor takes; false where the
  // route loads no table.
  virtual bool IdentityLutWords(MonitorLutWords* table);
  // Whether writing the colour preset puts the monitor into that preset.
  virtual bool SelectsColorPreset(int16_t preset);

  CVesaMonitorBase* Owner() const { return owner_; }

 protected:
  static bool IsCode(int code) { return code >= 0 && code < kVcpCodeCount; }

 private:
  int16_t valueOffset_[kVcpCodeCount];
  int32_t codeMapping_[kVcpCodeCount];
  int32_t lutDepth_ = 0;
  int32_t lutChannels_ = 0;
  CVesaMonitorBase* owner_;
};

// The route of a monitor without digital control: every query answers
// "not supported".
class CNullController : public CMonitorController {
 public:
  explicit CNullController(CVesaMonitorBase* owner) : CMonitorController(owner) {}
  const char* GetName() override { return "<<Null Controller>>"; }
  bool IsDigital() override { return false; }
  bool CanAdjustBrightness() override { return false; }
  bool CanAdjustContrast() override { return false; }
};
