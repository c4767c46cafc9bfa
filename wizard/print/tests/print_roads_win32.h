#pragma once
// The roads of the printer, scanner, camera and editor wizards, each driven
// through Vxpilot's windows from outside the program (vxpilot_driver) over
// the simulated devices, from the start page to the saved profile, which
// each road copies into its work folder for an independent check.
#include <string>

namespace print_roads {

struct RoadPlace {
  std::string work;         // the road's work folder (a Windows path)
  std::string profileName;  // the name the profile is saved under
};

// The camera wizard on a photograph of the chart (camera_photograph.h):
// the photograph loaded, its corners dragged into place, the comparison
// passed, the profile computed and saved with Next; in advanced mode also
// the light source picked, a test image loaded, the saturation raised one
// step on its picture page (the exposure and the shadows left as they
// are).  Leaves camera_road.icc, camera_references.txt and
// camera_camera.txt in the work folder.  0 when the road went through.
int CameraRoad(const RoadPlace& place, bool advanced);

}  // namespace print_roads
