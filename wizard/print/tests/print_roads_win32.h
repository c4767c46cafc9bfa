#pragma once
// The roads of the printer, scanner, camera and editor wizards, each driven
// through Vxpilot's windows from outside the program (vxpilot_driver) over
// the simulated devices, from the start page to the saved profile, which
// each road copies into its work folder for an independent check.
#include <string>

#include "wizard/core/tests/vxpilot_driver_win32.h"

namespace print_roads {

// Button texts that several roads find their pages' buttons by.
constexpr char kLoadImage[] = "Load image...";
constexpr char kSaveAs[] = "Save as...";

struct RoadPlace {
  std::string work;         // the road's work folder (a Windows path)
  std::string profileName;  // the name the profile is saved under
  std::string printer;      // the printer the printer roads print to
  std::string printedChart; // where the printed sheet is read back as the instruments' chart
  std::string keys;         // the file the user's presses of the instrument's key go to
  vxpilot_driver::Closing closing;  // where the road closes the program instead of going on
};

// With place.closing the roads close the program in a long step instead of
// going on: the printer road while printing ("dialog-taken": the print
// dialog's Print pressed), while measuring the chart ("first-strip": by
// hand, once the page has taken the first strip; "key-pressed": the key
// pressed for the second strip, before the page answers; "scanning": the
// table scanning, a strip taken) and while computing the profile; the
// scanner and camera roads
// (easy mode) while computing the profile (the driver's ProfilingMoment).

// The camera wizard on a photograph of the chart printed on the simulated
// press (press_photograph.h):
// the photograph loaded, its corners dragged into place, the comparison
// passed, the profile computed and saved with "Save as..."; in advanced mode also
// the light source picked, a test image loaded, the saturated colours
// raised by 16 % on their picture page (the exposure and the shadows left
// as they are), the screen with display.icc of the work folder as its profile.  Leaves camera_road.icc, camera_chart_lines.txt and
// camera_test_lines.txt in the work folder.  0 when the road went through.
int CameraRoad(const RoadPlace& place, bool advanced);

// The scanner wizard for reflective charts on a scan of a chart printed on
// the simulated press (press_scan.h): its reference file (CIELAB) loaded, the
// scan loaded, its corners dragged into place, the profile computed and
// saved with Next.  Leaves scanner_road.icc, scanner_references.txt and
// scanner_scanner.txt in the work folder.  0 when the road went through.
int ScannerRoad(const RoadPlace& place);

// The printer wizard in easy mode, its small CMYK chart (or with
// defaultChart the default one, 33 strips of 49 patches, for offset
// printing) printed to the (simulated) printer place.printer through the
// print dialog; once the printed sheet is read back (place.printedChart
// exists), the instrument calibrated, the chart measured by hand (one
// swipe is refused and the strip swiped again) or on the scanning table
// (its reference patches shown with the key, then scanned); the
// measurements saved as printer_measurements.txt, the profile computed,
// saved and installed with Next and copied as printer_road.icc into the
// work folder.  0 when the road went through.
int PrinterRoad(const RoadPlace& place, bool table, bool defaultChart = false);

// The profile editor on the printer profile original (a Windows path): the
// profile chosen through the load page's list and file dialog, the printer
// side corrected, editor_image.jpg of the work folder as the test image
// (a picture with its profile), one step lighter on the adjustments page,
// saved with "Save as...".  With displayProfile the screen has display.icc
// of the work folder as its display profile while the road runs, else none.  Leaves editor_original.icc and the edited profile
// (place.profileName) in the work folder.  0 when the road went through.
int EditorRoad(const RoadPlace& place, const std::string& original, bool displayProfile);

}  // namespace print_roads
