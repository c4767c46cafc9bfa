#pragma once
// The matrix and tone-curve tags of RGB scanner and camera profiles
// ('rXYZ', 'gXYZ', 'bXYZ', 'wtpt', 'bkpt', 'rTRC', 'gTRC', 'bTRC') from a
// polynomial model fitted to the chart, and the model options the input
// builders share.
#include "engine/api/tsm_session.h"
#include "engine/models/polynomial_model.h"

// The flags of an input model fit.
struct TsmInputModelFlags {
  bool camera;
  bool smoothTrc;
  bool betterBlack;
  bool neutralGrey;
};

// The polynomial model options of the session's curve keys (".GrayAxisMethod",
// ".UseSpline", ".UseFunction", ".Normalize"): cameras take the smooth
// curve method, scanners the scatter method.
QsaPolynomialModelOptions TsmInputModelOptions(const TsmSession* session, bool camera);

// A copy of the set with room for extra patches at its end; null when out
// of memory.
QsaMeasData* TsmCopyWithRoom(QsaMeasData* set, int extra);

// The device and colour working sets with the eight corners of the RGB
// cube appended (black by plain conversion, the others by a model of the
// chart with an offset term), the colour copy transformed perceptually by
// the transformation chosen for it (which becomes the session's).  On
// failure both are null.
QsaStatus TsmExtendInputSets(TsmSession* session, QsaMeasData** device, QsaMeasData** colours);

// Writes the eight tags; with ".Extent" the model sees the extended sets.  21002 out of memory; the first failing fit,
// evaluation or tag writer otherwise.
QsaStatus TsmInputMatrixTrc(TsmSession* session, const TsmInputModelFlags& flags);
