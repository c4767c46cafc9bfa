#pragma once
// Profile edit jobs: every change the profile editor makes to a printer
// profile in one pass (tone curves, grey balance, Lab adjustment,
// selective edits, a channel shift, a white point shift), in the printer
// direction (output tables get the edit, input tables its inverse) or the
// proof direction (the other way round).
#include <cstdint>

#include "cmm/edit/lab_adjust.h"
#include "cmm/edit/selective_edit.h"
#include "colorlib/icc/profile.h"
#include "colorlib/separation/tone_curve_set.h"

inline constexpr int kQsaEditJobTags = 11;

struct QsaEditJob {
  int32_t proofDirection;  // 0 printer direction, 1 proof direction
  uint32_t tags[kQsaEditJobTags];  // tag signatures to edit; unused slots 0
  uint32_t toneCurvesOn;
  toneCurveSet* toneCurves;  // in the profile's device space
  uint32_t whitePointOn;
  uint32_t channelShiftOn;
  uint32_t ownEditOn;
  double channelShiftAmount[10];  // in channel units
  double channelShiftCentre[10];
  double ownDelta[10];
  double ownFrom[10];
  double ownCentreLab[3];
  double ownTargetLab[3];
  uint32_t ownDeviceSpace;
  double whitePointDelta[3];  // XYZ on the 0..100 scale
  int32_t labAdjustOn;
  QsaLabAdjust* labAdjust;
  uint32_t selectiveOn;
  QsaSelectiveEdit* selectiveEdits;  // never changed by an edit
  int32_t selectiveCount;
  uint32_t greyCurvesOn;
  toneCurveSet* greyCurves;
  toneCurveSet* greyBase;  // the profile's own grey curves while QsaEditProfile runs
};

void QsaEditJobClear(QsaEditJob* job);
bool QsaEditJobHasTag(const QsaEditJob* job, uint32_t signature);

// Applies the job: 'mft2' tables enlarged to 64 entries, then the listed
// tags in a fixed order (B2A0..2, A2B0..2 each block of data once, the
// tone curves, 'wtpt'); the first failure ends it.  A null profile does
// nothing (0).
QsaStatus QsaEditProfile(QsaProfileRec* profile, QsaEditJob* job);
// One tag's edits; 20003 for a null profile; 0 for a tag without edits
// and for a missing tone reproduction curve.
QsaStatus QsaEditTag(uint32_t signature, QsaProfileRec* profile, QsaEditJob* job);

// *array (freed when set) becomes n + 1 records: the job's own edit, then
// n copies of its selectiveEdits.  20003 for a null job, 21002 without memory.
QsaStatus QsaSelectiveEditsFromJob(QsaSelectiveEdit** array, const QsaEditJob* job, int32_t n);

// A QsaEditTableProc (user: the job) shifting each channel around its
// channelShiftCentre by channelShiftAmount, fading with the distance.
QsaStatus QsaChannelShiftTableProc(uint32_t space, uint16_t channels, const uint16_t* values, uint16_t* result,
                                   void* user);
