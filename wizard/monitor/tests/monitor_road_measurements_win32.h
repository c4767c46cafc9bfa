#pragma once
// What a display road leaves for the independent check: the virtual
// monitor measured as the program left it (its kept settings), through the
// 'vcgt' of the profile the road installed, into a text file, and the
// installed profile taken back afterwards.
#include <string>

namespace monitor_road {

// Measures the monitor into path, one line each:
//   TARGET text                  (the road's targets, as given)
//   SUMMARY Y                    (the white luminance the done page's summary
//                                 showed, cd/m2; left out when it showed none)
//   RAMP i red green blue        (256 lines, the profile's 'vcgt', 0..65535)
//   NATIVE Y x y                 (white through the identity ramp, cd/m2)
//   WHITE Y x y                  (white through the 'vcgt', cd/m2)
//   RANDOM r g b X Y Z           (50 random device values 0..255, cd/m2)
//   COLOUR r g b X Y Z           (primaries, secondaries, greys, a skin tone)
//   CHART r g b X Y Z            (the monitor test chart's patches)
// false (with nothing written) when the profile has no 'vcgt' or the
// settings file there cannot be read (without one, no program of the run
// changed the settings and the monitor is measured as it starts).
bool MeasureMonitorAsLeft(const std::string& installedProfile, const std::string& monitorSettings,
                          const std::string& target, const std::string& summaryLuminance, const std::string& path);

// The profile's association with the screen and its installed file (in
// the system's colour folder when installed is empty).
void TakeBackProfile(const std::string& name, std::string installed);

}  // namespace monitor_road
