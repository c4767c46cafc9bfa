#pragma once
// The check of a computed profile against the measurements it was made
// from: colour differences through the engine's profile (absolute
// colorimetric), implausible patches flagged, and the questions asked
// when the differences pass their thresholds.
#include <cstdint>

#include "framework/core/status.h"

class TVxProfilingData;
struct QsaMeasData;

struct TVxProfileCheck {
  TVxProfilingData* data;  // not owned
  int32_t count;           // reference patches
  double maxDeltaE;
  double meanDeltaE;
  double* deltaE;  // count entries of QsaAllocMemory, owned
  int32_t asked;   // 1 once a threshold question was shown
  void* parentWindow;
};

// Texts of the threshold questions.
enum : int32_t {
  kVxTextRemeasureChart = 90310,
  kVxTextRemeasureReference = 90311,
  kVxTextProfileInaccurate = 90315,
  kVxTextScanInaccurate = 95236,  // the scanner's note: what likely went wrong, and how to go back
};

void InitProfileCheck(TVxProfileCheck* check, TVxProfilingData* data, void* parentWindow);
void FreeProfileCheck(TVxProfileCheck* check);

// The check by device kind (none for cameras); a non-zero result sets the
// data's checkFailed.  21002 when the differences cannot be held.
QsaStatus RunProfileCheck(TVxProfileCheck* check);
// deltaE (CIE94) of every patch between the profile's Lab of the device
// set's values and the measured set's colour; 20704 for device sets other
// than 'RGB ' and 'CMYK', 5062 without profile.
QsaStatus CompareWithProfile(TVxProfileCheck* check, const QsaMeasData* deviceSet, const QsaMeasData* measuredSet);
// Flags the data's patches whose measurement cannot belong to the
// reference colour (and, for printers, lies outside the chart's paper white
// and black).
QsaStatus CheckPlausibility(TVxProfileCheck* check, const QsaMeasData* referenceSet, const QsaMeasData* measuredSet,
                            int32_t deviceKind);
// 0 without asking while the mean (largest) difference stays within the
// threshold; else the text's box: an information box's answer for 90315
// and 95236, otherwise a Yes/No question answered with 20002 for No.
QsaStatus AskIfMeanAbove(TVxProfileCheck* check, double threshold, int32_t textId);
QsaStatus AskIfMaxAbove(TVxProfileCheck* check, double threshold, int32_t textId);
// The chart's strip (one position in every chart row: patch index mod
// patches per row) whose measured colours lie furthest, on the mean CIE94
// difference, from the reference colours taken to Lab as the chart
// pictures show them; -1 when the sets cannot be compared.
int32_t VxStripFurthestFromReference(const TVxProfilingData& data);
// The effective gamma of a monitor profile from its white, black and mid
// grey luminance; 20003 unless the data is a monitor's and gamma is given.
QsaStatus MonitorProfileGamma(TVxProfileCheck* check, double* gamma);
