#pragma once
// Scattered-data interpolation: a smooth mapping fitted to input points
// (device values, say) and output points of the same count (measured
// colours).  RBFInterpolation uses the linear radial kernel (the Euclidean
// distance to a centre) with every data point a centre, fitted by repeated
// least-squares passes through a pseudo-inverse: from a space-covering
// subset of at most 700 centres, then refined around the worst-fitted
// point until every point is reproduced within 5 output units or 100
// passes have run.
//
// The data-set forms take the points from measurement data sets: the
// channel counts are those of the sets' colour spaces (at most ten).
#include <array>
#include <cstdint>
#include <vector>

#include "framework/core/status.h"

struct QsaMeasData;

// One point: the ten channel values of a colour record; only the first
// input (or output) channel count are meaningful.
using QsaInterpolationPoint = std::array<double, 10>;
using QsaJacobian = double[10][10];  // row = input channel, column = output channel

class Interpolation {
 public:
  virtual ~Interpolation() = default;
  // Fits the model to the patches of inputs and outputs.
  virtual QsaStatus Fit(const QsaMeasData* inputs, const QsaMeasData* outputs) = 0;
  // Model value over the output channels.
  virtual QsaStatus Evaluate(const QsaInterpolationPoint& point, double* out) const = 0;
  // First derivatives; the base writes nothing.
  virtual QsaStatus EvaluateJacobian(const QsaInterpolationPoint& point, QsaJacobian jacobian) const;
  virtual QsaStatus EvaluateWithJacobian(const QsaInterpolationPoint& point, double* out,
                                         QsaJacobian jacobian) const;
  // Fits again when only the output values changed.
  virtual QsaStatus Refit(const QsaMeasData* inputs, const QsaMeasData* outputs) = 0;
  // True when both sets equal the fitted data; the base matches nothing.
  virtual bool Matches(const QsaMeasData* inputs, const QsaMeasData* outputs) const;

  int16_t InputChannels() const { return inputChannels_; }
  int16_t OutputChannels() const { return outputChannels_; }
  int16_t Status() const { return status_; }

 protected:
  int16_t inputChannels_ = 0;
  int16_t outputChannels_ = 0;
  int16_t status_ = 0;  // last status of a fit or check
};

class RBFInterpolation : public Interpolation {
 public:
  static constexpr int kMaxCentresPerPass = 700;
  static constexpr int kMaxPasses = 100;
  static constexpr double kTolerance = 5.0;

  ~RBFInterpolation() override = default;

  // Data-set forms of the three operations below: every patch of inputs
  // with the patch of the same index of outputs.  Fit answers 20003 for a
  // missing set or an output set shorter than the input set and the patch
  // reader's 20107 for sets above ten channels; Refit answers 20003 for any
  // set that cannot have the fitted shape; Matches is false for them.
  QsaStatus Fit(const QsaMeasData* inputs, const QsaMeasData* outputs) override;
  QsaStatus Refit(const QsaMeasData* inputs, const QsaMeasData* outputs) override;
  bool Matches(const QsaMeasData* inputs, const QsaMeasData* outputs) const override;

  // Fits the model to count points (at most 32767; channel counts 1..10).
  // 20105 when the pass limit was reached (the model stays usable), 20003
  // for no points or bad channel counts.  A pass that fails (the
  // pseudo-inverse's status) or a lack of memory (21002) leaves an empty
  // model whose fitted point count is -1.
  QsaStatus Fit(int count, int inputChannels, const QsaInterpolationPoint* inputs, int outputChannels,
                const QsaInterpolationPoint* outputs, int maxCentres = kMaxCentresPerPass);
  // Fits again only when the outputs changed; 20003 when the inputs or the
  // shapes differ from the fitted data.
  QsaStatus Refit(int count, int inputChannels, const QsaInterpolationPoint* inputs, int outputChannels,
                  const QsaInterpolationPoint* outputs);
  // True when both sets equal the fitted data exactly, channel counts
  // included.
  bool Matches(int count, int inputChannels, const QsaInterpolationPoint* inputs, int outputChannels,
               const QsaInterpolationPoint* outputs) const;
  void Clear();

  QsaStatus Evaluate(const QsaInterpolationPoint& point, double* out) const override;
  QsaStatus EvaluateJacobian(const QsaInterpolationPoint& point, QsaJacobian jacobian) const override;
  QsaStatus EvaluateWithJacobian(const QsaInterpolationPoint& point, double* out,
                                 QsaJacobian jacobian) const override;

  int16_t CentreCount() const { return centreCount_; }
  int16_t FittedPointCount() const { return fittedCount_; }

 private:
  struct FitWork;

  QsaStatus RunFit(int count, const QsaInterpolationPoint* inputs, const QsaInterpolationPoint* outputs,
                   int maxCentres);
  void StoreData(int count, const QsaInterpolationPoint* inputs, const QsaInterpolationPoint* outputs);
  void PrepareFit(int count, int centresPerPass, const QsaInterpolationPoint* inputs,
                  const QsaInterpolationPoint* outputs, FitWork& work) const;
  void FarthestPointOrder(const QsaInterpolationPoint* inputs, FitWork& work) const;
  QsaStatus FitPass(FitWork& work);
  int UpdateResiduals(const QsaInterpolationPoint* inputs, const QsaInterpolationPoint* outputs, FitWork& work,
                      double* maxErr) const;
  void RefineAround(int worst, FitWork& work) const;
  // Every failure of a fit: an empty model with fitted count -1 and the
  // status.
  QsaStatus Fail(QsaStatus status);
  double Distance(const QsaInterpolationPoint& a, const QsaInterpolationPoint& b) const;
  void Accumulate(const QsaInterpolationPoint& point, double* out, QsaJacobian jacobian) const;

  int16_t centreCount_ = 0;
  std::vector<double> weights_;  // weight of centre n for channel c at c * centreCount + n
  std::vector<QsaInterpolationPoint> centres_;
  std::vector<QsaInterpolationPoint> fittedInputs_;
  std::vector<QsaInterpolationPoint> fittedOutputs_;
  int16_t fittedCount_ = 0;  // -1 after a failed fit
};
