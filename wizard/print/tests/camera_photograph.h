#pragma once
// Pictures of the camera chart (14 strips of 10 patches running down the
// picture's columns) taken by a device with a camera-like response:
// primaries, white, gamma and the light at each place of the chart, on a
// grey surround with a code value of noise.  The camera of
// photographing_camera.h photographs it slightly from the side; the
// scanner of the scanner road scans it evenly lit, turned by 2 degrees.
#include <memory>

#include "colorlib/measure/meas_data.h"
#include "imaging/views/tests/synthetic_scan.h"
#include "wizard/print/tests/photographing_camera.h"

namespace camera_test {

struct ChartDevice {
  double primaries[3][2];  // chromaticities (x, y) of red, green and blue
  double white[2];
  double gamma;
  double (*light)(double s, double t);  // at chart point (s across the strips, t down a strip)
  double evenLight;                     // the even light the wizard's correction brings the chart to
};

constexpr ChartDevice kCamera{{{kPrimaries[0][0], kPrimaries[0][1]}, {kPrimaries[1][0], kPrimaries[1][1]},
                               {kPrimaries[2][0], kPrimaries[2][1]}},
                              {kWhite[0], kWhite[1]}, kGamma, LightAt, kEvenLight};
constexpr double ScannerLight(double, double) { return 0.96; }
constexpr ChartDevice kScanner{{{0.71, 0.29}, {0.20, 0.76}, {0.14, 0.05}}, {0.3457, 0.3585}, 1.8, ScannerLight, 0.96};

constexpr int kPhotoWidth = 1000, kPhotoHeight = 700;
constexpr SyntheticChart kPhoto{{700, 40, 100, 20, 500, 80, 0.05, -0.03, 1}, kStrips, kStrip};
constexpr int kScanWidth = 1000, kScanHeight = 720;
constexpr SyntheticChart kScan{{699.6, -19.5, 150, 24.4, 559.7, 80, 0, 0, 1}, kStrips, kStrip};

// The picture of the chart whose patches have these references (XYZ, D50,
// white Y = 100, strip after strip).
std::unique_ptr<THandlePict> PictureOfChart(const ChartDevice& device, const SyntheticChart& chart, int width,
                                            int height, const QsaMeasData* references);
// The device for lcms2's check, one "name values..." line each (primaries,
// white, gamma, even_light); false when the file cannot be written.
bool WriteDevice(const ChartDevice& device, const char* path);

}  // namespace camera_test
