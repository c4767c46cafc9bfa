#pragma once
// The scanning table that carries the spectrophotometer over a printed
// chart ("DeviceVxIO"): reflectance only; moving, reading the position,
// holding and parking; the electrostatic foil that holds the chart; the
// map from chart patches to table coordinates given by three reference
// patches; row scans in the direction of the shorter travel; and a scan
// speed derived from the patch spacing.  User-interface thread only.
#include <cstdint>

#include "wizard/core/vx_tarvik_device.h"

class TOrvixIODevice : public TTarvikDevice {
 public:
  TOrvixIODevice();

  QsaStatus IsKindSupported(int32_t kind) override;
  // 20307 unless the table answers.
  QsaStatus Reconnect() override;
  // The program's own beep follows the flag; the SDK's beep stays off.
  void SetBeep(int32_t on) override;
  QsaStatus IsMeasurementModeSupported(int32_t mode) override;
  // Single and scanning reflectance only.
  QsaStatus SetMeasurementMode(int32_t mode) override;
  // The samples of the last row in the chart's column order.
  QsaStatus ReadScan(uint32_t space, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands], int32_t max,
                     int32_t* count) override;
  // Whether the table answers; the SDK's device stays the one it was.
  int32_t IsConnected() override;

  // Table operations: 20307 when the table does not answer, 20309 when the
  // SDK fails.  visor: the position is the visor's, not the sensor's.
  virtual QsaStatus MoveTo(const double* position, int32_t visor);
  virtual QsaStatus GetPosition(double* out, int32_t visor);
  virtual QsaStatus Park();
  virtual QsaStatus Hold(int32_t on);
  // Scans one chart row (or measures its one patch); -1 before a chart
  // geometry was given, else the SDK's result.
  virtual QsaStatus ScanRow(int32_t row);
  // Moves the sensor to the chart patch (column, row) as the map places it
  // and reads the spot there: one sample for ReadScan.  -1 before a chart
  // geometry was given, else the SDK's result.
  virtual QsaStatus MeasureAt(int32_t column, int32_t row);
  virtual QsaStatus SetScanSpeed(int32_t speed);
  // a: the patch of the first row and column, b one in a later row, c one
  // in a later column, each (column, row); ta, tb, tc where the table finds
  // them.  The status of building the map (the identity when it cannot be
  // built).  Also sets the scan delay and speed from the patch pitch, which
  // is divided by pitchParam + 1.
  virtual QsaStatus SetChartGeometry(const int16_t* a, const int16_t* b, const int16_t* c, const double* ta,
                                     const double* tb, const double* tc, double pitchParam);
  virtual QsaStatus SetElectrostaticFoil(int32_t on);
  virtual QsaStatus SetElectrostaticFoilButton(int32_t on);
  // Steps the speed from the upper speed to the midpoint, then to the lower speed.
  virtual QsaStatus AdjustScanSpeed();
  // The way back: from the lower speed to the midpoint, then to the upper speed.
  virtual QsaStatus RaiseScanSpeed();

  // The table position of a patch: mapping x (column, row) - a + ta.
  void ChartToTable(int32_t column, int32_t row, double* out) const;
  int32_t IsMappingValid() const { return mappingValid_; }
  int32_t IsReversed() const { return reversed_; }
  double GetCurrentSpeed() const { return currentSpeed_; }

 private:
  QsaStatus BuildMapping();
  void SetScanTiming();
  // 20307 when the table is gone, 20309 when the option fails, else 0.
  QsaStatus ConnectedOption(const char* key, bool on);
  QsaStatus ReadOnePatch(uint32_t space, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands],
                         int32_t* count);
  void PutInChartOrder(double (*colours)[3], double (*spectra)[kDeviceSpectrumBands], int32_t n);

  int16_t refA_[2] = {}, refB_[2] = {}, refC_[2] = {};
  double tableA_[2] = {}, tableB_[2] = {}, tableC_[2] = {};
  double mapping_[4] = {1, 0, 0, 1};
  int32_t mappingValid_ = 0;
  int32_t reversed_ = 0;
  double pitchParam_ = 0.0;
  double lowerSpeed_ = 40.0;
  double upperSpeed_ = 200.0;
  double currentSpeed_ = 200.0;
};
