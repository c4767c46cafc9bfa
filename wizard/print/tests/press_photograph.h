#pragma once
// The camera chart printed on the simulated press and photographed by a
// camera of physics of its own.  Each patch is printed with the inks whose
// colour comes nearest its published reference (the press cannot reach
// every one: the deepest black and the most saturated patches stay a
// little off).  The chart hangs under two studio flashes (a black body of
// 5600 K with a share of ultraviolet that lights the paper's brightener),
// unevenly lit (camera_test::LightAt); the lens darkens the picture
// towards its corners (the cos^4 law of a lens of 3000 pixels' focal
// length); the sensor's three filters are broad and overlap, red with a
// small blue lobe, behind an infrared cut-off; the camera balances its
// channels on a grey card, mixes them with a matrix of its own and writes
// 8-bit values through an sRGB-like curve, with two code values of noise.
#include <memory>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "imaging/views/tests/synthetic_scan.h"
#include "wizard/print/tests/press_scan.h"

namespace press_photograph {

extern const press_scan::Sensor kCamera;

// The inks printing each patch of the chart whose references are these
// (XYZ, D50, white Y = 100, strip after strip): the colour of the press
// nearest each reference (CIELAB distance), its greys in black ink.
std::vector<press_scan::Inks> InksOfReferences(const QsaMeasData* references);
// The photograph of the chart printed with those inks.
std::unique_ptr<THandlePict> PhotographOfChart(const std::vector<press_scan::Inks>& chart,
                                               const SyntheticChart& place, int width, int height);
// The lines for the independent check (press_scan::ScanLine), all at the
// even light that the wizard's correction brings the chart to: the
// chart's, with the camera's values of the printed patches and the
// references the wizard was given; and those of press colours beside the
// chart (the scanner chart's colours and seeded mixtures) with what they
// are.  False when a file cannot be written.
bool WriteCheckLines(const std::vector<press_scan::Inks>& chart, const QsaMeasData* references,
                     const char* chartPath, const char* testPath);

}  // namespace press_photograph
