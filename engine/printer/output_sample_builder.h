#pragma once
// The output-sample builder: a well-spread set of device colours and their
// predicted Lab that covers a printer's gamut with the wanted separation,
// against which the output tables of printers with more than three inks
// are computed.  It starts from the corners of the ink cube, thins them to
// the gamut hull, interpolates along the hull's edges, fills a coarse and
// a regular Lab grid and the near-neutral region, and finally cleans and
// re-solves the samples.  Every colour is found by the output-table colour
// solver and predicted by the printer model evaluator.
#include <cstdint>
#include <memory>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"
#include "engine/models/local_regression_model.h"
#include "engine/printer/b2a_solver.h"
#include "engine/printer/printer_model_evaluator.h"
#include "engine/printer/printer_options.h"

// The squared distance within which a device lookup counts as found, and
// the squared residual below which a colour lies inside the hull.
inline constexpr double kQsaSampleLookupThreshold = 100.0;
inline constexpr double kQsaSampleInsideHull = 1.0;

// Three sample sets of equal order: seeds (device colours before solving),
// solved device colours and their Lab.  Owned.
struct QsaSampleSets {
  QsaMeasDataPtr seeds, devices, labs;
};

// Whether the segment between Lab colours a and b is an edge of the hull
// of the set's colours (false unless the set has three channels).
bool IsHullEdge(const QsaMeasData* labs, int a, int b);

// True unless the set holds a patch with only the first channel set, at a
// level strictly between 0 and 100, and one with only the second channel
// at that same level.
bool LacksRampPair(const QsaMeasData* set);

// Steps per hull edge: 10 l rounded, l = log10(10 (requested + 1) /
// (estimate + 1)) held to 0.5..2; 10 without a request (null or below 1).
int QsaEdgeSteps(const int16_t* requested, int estimate);

class OutputSampleBuilder {
 public:
  struct Inputs {
    QsaMeasData* deviceSet;
    QsaMeasData* colourSet;    // Lab
    QsaMeasData* spectralSet;  // may be null
    QsaProgressCallback progress;
    void* user;
    double start, end;
    const McsOptions* options;                 // may be null
    const QsaMulticolorOptions* inkOptions;    // may be null
    const int16_t* requested;                  // may be null
    const QsaMeasData* extraSet;               // may be null
    bool modeFlag;
    QsaExternalModelCallback callback;  // may be null
    intptr_t callbackUser;
  };
  // The three sample counts of an estimate: with a thinned grid, as the
  // grid stands, and with a grid of 33 points per dimension.
  struct Estimate {
    int32_t counts[3];
  };

  explicit OutputSampleBuilder(const Inputs& inputs);
  ~OutputSampleBuilder();
  OutputSampleBuilder(const OutputSampleBuilder&) = delete;
  OutputSampleBuilder& operator=(const OutputSampleBuilder&) = delete;

  // Fills deviceOut and labOut (new engine sets, the caller's) or, with an
  // estimate, only the estimate.  On failure both outputs are null.
  QsaStatus Build(QsaMeasData** deviceOut, QsaMeasData** labOut, Estimate* estimate);

  // The steps of Build, in their order.
  QsaStatus BuildCorners(QsaSampleSets* corners, int* cornerCount);
  QsaStatus AddEdgeSamples(QsaSampleSets* corners, QsaSampleSets* edges);
  QsaStatus AddCoarseGrid(QsaSampleSets* sets);
  QsaStatus FillSamples(QsaSampleSets* sets, int cornerCount, QsaMeasData** deviceOut, QsaMeasData** labOut,
                        Estimate* estimate);

  const PrinterModelEvaluator& Evaluator() const { return evaluator_; }
  int PointsPerDimension() const;

 private:
  struct Corner;
  struct FillState;
  QsaStatus Report(double fraction) const;
  bool HasSeparation() const;
  double TotalInkLimit() const;
  QsaStatus AddCorner(QsaSampleSets* sets, const double* colour, const QsaColorRec* target, double minDistance,
                      bool solve);
  QsaStatus AddOverprints(QsaSampleSets* sets, int inks, bool withoutBlack);
  QsaStatus ThinToHull(QsaSampleSets* sets, int protectedCount);
  QsaStatus ThinByScore(QsaSampleSets* sets, int protectedCount);
  QsaStatus CountHullEdges(const QsaMeasData* labs, int* edges) const;
  QsaStatus CountGridPointsInside(const QsaMeasData* labs, int* inside) const;
  QsaStatus AddEdge(QsaSampleSets* edges, const double* seedW, const double* seedI, int steps);
  // The measured-data model's device colour for a Lab colour of labs and
  // its in-gamut verdict.
  QsaStatus DeviceStart(QsaMeasData* labs, QsaMeasData* devices, const double* lab, double* device,
                        bool* inside) const;
  QsaStatus AddCoarsePoint(QsaSampleSets* sets, const double* lab);
  QsaStatus FillGridPoint(FillState* fill, const double* lab) const;
  QsaStatus FillRegularGrid(FillState* fill) const;
  QsaStatus FillNearNeutral(FillState* fill) const;
  QsaStatus Clean(FillState* fill) const;
  QsaStatus Smooth(FillState* fill);
  QsaStatus SmoothSample(FillState* fill, int j) const;
  QsaStatus PredictFinal(const double* device, double* lab, double threshold, bool* inGamut) const;
  QsaStatus FitToneCurves();
  QsaStatus ApplyToneCurves(double* device) const;

  Inputs in_;
  McsOptions options_;  // the caller's, or the defaults when there are none
  bool hasOptions_;
  icColorSpaceSignature deviceSpace_;
  int channels_;
  double p_[5];
  SimplePrinterModel* simple_;
  PrinterModelEvaluator evaluator_;
  B2ASolverSetup* setup_;
  std::unique_ptr<QsaChannelCurveRec> curves_;  // only for charts without ramps
};
