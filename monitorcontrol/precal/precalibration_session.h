#pragma once
// The library's one session: the monitor list from the monitor manager,
// the measuring devices, the presets and the calibration process; it
// selects a monitor, pairs it with the current device and makes the
// monitor's output folder the current directory.
#include <memory>
#include <string>
#include <vector>

#include "monitorcontrol/precal/calibration_process.h"
#include "monitorcontrol/precal/measuring_device.h"

class CVesaMonitorBase;
class CMonitorManager;
class CPresetList;
class DisplaySource;

// Selection results.
enum : int {
  kSelectSuitable = 1,
  kSelectUnsuitable = 2,
  kSelectNoMonitor = 5,
  kSelectUnknownTechnology = 9,
};
// Initialisation results.
enum : int {
  kInitReady = 1,
  kInitNoDevice = 3,
};

class CPrecalibrationSessionBase {
 public:
  CPrecalibrationSessionBase();
  virtual ~CPrecalibrationSessionBase();
  virtual int Init();
  virtual int SelectMonitor(CVesaMonitorBase* monitor);
  // The device reads the monitor's kind of display.
  virtual bool IsDeviceSuitable();
  virtual void PostStep(int) {}
  virtual void ResolveDisplayTechnology() {}
  virtual void MakeMonitorOutputFolder() {}
  virtual bool FindMeasuringDevices() { return devices_->FindDevices(); }

  CVesaMonitorBase* Selected() { return selected_; }
  CCalibrator* Device() { return device_; }
  CCalibrationProcess* Process() { return process_.get(); }
  CPresetList* Presets() { return presets_.get(); }
  CMonitorManager* Manager() { return manager_.get(); }
  std::vector<CVesaMonitorBase*>& Monitors() { return monitors_; }
  // The monitor at the id; the selected monitor for an id outside the list.
  CVesaMonitorBase* MonitorById(int id);
  // Where monitors are found; the system's displays unless a test sets one.
  void SetDisplaySource(DisplaySource* source) { source_ = source; }

 protected:
  CVesaMonitorBase* selected_ = nullptr;
  CCalibrator* device_ = nullptr;
  std::unique_ptr<CCalibratorList> devices_;
  std::unique_ptr<CMonitorManager> manager_;
  std::vector<CVesaMonitorBase*> monitors_;
  std::unique_ptr<CMonitorSelection> selection_;
  std::unique_ptr<CPresetList> presets_;
  std::unique_ptr<CCalibrationProcess> process_;
  DisplaySource* source_ = nullptr;
};

class CPrecalibrationSession : public CPrecalibrationSessionBase {
 public:
  int Init(int technology, bool hostMeasures);
  void PostStep(int step) override;
  void ResolveDisplayTechnology() override;
  void MakeMonitorOutputFolder() override;
  bool FindMeasuringDevices() override;
  void SetOutputFolder(const std::string& folder) { outputFolder_ = folder; }
  const std::string& OutputFolder() const { return outputFolder_; }

 private:
  using CPrecalibrationSessionBase::Init;
  int technology_ = -1;
  bool hostMeasures_ = false;
  std::string outputFolder_;
};
