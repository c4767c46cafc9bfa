#pragma once
// The grey-scale correction: from the measured grey ramp, three correction
// curves that bring the ramp onto the target gamma at the target white,
// kept in the monitor's data for its hardware LUT.
#include <array>

#include "monitorcontrol/precal/calibration_process.h"

constexpr char kRgbMeasDataLog[] = "RGBMeasData.txt";

// Yxy records: Y becomes (Y - min) / (max - min) over the list.
void NormaliseLuminanceRange(YxyMeasurement* list, int n);
using RgbTriple = std::array<double, 3>;
// Every component divided by the largest in the list.
void NormaliseByMaximum(RgbTriple* rgb, int n);
// Each channel divided by its value in the last entry.
void NormaliseToLast(RgbTriple* rgb, int n);

// False (nothing changed) for fewer than two greys or more than 1024, for
// primaries that span no colour space, and for a correction that is not
// finite.
bool ComputeCorrection(CCalibrationProcess* process, const ProcessState& state, const YxyMeasurement& targetWhite,
                       double gamma);
bool CorrectGreyScale(CCalibrationProcess* process);
