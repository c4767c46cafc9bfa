/*
 * Finds the monitors on the desktop and gives those that answer over a direct I2C port or EIZO USB
 * a digital controller. Enumerate fixes the order: create adapters and monitors, gather desktop_,
 * load definition files, drop duplicates, then match ports by EDID and USB monitors by model and
 * serial number. USB comes last, so its route replaces a direct one. desktop_ shares its pointers
 * with the adapters' monitor lists, so removing an entry from it deletes nothing. A monitor
 * without a definition file is marked kConnectionNoDefinition, which keeps it out of both matching
 * steps.
 */
#include "monitorcontrol/ddc/monitor_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "monitorcontrol/ddc/eizmon_library.h"
#include "monitorcontrol/ddc/eizo_usb_controller.h"
#include "monitorcontrol/ddc/monitor_pause.h"
#include "monitorcontrol/precal/diag_log.h"

namespace {

constexpr uint32_t kUsbRescanMs = 1000;
constexpr int kEizoFieldSize = 8;

// The adapter index of a device name \\.\DISPLAYn: n - 1.
int AdapterIndex(const std::string& deviceName) {
  // The fixed part of the name has 11 characters, so the number starts at offset 11: DISPLAY2
  // gives 1. A name with nothing after it gives -1.
  return deviceName.size() > 11 ? std::atoi(deviceName.c_str() + 11) - 1 : -1;
}

// A field of 8 bytes may be filled completely and then has no null, so the length is limited by
// strnlen.
std::string EizoText(const uint8_t* bytes, bool trimBlanks) {
  std::string text(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), kEizoFieldSize));
  while (trimBlanks && !text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// The adapter owns its monitors. Pointers to them held elsewhere, as in desktop_, are no longer
// valid after this.
void CDisplayAdapter::DeleteMonitors() {
  for (CDesktopMonitor* m : monitors_) delete m;
  monitors_.clear();
}

// The text is put together in a member buffer, so the next call on the same adapter overwrites it.
const char* CDisplayAdapter::GetDisplayName() {
  std::snprintf(displayName_, sizeof displayName_, "%s on %s", device_.string.c_str(), device_.name.c_str());
  return displayName_;
}

// When the monitor takes the table itself, the graphics card gets a straight ramp, so that the
// correction is not applied twice. Otherwise the card gets the caller's ramp.
bool CDesktopMonitor::ApplyRamp(const RgbLut* ramp) {
  RgbLut applied = *ramp;
  if (CanLoadLut() && LoadLutIntoMonitor()) {
    for (int i = 0; i < kRampSize; ++i) {
      // Multiplying by 257 spreads 8-bit steps over 16 bits: 0 stays 0 and 255 becomes 65535.
      applied.red[i] = applied.green[i] = applied.blue[i] = static_cast<uint16_t>(i * 257);
    }
  }
  return source_->SetGammaRamp(dc_, applied);
}

void CMonitorManagerBase::Cleanup() {
  DiagLogMessage(kEnumerationLog, "Cleaning up Monitors and Display Adapters\n");
  // The desktop list only borrows its monitors from the adapters, so it is emptied before they are
  // deleted.
  desktop_.clear();
  for (CDisplayAdapter* adapter : adapters_) delete adapter;
  adapters_.clear();
}

CDesktopMonitor* CMonitorManagerBase::GetMonitorFromECableIndex(int index) {
  DiagLogMessage(kEnumerationLog, "Getting Monitor From ECable Index\n");
  for (CDesktopMonitor* m : desktop_) {
    if (m->GetCableIndex() == static_cast<int16_t>(index)) {
      DiagLogMessage(kEnumerationLog, "Found ECable Index: %d\n", index);
      return m;
    }
  }
  return nullptr;
}

// A list that is already filled is kept, so Cleanup has to come before a new search. This is also
// where each monitor learns its adapter, which the diagnostics depend on.
void CMonitorManagerBase::FindMonitorsOnDesktop() {
  if (!desktop_.empty()) return;
  DiagLogMessage(kEnumerationLog, "Finding Monitors on Desktop\n");
  for (CDisplayAdapter* adapter : adapters_) {
    for (CDesktopMonitor* m : adapter->Monitors()) {
      m->SetAdapter(adapter);
      if (m->GetOnDesktop()) desktop_.push_back(m);
    }
  }
  DiagLogMessage(kEnumerationLog, "Found %d Monitors on desktop\n", GetNMonitorsOnDesktop());
}

// All four edges count as inside. A point on an edge shared by two monitors goes to the one that
// comes first in the list.
CDesktopMonitor* CMonitorManagerBase::MonitorFromPoint(int x, int y) {
  for (CDesktopMonitor* m : desktop_) {
    const DisplayMonitorInfo& r = m->Rect();
    if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) return m;
  }
  DiagLogWarning(kEnumerationLog, "WARNING: Could not find a monitor for point (%d,%d)\n", x, y);
  return nullptr;
}

// The null controller takes the place of the one that failed, so the monitor still has a
// controller object for the calls that follow.
void CMonitorManagerBase::RevertToNonDigital(CVesaMonitorBase* monitor, const char* reason) {
  DiagLogMessage(kEnumerationLog, "%s", reason);
  DiagLogMessage(kEnumerationLog, " === REVERTING TO NON-DIGITAL MODE ===\n");
  monitor->DisableDigital(reason);
  monitor->SetController(new CNullController(monitor));
}

CMonitorManager::~CMonitorManager() {
  FreeI2cDriverLibrary();
  Cleanup();
}

bool CMonitorManager::Enumerate() {
  EnumerateMonitors();
  LogDevices();
  FindMonitorsOnDesktop();
  bool anyDefinition = false;
  for (CDesktopMonitor* m : desktop_) {
    if (m->LoadDefinitionFile()) {
      anyDefinition = true;
    } else {
      m->Connection().connectionType = kConnectionNoDefinition;
    }
  }
  RemoveDuplicates();
  // If no monitor has a definition, all are marked and matching would skip each of them, so
  // neither driver library is loaded.
  if (!anyDefinition) return true;
  MatchDirectPorts();
  MatchUsbMonitors();
  return true;
}

void CMonitorManager::EnumerateMonitors() {
  for (const DisplayMonitorInfo& info : source_->Monitors()) AddAdapterMonitors(info);
}

// Asked without a name, the source describes the adapter; asked with the adapter's name, it lists
// the monitors on it until it returns false. An adapter that can't be described adds nothing.
void CMonitorManager::AddAdapterMonitors(const DisplayMonitorInfo& info) {
  DisplayDeviceInfo device;
  if (!source_->Device(nullptr, AdapterIndex(info.deviceName), &device)) return;
  auto* adapter = new CDisplayAdapter(device);
  adapters_.push_back(adapter);
  DisplayDeviceInfo child;
  for (int i = 0; source_->Device(device.name.c_str(), i, &child); ++i) {
    auto* m = new CDesktopMonitor(source_, child);
    m->SetMonitorHandle(info.handle);
    m->SetHDC(source_->CreateDc(device.name.c_str()));
    m->SetBitsPerPixel(static_cast<int16_t>(source_->BitsPerPixel(device.name.c_str())));
    m->SetRect(info);
    uint8_t edid[kEdidBufferSize] = {};
    source_->ReadEdid(child.id.c_str(), edid);
    m->SetEdid(edid);
    adapter->Monitors().push_back(m);
    m->SetOnDesktop(1);
  }
}

void CMonitorManager::LogDevices() {
  DiagLogMessage(kEnumerationLog, "Program built with Vxtune support\n");
  for (int a = 0; a < GetAdapterCount(); ++a) {
    CDisplayAdapter* adapter = adapters_[a];
    DiagLogMessage(kEnumerationLog, "Display Adapter %d\n", a);
    DiagLogMessage(kEnumerationLog, "  GetDeviceID() returns <%s>\n", adapter->GetDeviceID());
    DiagLogMessage(kEnumerationLog, "  GetDeviceKey() returns <%s>\n", adapter->GetDeviceKey());
    DiagLogMessage(kEnumerationLog, "  GetDeviceName() returns <%s>\n", adapter->GetDeviceName());
    DiagLogMessage(kEnumerationLog, "  GetDeviceString() returns <%s>\n", adapter->GetDeviceString());
    DiagLogMessage(kEnumerationLog, "  GetFlags() returns %x\n", adapter->GetFlags());
    for (size_t i = 0; i < adapter->Monitors().size(); ++i) {
      CDesktopMonitor* m = adapter->Monitors()[i];
      DiagLogMessage(kEnumerationLog, "  -- Monitor %d --\n", static_cast<int>(i));
      DiagLogMessage(kEnumerationLog, "     GetDeviceID() returns <%s>\n", m->GetDeviceID());
      DiagLogMessage(kEnumerationLog, "     GetDeviceKey() returns <%s>\n", m->GetDeviceKey());
      DiagLogMessage(kEnumerationLog, "     GetDeviceName() returns <%s>\n", m->GetDeviceName());
      DiagLogMessage(kEnumerationLog, "     GetDeviceString() returns <%s>\n", m->GetDeviceString());
      DiagLogMessage(kEnumerationLog, "     GetFlags() returns %x\n", m->GetFlags());
      DiagLogMessage(kEnumerationLog, "     GetOnDesktop() returns %d\n", m->GetOnDesktop());
      // The format prints an unsigned int, so the handle is narrowed first; on a 64-bit system
      // only its lower half is shown.
      DiagLogMessage(kEnumerationLog, "     GetHDC() returns %x\n",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(m->GetHDC())));
    }
  }
}

// Of several entries with the same device ID the first stays: A, B, A becomes A, B. The erased
// monitor remains in its adapter's list and is not deleted here.
void CMonitorManager::RemoveDuplicates() {
  for (size_t i = 0; i < desktop_.size(); ++i) {
    for (size_t j = i + 1; j < desktop_.size();) {
      DiagLogMessage(kEnumerationLog, "MATCHING %s vs %s\n", desktop_[i]->GetDeviceID(), desktop_[j]->GetDeviceID());
      if (std::strcmp(desktop_[i]->GetDeviceID(), desktop_[j]->GetDeviceID()) == 0) {
        DiagLogMessage(kEnumerationLog, "ERASING %s\n", desktop_[j]->GetDeviceID());
        // Erasing moves the next entry to position j, so j advances only when nothing was removed.
        desktop_.erase(desktop_.begin() + j);
      } else {
        ++j;
      }
    }
  }
  DiagLogMessage(kEnumerationLog, "!!! After removing duplicates, GetNMonitorsOnDesktop() returns %d\n",
                 GetNMonitorsOnDesktop());
}

void CMonitorManager::MatchDirectPorts() {
  LoadI2cDriverLibrary();
  DirectI2cPort ports[kMaxDirectI2cPorts];
  const int count = EnumerateDirectI2cPorts(ports);
  for (CDesktopMonitor* m : desktop_) {
    if (m->Connection().connectionType == kConnectionNoDefinition) continue;
    for (int p = 0; p < count; ++p) {
      // The EDID read through the port is compared with the one the system gave for the monitor;
      // an equal first block means that both belong to the same display.
      if (std::memcmp(m->GetEdid(), ports[p].buffer, kEdidBlockSize) == 0) AttachDirectPort(m, ports[p], p);
    }
  }
}

// The port, controller and connection type are set before the first exchange with the monitor. The
// capabilities are then read ahead of the support check, and failing either one reverts the
// monitor to non-digital mode. The closing steps run in both cases, with whichever controller is
// then in place.
void CMonitorManager::AttachDirectPort(CDesktopMonitor* m, const DirectI2cPort& port, int number) {
  m->Connection().port = port.port;
  DiagLogMessage(kEnumerationLog, "Direct DDC #%d (port:%x) matches with monitor %s\n", number, port.port,
                 m->GetDeviceID());
  m->SetController(new CDirectDdcController(m));
  m->Connection().connectionType = kConnectionDirectI2c;
  if (!m->ReadAndParseCapabilities()) {
    RevertToNonDigital(m, "VXTUNE NOT SUPPORTED - NO CAPABILITIES STRING");
  } else if (m->GetController()->CheckDdcSupport(m->Connection()) != kDdcEnabled) {
    RevertToNonDigital(m, "VXTUNE NOT SUPPORTED - INCOMPLETE SUPPORT");
  }
  m->Open(static_cast<int16_t>(port.port));
  m->ReadEdidFromMonitor();
  m->DecideBrightnessContrastAdjustable();
}

void CMonitorManager::MatchUsbMonitors() {
  LoadEizmonLibrary();
  const EizmonEntryPoints* eizmon = Eizmon();
  // Without the library the monitors simply keep the route they already have.
  if (!eizmon) return;
  eizmon->createEizoMonitor();
  MonitorPause(kUsbRescanMs);
  // The number of USB monitors is not known beforehand; the first null handle marks the end.
  for (int index = 0;; ++index) {
    EizoHandle handle = eizmon->enumEizoMonitors(index);
    if (!handle) break;
    uint8_t identity[kEizoArrayDataSize] = {};
    eizmon->getArrayDataFromMonitor(handle, kEizoItemIdentity, identity);
    // The serial number fills the first 8 bytes and the model the next 8. The model is cut at
    // trailing blanks because it is compared exactly, so "AB12" followed by four blanks still
    // matches "AB12".
    const std::string serial = EizoText(identity, false);
    const std::string model = EizoText(identity + kEizoFieldSize, true);
    for (CDesktopMonitor* m : desktop_) {
      char name[64] = {};
      m->GetModelName(name);
      if (m->Connection().connectionType == kConnectionNoDefinition || model != name || serial != m->GetSerialNumber()) {
        continue;
      }
      auto* controller = new CEizoUsbController(m);
      // The controller needs its handle before the capabilities are read through it.
      controller->SetHandle(handle);
      m->SetController(controller);
      m->Connection().connectionType = kConnectionEizoUsb;
      m->Connection().port = 0;  // a port its video cable matched is not this route's
      // On failure a null controller replaces the USB one, but the connection type stays
      // kConnectionEizoUsb and the last two steps still run.
      if (!m->ReadAndParseCapabilities()) {
        m->SetController(new CNullController(m));
        DiagLogWarning(kEnumerationLog, "ERROR IN EIZO COMMUNICATIONS LAYER - Bad Capabilities\n");
        m->DisableDigital("Failed Getting/Parsing Monitor Capabilities String");
      }
      DiagLogMessage(kEnumerationLog, "Matched EizoUSB to screen\n");
      m->Open(0);
      m->DecideBrightnessContrastAdjustable();
    }
  }
}
