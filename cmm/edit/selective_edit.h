#pragma once
// Selective edits: colours near a centre colour (LCh, with a range around
// it) are moved towards a target colour by a smooth weight, or replaced.
// An edit acts on device-independent node colours or on device values, and
// can be inverted (centre and target exchanged).
#include <cstdint>

#include "cmm/edit/edit_callbacks.h"

struct QsaSelectiveEdit {
  uint32_t space;  // of the six triples; 0 marks a record that is skipped
  double centre[3];
  double target[3];
  double lowerA[3], upperA[3];  // range around the centre
  double lowerB[3], upperB[3];  // range around the target (inverted edits)
  uint32_t deviceSpace;         // device-independent: the edit acts on the PCS side
  uint32_t altSpace;
  double fromColour[10], toColour[10], replaceColour[10];
  double altFromColour[10], altToColour[10], altReplaceColour[10];
  uint32_t replaceMode;  // weights of 0.2 or more replace instead of shift
  double replaceLCh[3];
};

struct QsaSelectiveEditList {
  QsaSelectiveEdit* records;
  int32_t count;
  int32_t reverse;  // from the last record to the first
  int32_t invert;   // every record inverted
};

// The weight (0, 1] of colour for the centre and its range (LCh triples).
double QsaSelectiveEditWeight(const double* centre, const double* lower, const double* upper, const double* colour);

QsaStatus QsaSelectiveEditSetCentre(QsaSelectiveEdit* edit, double L, double C, double h, bool keepRange);
QsaStatus QsaSelectiveEditSetTarget(QsaSelectiveEdit* edit, double L, double C, double h, bool keepRange);
// range = dL-, dL+, dC-, dC+, dh-, dh+.
QsaStatus QsaSelectiveEditGetCentreRange(QsaSelectiveEdit* edit, double range[6]);
QsaStatus QsaSelectiveEditGetTargetRange(QsaSelectiveEdit* edit, double range[6]);
QsaStatus QsaSelectiveEditSetCentreRange(QsaSelectiveEdit* edit, const double range[6]);
QsaStatus QsaSelectiveEditSetTargetRange(QsaSelectiveEdit* edit, const double range[6]);

void QsaSelectiveEditInvert(const QsaSelectiveEdit* source, QsaSelectiveEdit* destination);
QsaStatus QsaSelectiveEditsReverseCopy(const QsaSelectiveEdit* source, QsaSelectiveEdit* destination, int32_t count);
void QsaSelectiveEditsUseAlternates(QsaSelectiveEdit* edits, int32_t count);

// A QsaEditNodeProc whose user data is a QsaSelectiveEditList.
QsaStatus QsaSelectiveEditNodeProc(uint32_t space, const double* values, uint32_t sameSpace, QsaColorRec* result,
                                   void* user, uint32_t otherSpace, const double* otherValues);
