#pragma once
// Calibration of a display through its video card's ramp: the one-pass
// ramp from 14 measured colours, and the calibrator that measures grey
// levels one after another and corrects the ramp in a closed loop, asking
// its host to show and measure each colour.
#include <cstdint>

#include "colorlib/spaces/color_convert.h"
#include "framework/core/status.h"
#include "framework/platform/display_model.h"
#include "framework/platform/video_lut.h"

class Interpolator;

// A colour request or answer: R, G, B (0..255) asked, X, Y, Z answered
// in the first three values.
struct CalibrationColor {
  double value[kQsaColorValues];
};

// Red, green and blue primaries, then 11 grey steps from black to white.
constexpr int32_t kCalibrationRecords = 14;
constexpr int32_t kCalibrationBlackRecord = 3;
constexpr int32_t kCalibrationWhiteRecord = 13;

// The host's side: shows and measures colours and follows the progress.
// A non-zero status (20002 when the user cancelled) stops the calibrator.
class CalibratorUI {
 public:
  virtual ~CalibratorUI() = default;
  virtual QsaStatus MeasureColor(const CalibrationColor& request, icColorSpaceSignature space,
                                 CalibrationColor* measured) = 0;
  virtual void ShowStatusText(const char* text) = 0;
  virtual QsaStatus ReportProgress(int32_t step, int32_t total) = 0;
  virtual void Cancel() = 0;
  virtual void Init() = 0;
};

class Calibrator {
 public:
  virtual ~Calibrator() = default;
  // The target white (XYZ) and gamma.  Without a white the target is the
  // display's own: the white it shows at the top of the ramp it starts
  // from, which stays as it is.
  virtual QsaStatus SetTargets(const double whiteXYZ[3], double gamma);
  virtual QsaStatus SetUserInterface(CalibratorUI* ui);
  virtual QsaStatus SetMeasurementData(const CalibrationColor (&measurements)[kCalibrationRecords]);
  virtual QsaStatus SetOption(int32_t screenIndex);
  virtual QsaStatus Run() { return kQsaNotImplemented; }
  virtual void Release() { delete this; }
  virtual int32_t GetLevelCount() const { return 1; }

 protected:
  double targetWhite_[3] = {96.42, 100.0, 82.49};
  bool ownWhite_ = false;  // no target white given: the display's own
  double targetGamma_ = 2.0;
  CalibratorUI* ui_ = nullptr;
  CalibrationColor measurements_[kCalibrationRecords] = {};
  int32_t screenIndex_ = 0;
};

// The ramp that brings the measured display to the target white (XYZ)
// and gamma at the luminance fraction (0.1..1) of its white, from the 14
// measured colours.  Optionally the white it will show (XYZ as measured)
// and the display's mean gamma.  20003 without measurements, 20703 for a
// white below Y = 1, 20104 for primaries without an inverse.
QsaStatus QsaComputeCalibrationLut(QsaVideoLut* lut, const CalibrationColor* measurements,
                                   const double targetWhite[3], double targetGamma, double luminanceFraction,
                                   double* outWhite, double* outGamma, int32_t subtractBlack);

// Measures the grey levels 255, 25, 50 .. 225 one after the other and
// corrects each through the screen's ramp, up to ten passes a level,
// keeping the best; level 0 stays as it is, and so does the white when the
// target is the display's own.  The white is read kWhiteReadings times a
// pass and as often again after its loop; the greys then take that
// white's colour on the target gamma.  The ramp between 225 and the white follows
// the line between their corrections.  The best ramp stays loaded.
class CalibrationOptimizer : public Calibrator {
 public:
  static constexpr int32_t kLevelCount = 11;
  static constexpr int32_t kPassLimit = 10;
  static constexpr int32_t kWhiteReadings = 4;

  CalibrationOptimizer();
  ~CalibrationOptimizer() override;
  QsaStatus Run() override;
  int32_t GetLevelCount() const override { return kLevelCount; }

  // The best colour difference reached per level (after Run).
  double Delta(int32_t level) const { return level >= 0 && level < kLevelCount ? deltas_[level] : 0.0; }
  const DisplayModel& Model() const { return model_; }

 private:
  friend CalibrationOptimizer* CreateCalibrationOptimizer();

  QsaStatus LevelLoop();
  QsaStatus SettleWhite(CalibrationColor* shown);
  QsaStatus MeasureGrey(const CalibrationColor& request, CalibrationColor* measured, int32_t readings = 1);
  QsaStatus DoOptimizeLoop(int32_t level, const double target[3], bool white);
  void ComputeNewColor(const double measured[3], const double target[3], const double current[3],
                       double result[3]) const;
  QsaStatus ApplyCorrections(QsaVideoLut* lut) const;
  QsaStatus SetCorrection(int32_t level, double x, const double record[3], QsaVideoLut* lut);

  QsaVideoLut* startLut_ = nullptr;
  DisplayModel model_{};
  Interpolator* correction_[3] = {};
  CalibrationColor black_{};
  double deltas_[kLevelCount] = {};
};

// A new optimiser, null when memory runs out; end it with Release.
CalibrationOptimizer* CreateCalibrationOptimizer();
