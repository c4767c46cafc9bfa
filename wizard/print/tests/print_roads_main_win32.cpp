// vxpilot_print_roads ROAD WORK_FOLDER PROFILE_NAME: one road of the
// printer, scanner, camera and editor wizards through Vxpilot's windows
// (print_roads_win32.h), leaving what it saved in WORK_FOLDER for the
// independent check; ROAD is camera-easy or camera-advanced.  Exit code 0
// when the road went through, 2 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <string>

#include "wizard/print/tests/print_roads_win32.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vxpilot_print_roads camera-easy|camera-advanced WORK_FOLDER PROFILE_NAME\n");
    return 2;
  }
  const std::string road = argv[1];
  const print_roads::RoadPlace place{argv[2], argv[3]};
  CreateDirectoryA(place.work.c_str(), nullptr);
  if (road == "camera-easy" || road == "camera-advanced") return print_roads::CameraRoad(place, road == "camera-advanced");
  std::fprintf(stderr, "vxpilot_print_roads: no road \"%s\"\n", road.c_str());
  return 2;
}
