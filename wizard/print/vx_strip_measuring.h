#pragma once
// Storing one hand-held swipe: the instrument's samples are aligned with
// the strip by the correlator, each aligned sample finds its spectrum among
// the returned ones, and the strip's patches get their values and flags.
#include <cstdint>

#include "framework/core/status.h"
#include "wizard/core/vx_device.h"

class TVxProfilingData;
struct QsaMeasData;

// The returned samples of a swipe and their spectra.
struct VxSwipe {
  const double (*colours)[3];
  const double (*spectra)[kDeviceSpectrumBands];
  int32_t count;
};

// What became of a swipe.
struct VxSwipeOutcome {
  int32_t correlatorStatus = 0;  // kVxStrip... of the correlator
  int32_t storedStrip = -1;      // the strip stored; -1: none
  int32_t nearestStrip = -1;     // another strip's, or not recognised: the strip it looks like; -1: none
  int32_t stripPatches = 0;      // patches of the strip swiped for
};

// Correlates the swipe with the strip of labReference (the chart's
// colours as printed, in 'Lab ') and, when it fits (status 0), stores
// every row's patch in the data's samples (spectra for a 'spkt' set, else
// Lab) and flags the strip measured.  A whole swipe over another strip
// that is not measured yet is stored the same way for that strip (status
// 3).  Otherwise the strip is flagged unmeasured and its stored values
// stay.  20710 when the swipe is not stored; *outcome tells why, aligned
// (optional, kVxMaxStripSamples entries) gets the aligned Lab of the
// strip's rows.
QsaStatus VxStoreSwipe(TVxProfilingData* data, const QsaMeasData* labReference, int32_t strip, const VxSwipe& swipe,
                       VxSwipeOutcome* outcome, double (*aligned)[3] = nullptr);

// One measured patch stored as the set holds it: the spectrum for a 'spkt'
// set, else the Lab, as many channels as both have.
void VxStoreMeasuredPatch(QsaMeasData* samples, int32_t index, const double* lab, const double* spectrum);
