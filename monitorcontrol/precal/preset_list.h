#pragma once
// The session's named presets, the list file "PresetList", the default
// file "DefaultPreset" and the two built-in presets, all in the data
// folder.  The list owns its presets.
#include <vector>

#include "monitorcontrol/precal/calibration_parameters.h"

class CPresetListBase {
 public:
  virtual ~CPresetListBase();
  virtual bool Load() = 0;
  virtual bool Save() = 0;

 protected:
  std::vector<CCalibrationParameters*> presets_;
};

class CPresetList : public CPresetListBase {
 public:
  bool Load() override;
  bool Save() override;
  // Deletes (with their files) every preset, or every one that is not
  // built in; then saves the list.
  virtual bool RemoveAll(bool includingBuiltIns);
  // Takes every entry out of the list; the list owns them, so the objects
  // are freed, but no file is touched.
  virtual void Clear();
  virtual bool Add(CCalibrationParameters* preset);
  virtual bool SetDefault(const char* name);
  virtual bool Remove(CCalibrationParameters* preset);
  virtual bool CreateDefaults();
  virtual bool HasExplicitTargets();

  CCalibrationParameters* FindByName(const char* name);
  CCalibrationParameters* GetDefault();
  int GetCount() const { return static_cast<int>(presets_.size()); }

 private:
  bool ReadDefaultName();
  CCalibrationParameters* default_ = nullptr;
};
