#pragma once
// The reduced-chart printer model: from the 45 patches of a reduced test
// chart, a forward table from device values to CIELAB, built in stages of
// growing grid size.  Each stage is predicted from the one before and then
// overwritten at its nodes by the chart patches that lie on them; a grey-
// axis correction, a Jacobian at a mid grey and, for CMYK, a model of the
// black ink are added.
//
// Colours in the stage tables and the final table are 16-bit CIELAB words
// of the legacy encoding: L* 0..100 on 0..65280, a* and b* + 128 times 256.
// Tables are row-major over the device channels (first channel slowest),
// each node holding L, a, b.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "engine/printer/printer_model.h"
#include "framework/core/status.h"

inline constexpr int kQsaReducedMaxStages = 10;
inline constexpr int kQsaReducedMaxLevels = 30;
inline constexpr int kQsaReducedMaxRamp = 15;
inline constexpr int kQsaReducedCurveLength = 256;

struct QsaReducedChartModel {
  int16_t mode;            // 1, the reduced-chart variant
  int16_t deviceChannels;  // 3 (RGB) or 4 (CMYK)
  int16_t colourChannels;  // 3
  int16_t patchCount;
  int16_t scale8Bit;       // 1: device values 0..255; 0: 0..100
  int16_t stageCount;
  int16_t stepsPerStage[kQsaReducedMaxStages];
  double stageLevels[kQsaReducedMaxStages][kQsaReducedMaxLevels];  // device units
  double stageIndexes[kQsaReducedMaxStages][kQsaReducedMaxLevels];
  double* gridToDevice[kQsaReducedMaxStages];  // 256 entries, both scales 0..255
  double* deviceToGrid[kQsaReducedMaxStages];
  uint16_t* stageTable[kQsaReducedMaxStages];
  uint16_t* finalTable;  // outputGrid^deviceChannels nodes x colourChannels words
  int16_t outputGrid;    // set by the caller before the build
  uint32_t deviceSpace;
  uint32_t colourSpace;
  int16_t blackMode;         // CMYK: 1 neutral black, 2 chromatic black; 0 for RGB
  int16_t blackCurveLength;  // 256
  double* blackCurves[8];    // CMYK: slots 4, 5, 6 the L, a, b of the black ink over K
  double blackParameters[8];
  double blendWeight;
  double cmykEstimate[3];  // CMYK: 8-bit colour estimated for (100, 100, 100, 100)
  // CMYK: the refined stage at (1,1,1,0), (1,1,1,1), (0,0,0,0), (0,0,0,1)
  // and the paper, L 0..255, a and b 0..255 - 127.5.
  double stageProbes[5][3];
  double paperColour[3];  // normalised: L / 255, (a + 127.5) / 255, (b + 127.5) / 255
  int16_t rampCounts[4];
  double rampLevels[4][kQsaReducedMaxRamp];
  double rampColours[4][kQsaReducedMaxRamp][3];  // normalised, less the white
  int16_t greyCount;
  double greyLevels[kQsaReducedMaxRamp];
  double greyColours[kQsaReducedMaxRamp][3];
  double whiteColour[3];   // the white or paper patch, normalised 8-bit: L / 255, a / 256, b / 256
  double* greyCurves[4];   // per component: grey colour less white over the grey level
  double referenceGrey[3];
  double deviceMaximum[3];
  double anchorColours[3][3];  // measured black, reference grey, white (CIELAB)
  double jacobianStep;
  double inverseJacobian[9];
  double jacobian[9];  // row: the lowered channel, column: L*, a*, b*
  double greyBalance[3][4];
  int16_t refineGrey;
};

// Configures the zero-filled record (outputGrid set) from the printer
// model's device set (RGB or CMYK) and colour set (CIELAB) and builds it.
// 20003 without a record, a model or its sets; 20704 for a device space
// other than RGB or CMYK; 21002 out of memory.
QsaStatus QsaInitReducedChartModel(QsaReducedChartModel* model, const QsaPrinterModel* printerModel);
QsaStatus QsaConfigureReducedChartModel(const QsaPrinterModel* printerModel, QsaReducedChartModel* model);
QsaStatus QsaBuildReducedChartModel(const QsaPrinterModel* printerModel, QsaReducedChartModel* model);
// Releases every table the record owns and clears the pointers; 20003
// without a record.
QsaStatus QsaFreeReducedChartModel(QsaReducedChartModel* model);

// The model of the black ink on a colour (L 0..255, a and b 0..255 - 127.5)
// for K on 0..255; colour is changed in place.
void QsaApplyBlackModel(const QsaReducedChartModel* model, double* colour, double k);

// Normalised colour of a stage-encoded table (inputs x grid) at v (0..1 per
// input): L = word / 65280, a and b = word / 65535.
QsaStatus QsaInterpolateReducedTable(const uint16_t* table, int inputs, int grid, const double* v, double* out);
