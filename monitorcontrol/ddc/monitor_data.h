#pragma once
// The per-monitor record that a monitor keeps and saves as its DSDB file:
// calibration target, video-card ramp, control table, colorimetry, EDID
// block, definition-file data, the calibration process's saved state,
// colour preset and the curves of the monitor's internal look-up table.
#include <cstdint>

#include "monitorcontrol/ddc/monitor_controller.h"
#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/precal/calibration_parameters.h"
#include "monitorcontrol/precal/monitor_colorimetry.h"

constexpr int kLutCurvePoints = 18;
constexpr int kEdidBufferSize = 256;
constexpr int kDsdbRecordSize = 34488;
constexpr int kDsdbVersion = 15;
constexpr int kDsdbTextSize = 256;
constexpr int kProcessStateSize = 24096;
constexpr int kVcpControlSize = 32;

// The record in memory.  image holds every byte as last loaded or
// written: the bytes that no field below names are kept from it.
struct DsdbRecord {
  uint32_t length;
  uint32_t word4;
  uint32_t version;
  CalibrationParametersRecord parameters;
  RgbLut ramp;
  VcpControl controls[kVcpTableSize];
  MonitorColorimetry colorimetry;
  uint8_t edid[kEdidBufferSize];
  uint32_t stateSavedTime;
  uint32_t word9348;
  uint32_t word9352;
  uint8_t digitallyCapable;
  int32_t technology;
  uint8_t biasesReversed;
  uint8_t manualBrightness;
  uint8_t manualContrast;
  uint8_t manualColorTemp;
  uint8_t manualGains;
  int32_t mdfDefinitionVersion;
  int32_t mdfFileVersion;
  char mdfSource[kDsdbTextSize];
  uint8_t flag9640;
  uint8_t processState[kProcessStateSize];
  char displayableName[kDsdbTextSize];
  int32_t internalLutDepth;
  int32_t internalLutChannels;
  uint8_t savedGainsHeld;
  uint8_t savedBiasesHeld;
  int16_t savedGains[3];
  int16_t savedBiases[3];
  uint8_t colorCurvePassed;
  int16_t colorPreset;
  uint8_t curvesValid;
  double curves[3][kLutCurvePoints];
  uint32_t word34464;
  uint32_t word34476;
  uint32_t word34480;
  uint32_t word34484;
  uint8_t image[kDsdbRecordSize];
};

// The record's bytes: the image with every field stored at its offset.
void StoreDsdbRecord(const DsdbRecord& record, uint8_t bytes[kDsdbRecordSize]);
// Every field from the bytes; the bytes also become the image.
void LoadDsdbRecord(const uint8_t bytes[kDsdbRecordSize], DsdbRecord* record);
void StoreVcpControl(const VcpControl& control, uint8_t* bytes);
void LoadVcpControl(const uint8_t* bytes, VcpControl* control);
// False when a target-curve entry exceeds 255 or a present photometry or
// geometry control holds a value outside its range or 0..255.
bool ValidateDsdbRecord(const DsdbRecord* record);
// Gives loaded's controls the presence and range they have in live.
void KeepControlRanges(const DsdbRecord& live, DsdbRecord* loaded);

class CMonitorData {
 public:
  CMonitorData();
  virtual ~CMonitorData() = default;
  DsdbRecord* Record() { return &record_; }
  void SetRedCurve(const double values[kLutCurvePoints]) { SetCurve(0, values); }
  void SetGreenCurve(const double values[kLutCurvePoints]) { SetCurve(1, values); }
  void SetBlueCurve(const double values[kLutCurvePoints]) { SetCurve(2, values); }
  bool GetCurves(double red[kLutCurvePoints], double green[kLutCurvePoints], double blue[kLutCurvePoints]);
  // The curve of channel 0..2 in the record.
  double* Curve(int channel) { return record_.curves[channel]; }
  bool HasValidCurves() const { return record_.curvesValid != 0; }
  void SetCurvesValid(bool valid) { record_.curvesValid = valid ? 1 : 0; }

 private:
  void SetCurve(int channel, const double values[kLutCurvePoints]);
  DsdbRecord record_;
  uint8_t curveSet_[3] = {};
};
