/*
 * Runs a calibration session from start-up to a chosen monitor. Init finds a measuring device,
 * loads the presets and lists the monitors; SelectMonitor then adds one monitor and its data to
 * selection_, which the process works from. The base class fixes the order of the steps, and the
 * derived class fills in the hooks: progress to the host, the fallback display technology, the
 * host's own calibrator and the output folder. Init has to run before SelectMonitor, which
 * otherwise reports no monitor.
 */
#include "monitorcontrol/precal/precalibration_session.h"

#include <filesystem>
#include <system_error>

#include "monitorcontrol/ddc/display_source.h"
#include "monitorcontrol/ddc/monitor_manager.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/host_bridge.h"
#include "monitorcontrol/precal/preset_list.h"

CPrecalibrationSessionBase::CPrecalibrationSessionBase() : devices_(new CCalibratorList) {}

CPrecalibrationSessionBase::~CPrecalibrationSessionBase() {
  selection_.reset();
  process_.reset();
  devices_.reset();
  manager_.reset();
  presets_.reset();
}

int CPrecalibrationSessionBase::Init() {
  selection_.reset(new CMonitorSelection);
  process_.reset(new CCalibrationProcess);
  PostStep(1);
  devices_->Clear();
  FindMeasuringDevices();
  device_ = devices_->First();
  // Stopping here on a first Init leaves presets_ and manager_ unset, so callers must be ready for
  // null from Presets() and Manager().
  if (!device_) return kInitNoDevice;
  PostStep(2);
  device_->Open(nullptr);
  selection_->device = device_;
  PostStep(3);
  presets_.reset(new CPresetList);
  presets_->Load();
  if (presets_->GetCount() == 0) presets_->CreateDefaults();
  PostStep(4);
  manager_.reset(source_ ? new CMonitorManager(source_) : new CMonitorManager());
  manager_->Enumerate();
  PostStep(5);
  monitors_.assign(manager_->DesktopMonitors().begin(), manager_->DesktopMonitors().end());
  return kInitReady;
}

CVesaMonitorBase* CPrecalibrationSessionBase::MonitorById(int id) {
  if (id >= 0 && id < static_cast<int>(monitors_.size())) return monitors_[id];
  return selected_;
}

bool CPrecalibrationSessionBase::IsDeviceSuitable() {
  if (!selected_ || !device_) return false;
  return device_->SupportsCalibration(selected_->GetDisplayTechnology() == 1 ? kCalibrationLcd : kCalibrationCrt);
}

int CPrecalibrationSessionBase::SelectMonitor(CVesaMonitorBase* monitor) {
  if (!selection_ || !process_) return kSelectNoMonitor;
  if (!monitor) {
    PostStep(6);
    if (monitors_.empty()) return kSelectNoMonitor;
    monitor = monitors_.front();
  }
  // A run held on the monitor is let go, kept as it stands; the runs after
  // a selection start from the monitor as they find it.
  process_->KeepRun();
  selected_ = monitor;
  selection_->monitor = monitor;
  PostStep(6);
  monitor->PrepareFromDsdb(presets_.get());
  MakeMonitorOutputFolder();
  PostStep(7);
  selection_->data = monitor->Data();
  process_->SetSelection(selection_.get());
  PostStep(8);
  // The base hook does nothing, so -1 stands. The derived one fills in the technology given to
  // Init, and if that is -1 too the selection ends here, with selected_ already changed.
  if (monitor->GetDisplayTechnology() == -1) ResolveDisplayTechnology();
  if (monitor->GetDisplayTechnology() == -1) return kSelectUnknownTechnology;
  PostStep(9);
  const bool suitable = IsDeviceSuitable();
  PostStep(10);
  process_->Prepare();
  DsdbRecord* record = monitor->Data()->Record();
  // Loaded after Prepare so that the stored state replaces the fresh one; a record whose first
  // byte is not 1 leaves the prepared state in place.
  if (record->processState[0] == 1) LoadProcessState(record->processState, &process_->State());
  return suitable ? kSelectSuitable : kSelectUnsuitable;
}

int CPrecalibrationSession::Init(int technology, bool hostMeasures) {
  technology_ = technology;
  hostMeasures_ = hostMeasures;
  // Both members are set first because the base Init makes a virtual call to FindMeasuringDevices,
  // and the override reads hostMeasures_.
  const int result = CPrecalibrationSessionBase::Init();
  SetDiagLogLevel(kEnumerationLog, kDiagLevelOff);
  return result;
}

void CPrecalibrationSession::PostStep(int step) { PostStepToHost(step); }

void CPrecalibrationSession::ResolveDisplayTechnology() {
  if (selected_) selected_->SetDisplayTechnology(static_cast<int16_t>(technology_));
}

bool CPrecalibrationSession::FindMeasuringDevices() {
  if (!hostMeasures_) return CPrecalibrationSessionBase::FindMeasuringDevices();
  devices_->Add(new CHostCalibrator);
  return true;
}

void CPrecalibrationSession::MakeMonitorOutputFolder() {
  if (!selected_) return;
  char name[256] = {};
  selected_->GetModelName(name);
  // outputFolder_ is a plain prefix: "out/" with model "AB" and serial "12" gives "out/AB_12".
  const std::string folder = outputFolder_ + name + "_" + selected_->GetSerialNumber();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::filesystem::current_path(folder, ignored);
}
