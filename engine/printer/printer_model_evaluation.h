#pragma once
// Evaluation of a printer model.  A forward model (device source set)
// interpolates over the measured patches, optionally followed by the chroma
// emphasis of the target set.  An output-table model (CIE source set and a
// gamut mapping) pre-corrects the colour in LCh for three- and four-channel
// printers, maps it into the device gamut, finds the device values with
// bounded retries, marks problem nodes in the tenth value and, for CMYK,
// moves part of the smallest chromatic ink into black.
#include <cstdint>

#include "colorlib/spaces/color_convert.h"
#include "engine/printer/printer_model.h"

// Node markers carried in the tenth value of a three- or four-channel result.
constexpr double kQsaNodeNormal = 0;
constexpr double kQsaNodeDark = -2;
constexpr double kQsaNodeYellowGreen = -3;

// Target values (ten), rebuilt source colour (ten) and residual of one
// colour: squared source distance for a forward model, the CIELab
// difference between the requested and the rebuilt colour for an
// output-table model.
QsaStatus QsaEvaluatePrinterModel(const QsaPrinterModel* model, const double* colour, double* targetOut,
                                  double* rebuiltOut, double* residualOut);

// The LCh pre-correction of an output-table colour, steered by the source
// set's description block and the mapping's method version.  hueOut,
// chromaOut and lchOut are always set; applied tells whether the colour
// changed.  Returns the status of its colour conversions.
QsaStatus QsaPrecorrectTargetColor(QsaColorRec* colour, const QsaPrinterModel* model, double* hueOut,
                                   double* chromaOut, QsaColorRec* lchOut, bool* applied);

// The hue rotation of the pre-correction: hue turned by the rotation table
// at inputHue (scaled by chroma for the ChromaPlus mapping), brought back
// into 0..360 (360 itself stays).
double QsaRotateCorrectedHue(double hue, double inputHue, double chroma, bool cmyk, bool chromaPlus);

// Moves a share of the smallest of C, M, Y into K (capped at 100) for
// light, saturated colours of the hues that hueWeight selects.  Returns 0.
QsaStatus QsaShiftMinimumInkToBlack(double* device, double hueWeight, double chroma, double lightness,
                                    double factor);

// The table builders' node function: converts the colour from inputSpace
// into the source space, evaluates it (the residual goes into the model)
// and converts the result into outputSpace.  20003 without model.
QsaStatus QsaPrinterModelNodeCallback(icColorSpaceSignature inputSpace, const double* colour,
                                      icColorSpaceSignature outputSpace, double* out, void* model);
// The same with a local residual; out[0] = its square root.
QsaStatus QsaPrinterModelErrorCallback(icColorSpaceSignature inputSpace, const double* colour,
                                       icColorSpaceSignature outputSpace, double* out, void* model);
