/*
 * Keeps one device object for the SDK's current selection and one for the table, and moves that
 * selection by type, serial number or id. The SDK has a single "DeviceType" option that all these
 * functions share, so searching for a device changes what is current. Functions that search or
 * query the table therefore note the serial number first and often select it again afterwards. The
 * getters reuse an object while it is connected and its type still matches, and otherwise delete
 * it, so callers must not hold on to a returned pointer.
 */
#include "wizard/core/vx_current_device.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/core/same_text.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/core/vx_tarvik_device.h"

namespace {

constexpr int kNumberedTypes = 256;
constexpr size_t kTypeTextLimit = 1023;

// A current device and the SDK device type it was made for.
template <typename Device>
struct CurrentRecord {
  Device* device = nullptr;
  std::string type;

  // The type text stays behind, which does no harm because KeepCurrent looks at the device pointer
  // first.
  void Drop() {
    delete device;
    device = nullptr;
  }
};

CurrentRecord<TTarvikDevice> g_current;
CurrentRecord<TOrvixIODevice> g_currentTable;

// A decimal option as a number; -1 when it is missing or not a number.
int32_t NumberOption(const char* key) {
  const char* text = VxGetSdkOption(key);
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would spoil a
  // good number. Text after the digits is ignored: "12ab" gives 12.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || errno != 0 || value < INT32_MIN || value > INT32_MAX) return -1;
  return static_cast<int32_t>(value);
}

std::string CurrentType() { return std::string(VxGetSdkOption("DeviceType")).substr(0, kTypeTextLimit); }

bool IsSpectroType(const std::string& type) { return type.rfind("Orvix", 0) == 0 && type != "OrvixDisplay"; }

QsaStatus FailSelection(int32_t remembered) {
  // The result is kQsaNoDevice whether or not the earlier device could be selected again.
  if (remembered != -1) VxSelectDeviceBySerial(remembered);
  return kQsaNoDevice;
}

bool IsSpectroId(const char* id) { return QsaSameText(id, kDeviceVxIO) || QsaSameText(id, kDeviceTarvik); }

// Step 1 of both records: the device is kept while it is connected and the
// SDK's type is the remembered one.  The serial number read on the way, or -1.
template <typename Device>
bool KeepCurrent(CurrentRecord<Device>& record, int32_t* serial) {
  *serial = -1;
  if (!record.device) return false;
  // A disconnected device leaves the serial at -1, which tells VxGetCurrentDevice that there is
  // nothing to select again; a changed type passes on the serial now current.
  if (record.device->IsConnected()) {
    *serial = VxGetDeviceSerialNumber();
    if (CurrentType() == record.type) return true;
  }
  record.Drop();
  return false;
}

TTarvikDevice* CreateDevice() {
  // The type is noted before the table is queried, so that it describes the selection the caller
  // asked about.
  g_current.type = CurrentType();
  if (IsSpectroType(g_current.type)) {
    const int32_t serial = VxGetDeviceSerialNumber();
    if (VxIsTableInstrumentCurrent()) return new (std::nothrow) TOrvixIODevice();
    VxSelectDeviceBySerial(serial);
    return new (std::nothrow) TTarvikDevice(kDeviceTarvik);
  }
  if (g_current.type == "OrvixDisplay") return new (std::nothrow) TTarvikDevice(kDeviceVxDisplay);
  g_current.type.clear();
  return nullptr;
}

}  // namespace

int32_t VxGetDeviceSerialNumber() { return NumberOption("SerialNumber"); }

int32_t VxGetTableSerialNumber() { return NumberOption("VxTVxSerialNumber"); }

bool VxIsTableInstrumentCurrent() {
  // The device's serial is read before the table is asked; a serial of 0 does not count as a
  // match.
  const int32_t serial = VxGetDeviceSerialNumber();
  return VxSdkTableAnswers() && VxGetTableSerialNumber() == serial && serial != 0;
}

bool VxSelectDeviceType(const char* type) { return VxSetSdkOption("DeviceType", type) && VxSdkDeviceAnswers(); }

bool VxFindNumberedDevice(const std::function<bool(int32_t serial)>& accepts) {
  for (int n = 0; n < kNumberedTypes; ++n) {
    char type[24];
    std::snprintf(type, sizeof type, "Orvix%d", n);
    // The numbers are taken to have no gaps: if Orvix1 does not answer, Orvix2 is not tried. The
    // accepted type stays selected, but a failed search leaves the selection moved, so the caller
    // has to restore it.
    if (!VxSelectDeviceType(type)) return false;
    if (accepts(VxGetDeviceSerialNumber())) return true;
  }
  return false;
}

QsaStatus VxSelectDeviceBySerial(int32_t serial) {
  if (serial < 1) return kQsaBadArgument;
  // The current device is checked first to avoid a search, then the numbered types, and the
  // display last.
  if (VxSdkDeviceAnswers() && VxGetDeviceSerialNumber() == serial) return kQsaOk;
  if (VxFindNumberedDevice([serial](int32_t found) { return found == serial; })) return kQsaOk;
  if (VxSelectDeviceType("OrvixDisplay") && VxGetDeviceSerialNumber() == serial) return kQsaOk;
  return kQsaBadArgument;
}

QsaStatus VxSelectDeviceById(const char* id) {
  if (!VxSdkDeviceAnswers() || !id || !*id) return kQsaOk;
  const bool spectro = IsSpectroId(id);
  if (!spectro && !VxIsDisplayId(id)) return kQsaOk;
  const int32_t remembered = VxGetDeviceSerialNumber();
  if (!spectro) return VxSetSdkOption("DeviceType", "OrvixDisplay") ? QsaStatus{kQsaOk} : FailSelection(remembered);
  const int32_t table = VxGetTableSerialNumber();
  const bool onTable = QsaSameText(id, kDeviceVxIO);
  // With a table serial of 500, the kDeviceVxIO id accepts only 500, while kDeviceTarvik accepts
  // the first device with another serial.
  if (VxFindNumberedDevice([table, onTable](int32_t found) { return (found == table) == onTable; })) return kQsaOk;
  return FailSelection(remembered);
}

bool VxIsCurrentSdkDevice(const char* id) {
  if (!VxSdkDeviceAnswers() || !id || !*id) return false;
  const int32_t serial = VxGetDeviceSerialNumber();
  const std::string type = CurrentType();
  const int32_t table = IsSpectroId(id) ? VxGetTableSerialNumber() : -1;
  // Serial and type were read before the table query, so selecting the device again here does not
  // affect the answer below.
  VxSelectDeviceBySerial(serial);
  if (VxIsDisplayId(id)) return type == "OrvixDisplay";
  if (!IsSpectroId(id) || !IsSpectroType(type) || serial == -1) return false;
  return QsaSameText(id, kDeviceVxIO) ? table == serial : table != serial;
}

TTarvikDevice* VxGetCurrentDevice(bool create) {
  int32_t serial = -1;
  if (KeepCurrent(g_current, &serial)) return g_current.device;
  if (!create) return nullptr;
  if (serial != -1) {
    VxSelectDeviceBySerial(serial);
    // If selecting the known serial gets no answer, the SDK is reset and the selection made once
    // more; the check below then decides whether a device can be created.
    if (!VxSdkDeviceAnswers()) {
      VxResetSdk();
      VxSelectDeviceBySerial(serial);
    }
  }
  if (!VxSdkDeviceAnswers()) {
    g_current.type.clear();
    return nullptr;
  }
  g_current.device = CreateDevice();
  return g_current.device;
}

TOrvixIODevice* VxGetCurrentTableDevice(bool create) {
  int32_t serial = -1;
  if (KeepCurrent(g_currentTable, &serial)) return g_currentTable.device;
  if (!create) return nullptr;
  serial = VxGetDeviceSerialNumber();
  if (!VxSdkTableAnswers()) {
    // Without a table the selection goes back to the device noted before the query.
    VxSelectDeviceBySerial(serial);
    return nullptr;
  }
  // The type is read after the table has answered, and the next KeepCurrent compares against that
  // value.
  g_currentTable.type = CurrentType();
  g_currentTable.device = new (std::nothrow) TOrvixIODevice();
  return g_currentTable.device;
}

// Pointers handed out by either getter are invalid after this; a later call with create set makes
// new objects.
void VxReleaseCurrentDevices() {
  g_current.Drop();
  g_current.type.clear();
  g_currentTable.Drop();
  g_currentTable.type.clear();
}
