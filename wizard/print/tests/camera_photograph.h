#pragma once
// Where the camera chart (14 strips of 10 patches running down the
// picture's columns) lies in the pictures the tests make of it: the
// camera of press_photograph.h photographs it slightly from the side; the
// scanner of the scanner road (press_scan.h) scans it turned by 2 degrees.
#include "imaging/views/tests/synthetic_scan.h"
#include "wizard/print/tests/photographing_camera.h"

namespace camera_test {

constexpr int kPhotoWidth = 1000, kPhotoHeight = 700;
constexpr SyntheticChart kPhoto{{700, 40, 100, 20, 500, 80, 0.05, -0.03, 1}, kStrips, kStrip};
constexpr int kScanWidth = 1000, kScanHeight = 720;
constexpr SyntheticChart kScan{{699.6, -19.5, 150, 24.4, 559.7, 80, 0, 0, 1}, kStrips, kStrip};

}  // namespace camera_test
