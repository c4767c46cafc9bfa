#pragma once
// The camera chart photographed by the camera of photographing_camera.h:
// the chart's 14 strips of 10 run down the columns of a 1000 x 700 picture,
// seen slightly from the side, on a grey surround, each patch lit by the
// uneven light at its place, with a code value of noise.
#include <memory>

#include "colorlib/measure/meas_data.h"
#include "imaging/views/tests/synthetic_scan.h"
#include "wizard/print/tests/photographing_camera.h"

namespace camera_test {

constexpr int kPhotoWidth = 1000, kPhotoHeight = 700;
constexpr SyntheticChart kPhoto{{700, 40, 100, 20, 500, 80, 0.05, -0.03, 1}, kStrips, kStrip};

// The photograph of the chart whose patches have these references (XYZ,
// D50, white Y = 100, strip after strip).
std::unique_ptr<THandlePict> PhotographChart(const QsaMeasData* references);
// The camera and the even light for lcms2's check, one "name values..."
// line each; false when the file cannot be written.
bool WriteCamera(const char* path);

}  // namespace camera_test
