#pragma once
// Callbacks that carry tone curves and grey-balance curves into the edits
// of tone reproduction curves, lookup tables and lookup grids.
#include <cstdint>

#include "cmm/edit/edit_callbacks.h"
#include "colorlib/separation/tone_curve_set.h"

// User data of the curve procs: one channel of a tone-curve set.
struct QsaToneCurveChannel {
  int32_t channel;
  const toneCurveSet* set;
};

// User data of QsaEditNodePairProc: the second proc edits what the first made.
struct QsaEditNodePair {
  QsaEditNodeProc first, second;
  void* firstUser;
  void* secondUser;
};

// Table procs (user: toneCurveSet): every channel of the set's space
// through its curves, forwards or inverted.
QsaStatus QsaToneCurveTableProc(uint32_t space, uint16_t channels, const uint16_t* values, uint16_t* result,
                                void* user);
QsaStatus QsaToneCurveInverseTableProc(uint32_t space, uint16_t channels, const uint16_t* values, uint16_t* result,
                                       void* user);
// Curve procs (user: QsaToneCurveChannel).
QsaStatus QsaToneCurveCurveProc(uint16_t value, uint16_t* result, void* user);
QsaStatus QsaToneCurveInverseCurveProc(uint16_t value, uint16_t* result, void* user);

// Node procs (user: toneCurveSet): the channels of the set's space through
// its curves, forwards or inverted, weighted by how neutral the other
// colour is when that colour is device-independent.
QsaStatus QsaGreyCurveNodeProc(uint32_t space, const double* values, uint32_t sameSpace, QsaColorRec* result,
                               void* user, uint32_t otherSpace, const double* otherValues);
QsaStatus QsaGreyCurveInverseNodeProc(uint32_t space, const double* values, uint32_t sameSpace, QsaColorRec* result,
                                      void* user, uint32_t otherSpace, const double* otherValues);
QsaStatus QsaEditNodePairProc(uint32_t space, const double* values, uint32_t sameSpace, QsaColorRec* result,
                              void* user, uint32_t otherSpace, const double* otherValues);

// 1 for a neutral colour, a bell in chroma falling to 0 at chroma 25.2034
// (with its tangent from chroma 20 on); 0 when it cannot be seen as Lab.
double QsaNeutralWeight(uint32_t space, const double* values);
