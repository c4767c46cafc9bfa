#pragma once
// Instrument access: thin functions over the Orvix SDK.  Each takes the
// process-wide instrument lock for its whole duration; callers that also
// hold the controller lock take that one first.  Failures are
// RuntimeExceptions; detection never fails.
#include <string>

#include "metrics/ochra/color_vector.h"

// "OrvixDisplay" (preferred when both are attached), "Orvix" or empty.
std::string DetectInstrument();
// The "SerialNumber" option when an instrument is connected, else empty.
std::string GetInstrumentSerialNumber();
// 0 none, 1 "Orvix" with reflectance, 2 "Orvix" without, 3 "OrvixDisplay"
// without ambient light, 4 "OrvixDisplay" with ambient light.
int GetInstrumentKind();
// Returns for status 0; otherwise raises with the SDK's "LastError".
void CheckInstrumentStatus(int status);
// The white-tile check where the instrument can see its tile, then the
// calibration for emission.
void CalibrateInstrument();
// One emission reading as CIE XYZ (Emission, TwoDegree, no filter).
Norvane::Ochra::KvColorVector MeasureEmissionXYZ();
void SetInstrumentScreenType(const std::string& screenType);
