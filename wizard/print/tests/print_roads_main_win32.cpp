// vxpilot_print_roads ROAD WORK_FOLDER PROFILE_NAME [ORIGINAL|PRINTER]
// [--close-at STEP:MOMENT[:quit]]: one
// road of the printer, scanner, camera and editor wizards through Vxpilot's
// windows (print_roads_win32.h), leaving what it saved in WORK_FOLDER for
// the independent check; ROAD is camera-easy, camera-advanced, scanner,
// printer-handheld, printer-handheld-default (the default chart) or
// printer-table (the default chart on the scanning table) printing to
// PRINTER, or editor or editor-without-display
// on the printer profile ORIGINAL; with --close-at the road closes the
// program at that moment instead.  Exit code 0
// when the road went through, 2 for a wrong command line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "wizard/print/tests/print_roads_win32.h"

int main(int argc, char** argv) {
  print_roads::RoadPlace place;
  if (argc >= 6 && std::string(argv[argc - 2]) == "--close-at") {
    place.closing = vxpilot_driver::Closing::Parse(argv[argc - 1]);
    argc -= 2;
  }
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: vxpilot_print_roads camera-easy|camera-advanced|scanner|printer-handheld|"
                         "printer-handheld-default|printer-table|editor|editor-without-display WORK_FOLDER "
                         "PROFILE_NAME [ORIGINAL|PRINTER] [--close-at STEP:MOMENT[:quit]]\n");
    return 2;
  }
  const std::string road = argv[1];
  place.work = argv[2];
  place.profileName = argv[3];
  std::replace(place.work.begin(), place.work.end(), '/', '\\');
  CreateDirectoryA(place.work.c_str(), nullptr);
  if (road == "camera-easy" || road == "camera-advanced") return print_roads::CameraRoad(place, road == "camera-advanced");
  if (road == "scanner") return print_roads::ScannerRoad(place);
  if ((road == "printer-handheld" || road == "printer-handheld-default" || road == "printer-table") && argc == 5) {
    place.printer = argv[4];
    place.printedChart = place.work + "\\printed_chart.txt";
    place.keys = place.work + "\\keys.txt";
    return print_roads::PrinterRoad(place, road == "printer-table", road != "printer-handheld");
  }
  if ((road == "editor" || road == "editor-without-display") && argc == 5)
    return print_roads::EditorRoad(place, argv[4], road == "editor");
  std::fprintf(stderr, "vxpilot_print_roads: no road \"%s\"\n", road.c_str());
  return 2;
}
