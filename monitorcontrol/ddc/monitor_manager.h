#pragma once
// The desktop as the monitor library sees it: one adapter per display
// adapter that drives a monitor, one monitor object per monitor of each,
// the EDID the system keeps, and for monitors with a definition file a
// digital route (a direct I2C port matched by EDID or a USB device matched
// by model and serial number).  Traces go to "VXSDiagnostics.txt", one
// block per display to "MonDiagnostics.txt".
#include <cstdint>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/display_source.h"
#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/diag_log.h"

class CDesktopMonitor;

class CDisplayAdapter {
 public:
  explicit CDisplayAdapter(const DisplayDeviceInfo& device) : device_(device) {}
  virtual ~CDisplayAdapter() { DeleteMonitors(); }
  virtual void DeleteMonitors();
  virtual const char* GetDeviceName() { return device_.name.c_str(); }
  // "%s on %s" of the description and the device name.
  virtual const char* GetDisplayName();
  virtual const char* GetDeviceString() { return device_.string.c_str(); }
  const char* GetDeviceID() const { return device_.id.c_str(); }
  const char* GetDeviceKey() const { return device_.key.c_str(); }
  uint32_t GetFlags() const { return device_.flags; }
  std::vector<CDesktopMonitor*>& Monitors() { return monitors_; }

 private:
  DisplayDeviceInfo device_;
  std::vector<CDesktopMonitor*> monitors_;
  char displayName_[64] = {};
};

class CDesktopMonitor : public CVesaMonitorBase {
 public:
  CDesktopMonitor(DisplaySource* source, const DisplayDeviceInfo& device) : source_(source), device_(device) {}
  ~CDesktopMonitor() override { source_->DeleteDc(dc_); }
  const char* GetDeviceName() const { return device_.name.c_str(); }
  const char* GetDeviceString() const { return device_.string.c_str(); }
  const char* GetDeviceID() const { return device_.id.c_str(); }
  const char* GetDeviceKey() const { return device_.key.c_str(); }
  uint32_t GetFlags() const { return device_.flags; }
  int GetOnDesktop() const { return onDesktop_; }
  void SetOnDesktop(int on) { onDesktop_ = on; }
  void* GetHDC() const { return dc_; }
  void SetHDC(void* dc) { dc_ = dc; }
  void* GetMonitorHandle() const { return handle_; }
  void SetMonitorHandle(void* handle) { handle_ = handle; }
  void SetRect(const DisplayMonitorInfo& m) { rect_ = m; }
  const DisplayMonitorInfo& Rect() const { return rect_; }
  // The ramp goes to the video card; a monitor that loads the curves into
  // its own table gets the identity there instead.
  bool ApplyRamp(const RgbLut* ramp) override;
  bool ReadRamp(RgbLut* ramp) override { return source_->GetGammaRamp(dc_, ramp); }

 private:
  DisplaySource* source_;
  DisplayDeviceInfo device_;
  DisplayMonitorInfo rect_;
  void* dc_ = nullptr;
  void* handle_ = nullptr;
  int onDesktop_ = 0;
};

class CMonitorManagerBase {
 public:
  virtual ~CMonitorManagerBase() = default;
  virtual bool Enumerate() = 0;
  virtual void Cleanup();
  virtual CDesktopMonitor* GetMonitorFromECableIndex(int index);
  virtual void FindMonitorsOnDesktop();
  virtual std::vector<CDesktopMonitor*>& DesktopMonitors() { return desktop_; }
  virtual bool WriteDisplayDiagnostics();
  CDesktopMonitor* MonitorFromPoint(int x, int y);
  void RevertToNonDigital(CVesaMonitorBase* monitor, const char* reason);
  int GetNMonitorsOnDesktop() const { return static_cast<int>(desktop_.size()); }
  int GetAdapterCount() const { return static_cast<int>(adapters_.size()); }
  CDisplayAdapter* Adapter(int i) { return adapters_[i]; }

 protected:
  void WriteMonitorDiagnostics(CDesktopMonitor* monitor);
  std::vector<CDisplayAdapter*> adapters_;
  std::vector<CDesktopMonitor*> desktop_;
};

class CMonitorManager : public CMonitorManagerBase {
 public:
  explicit CMonitorManager(DisplaySource* source = &SystemDisplaySource()) : source_(source) {}
  ~CMonitorManager() override;
  bool Enumerate() override;

 private:
  void EnumerateMonitors();
  void AddAdapterMonitors(const DisplayMonitorInfo& info);
  void LogDevices();
  void RemoveDuplicates();
  void MatchDirectPorts();
  void AttachDirectPort(CDesktopMonitor* monitor, const DirectI2cPort& port, int number);
  void MatchUsbMonitors();
  DisplaySource* source_;
};
