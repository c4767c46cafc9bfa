#pragma once
// The calculation session: the working record of one profile calculation,
// owned by the engine handle.  It keeps the option store, the working
// data sets, the header values and curve work areas that the builders
// fill, the gamut transformations and the calculated profile.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/adapt/gamut_transformation.h"
#include "colorlib/icc/profile.h"
#include "colorlib/measure/meas_data.h"
#include "framework/core/property_tree.h"

struct TsmHandle;
class TGamutMapping;
struct QsaColorWorld;

using TsmNodeFunction = QsaStatus (*)(void* context, const double* in, double* out);

// Where a camera clipped the white the profile states: per channel whether
// its device value shows less than its light (at the top of the range, or
// at a top of the camera's own below it, where the light the rest of the
// chart foretells for the white lies above the light its value shows), and
// the level from which a patch's value in that channel is clipped too.
struct TsmWhiteClip {
  bool channel[3] = {};
  double from[3] = {};
  bool Any() const { return channel[0] || channel[1] || channel[2]; }
  // Whether the camera clipped any channel of the device values (0..255).
  bool Clipped(const double* drive) const {
    for (int c = 0; c < 3; ++c)
      if (channel[c] && drive[c] > from[c]) return true;
    return false;
  }
};

struct TsmSession {
  int32_t deviceType;
  TsmHandle* handle;  // set when a calculation starts
  QsaProfileRec* profile;  // owned; null until the assembly makes it
  QsaColorRec mediaBlack;  // Lab
  QsaColorRec mediaWhite;  // Lab
  QsaColorRec paperWhite;  // Lab before fluorescence compensation
  QsaMeasData* colorimetricSet;  // owned
  QsaMeasData* perceptualSet;    // owned
  QsaMeasData* colorWorkingSet;  // owned
  QsaMeasData* deviceWorkingSet; // owned
  uint32_t preferredCmm;
  uint32_t deviceColorSpace;
  uint32_t pcs;
  uint32_t workingColorSpace;
  int16_t renderingIntent;
  int32_t useLinearization;
  int16_t gridSize[6];  // A2B0, A2B1, A2B2, B2A0, B2A1, B2A2
  int16_t curveResolution;
  QsaChannelCurveRec curvesA, curvesB, curvesC, curvesD, curvesE;
  int32_t a2bMatrix[9];  // s15.16
  int32_t b2aMatrix[9];
  QsaChannelCurveRec curvesF, curvesG, curvesH;
  double gammaWhite;
  double gammaBlack;
  QsaPropertyTree* options;  // owned
  QsaColorRec mediaWhiteXYZ;
  QsaColorRec whitePointBuffer;
  double adaptationMatrix[9];
  TGamutMapping* mapping;
  QsaColorWorld* profileWorld;
  TsmNodeFunction nodeFunction;
  void* nodeContext;
  gamutTransformation* perceptualTransformation;    // owned
  gamutTransformation* colorimetricTransformation;  // owned
  double reducedChartMatrix[9];
  uint16_t* reducedChartTable;  // memory layer block
  double reducedChartOffsets[3][4];
  // An RGB camera's, found by the input pre-step once the working sets are
  // final and read by the builders from there on (finding it refits the
  // chart); none otherwise.
  TsmWhiteClip statedWhiteClip;
};

// A new session with its defaults; null when out of memory.
TsmSession* TsmNewSession(int32_t deviceType);
// Frees the session with everything it owns; null accepted.
void TsmFreeSession(TsmSession* session);
