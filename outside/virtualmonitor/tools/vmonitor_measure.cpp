// vmonitor_measure KIND [FIRST EVERY]: the light of a virtual monitor of
// the panel kind (settled, identity card ramp, its controls as delivered)
// for each line "R G B" (0..255) of the standard input, one line "X Y Z"
// (cd/m2) each.  Warm, or with FIRST and EVERY (seconds) switched on FIRST
// seconds before the first line and read one line every EVERY seconds, as
// it warms up.  For scripts that judge profiles against the monitor's
// physics.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "outside/virtualmonitor/virtual_monitor.h"

int main(int argc, char** argv) {
  VirtualPanel panel;
  if ((argc != 2 && argc != 4) || !VirtualPanelOfKind(argv[1], &panel)) {
    std::fprintf(stderr, "usage: vmonitor_measure KIND [FIRST EVERY] (kinds: ideal, office, wide, projector)\n");
    return 2;
  }
  const bool warming = argc == 4;
  const double every = warming ? std::atof(argv[3]) : 0;
  ManualClock clock;
  VirtualMonitor monitor(&clock, panel);
  clock.Advance(static_cast<int64_t>((warming ? std::atof(argv[2]) : 60 * 60) * 1000));
  std::string line;
  for (int number = 1; std::getline(std::cin, line); ++number) {
    std::istringstream in(line);
    double rgb[3];
    if (!(in >> rgb[0] >> rgb[1] >> rgb[2])) {
      std::fprintf(stderr, "line %d is not \"R G B\"\n", number);
      return 1;
    }
    const VirtualYxy m = monitor.Measure(rgb[0] / 255, rgb[1] / 255, rgb[2] / 255);
    std::printf("%.6f %.6f %.6f\n", m.x / m.y * m.Y, m.Y, (1 - m.x - m.y) / m.y * m.Y);
    clock.Advance(static_cast<int64_t>(every * 1000));
  }
  return 0;
}
